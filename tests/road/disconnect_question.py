"""Session > Disconnect while the host runs the user's shell (the demo host reports it at the
login): the program asks before it cuts the program off. No keeps the session, and the host
still answers what is typed; Yes ends it."""
from roadlib import MAIN_WINDOW, demo_login, main


def road(r):
    demo_login(r)
    r.key("alt+s", "d")
    r.answer_after_menu("n", "question")
    # Still connected: the window names the host and the host answers.
    r.wait_window(MAIN_WINDOW)
    r.type_line("help")
    r.expect_screen("help")
    r.key("alt+s", "d")
    r.answer_after_menu("Return")
    r.wait_window_gone(MAIN_WINDOW)
    r.window = r.wait_window("ORVEX Work Station")
    r.screenshot("disconnected")


main(road)
