"""The COM port settings from the connect dialog hand the keyboard back to the host field: the
user types a port, clicks COM Settings, closes them with OK (and, the second time, with Esc),
then types the demo host's address over the port; Enter connects there, not to the port."""
from roadlib import MAIN_WINDOW, main


def connect_after_com_settings(r, close_key, shot):
    r.key("alt+s", "c")
    dialog = r.wait_window("^Connect")
    r.xdotool("windowfocus", "--sync", dialog)
    r.type("COM1")
    # Clicked: the button takes the keyboard, as a user's click gives it.
    r.click_text(shot + "_connect", "Settings", window=dialog)
    settings = r.wait_window("^COM Port Settings$")
    r.screenshot(shot)
    r.xdotool("windowfocus", "--sync", settings)
    r.key(close_key)
    r.wait_window_gone("^COM Port Settings$")
    # No click and no focus from the road: the keys go where the dialog put the focus.
    r.key("ctrl+a")
    r.type_line(f"DEMO:demo@127.0.0.1:{r.host_port}")
    r.expect_screen("banner")
    r.wait_window(MAIN_WINDOW)
    r.focus()


def road(r):
    connect_after_com_settings(r, "Return", "settings_ok")
    r.key("alt+s", "d")
    r.wait_window_gone(MAIN_WINDOW)
    connect_after_com_settings(r, "Escape", "settings_esc")
    r.expect_on_screen("Log in as DEMO with the password demo.")


main(road, with_profile=False, window_manager=True)
