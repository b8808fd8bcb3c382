"""A host's questions meet a user who is typing into the terminal: the host's help page names a
look-alike site ("webhelp") and the host asks to run a program ("exec"). Returns typed on as a
question comes up answer nothing, a Return once it takes keys refuses, and only the
user's move to Allow (Tab, Space) opens the page or runs the program."""
import os

from roadlib import Road, RoadFailure, main


class QuestionRoad(Road):
    """The program finds a stand-in for the desktop's browser first on its search path: it notes
    every address it is given."""

    def _start_program(self):
        folder = os.path.join(self.folder, "browser")
        os.makedirs(folder, exist_ok=True)
        self.opened = os.path.join(folder, "opened")
        program = os.path.join(folder, "xdg-open")
        with open(program, "w") as f:
            f.write(f'#!/bin/sh\necho "$1" >> "{self.opened}"\n')
        os.chmod(program, 0o700)
        self.env["PATH"] = folder + os.pathsep + self.env.get("PATH", "")
        super()._start_program()


def road(r):
    r.log_in()
    # A short name: the demo host takes a command of one screen line.
    made = f"/tmp/orvexws-asked-{os.getpid()}"

    # The user is still pressing Return as the question comes up: those Returns go to the
    # terminal or nowhere, the question stays, and a Return once it takes keys refuses the page.
    r.type_line("webhelp")
    r.xdotool("key", "--delay", "60", *["Return"] * 6)
    r.wait_host_question("^Web page$")
    r.screenshot("web_question")
    r.key("Return")
    answer = r.expect_host(lambda line: line.startswith("web help rc"), "the host's answer")
    if answer != "web help rc -1":
        raise RoadFailure(f"a Return at the question did not refuse the page: {answer!r}")
    r.wait_window_gone("^Web page$")

    r.type_line("webhelp")
    r.wait_host_question("^Web page$")
    r.key("Tab", "space")
    answer = r.expect_host(lambda line: line.startswith("web help rc"), "the host's answer")
    r._wait(lambda: os.path.exists(r.opened), "the page to reach the browser")
    with open(r.opened) as f:
        opened = f.read().split()
    if answer != "web help rc 0" or opened != ["https://xn--pple-43d.com/login"]:
        raise RoadFailure(f"the allowed page: {answer!r}, the browser got {opened}")

    # A program the host asks to run: Returns typed ahead, then Escape; then Tab and Space.
    r.type_line(f"exec /usr/bin/touch {made}")
    r.xdotool("key", "--delay", "60", *["Return"] * 6)
    r.wait_host_question("^Host program request$")
    r.key("Escape")
    r.expect_host(lambda line: line.startswith('typed "ffff'), "the refusal")
    if os.path.exists(made):
        raise RoadFailure("the program ran without the user's Allow")
    r.type_line(f"exec /usr/bin/touch {made}")
    r.wait_host_question("^Host program request$")
    r.key("Tab", "space")
    r.expect_host(lambda line: line.startswith('typed "0000'), "the program's result 0000")
    if not os.path.exists(made):
        raise RoadFailure("the allowed program did not run")
    os.remove(made)


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",), road_class=QuestionRoad)
