"""The form designer from the Session menu: a resource script opened through the file dialog
by typing its path, one of its dialogs opened from the resource view, the designer closed."""
from roadlib import DESIGNER, demo_login, main, open_designer_script


def road(r):
    demo_login(r)
    open_designer_script(r)
    # The resource view has the focus: down from the file item to the group and its first dialog.
    r.key("Down", "Down", "Return")
    r.screenshot("opened")
    r.key("Escape")
    r.wait_window_gone(DESIGNER)


main(road)
