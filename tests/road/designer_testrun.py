"""The designer's test run: a resource script opened, its form opened from the resource view,
Test runs it live through the remote GUI, the live form shows its caption, Esc closes it and the
designer takes keys again."""
from roadlib import DESIGNER, demo_login, main, open_designer_script


def road(r):
    demo_login(r)
    designer = open_designer_script(r)
    r.key("Down", "Down", "Return")
    r.screenshot("opened")

    r.key("ctrl+t")
    live = r.wait_window('^Customer "record"$')
    r.screenshot("live-form")
    r.xdotool("windowfocus", "--sync", live)
    r.key("Escape")
    r.wait_window_gone('^Customer "record"$')
    # The designer is enabled again: its keys work (Escape closes it).
    r.xdotool("windowfocus", "--sync", designer)
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",))
