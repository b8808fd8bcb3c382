"""Session > New Session Window: once the user has logged in (the host reports the account),
a second window of the program opens and reaches the demo host's login on a session of its
own, while the first one keeps its session; SIGTERM ends the second one."""
import os
import re
import subprocess

from roadlib import MAIN_WINDOW, RoadFailure, main


def road(r):
    first_pid = int(r._run(["xdotool", "getwindowpid", r.window]).strip())
    r.log_in()
    shown = r.visible_windows()
    r.key("alt+s", "n")
    # The new instance connects as it starts: the host greets a second session.
    r.expect_screen("banner")
    r._wait(lambda: len(r._run(["xdotool", "search", "--onlyvisible", "--name", MAIN_WINDOW],
                               check=False).split()) == 2, "a second DEMOHOST window")
    second = next(w for w in r.visible_windows() - shown
                  if re.match(MAIN_WINDOW, r._run(["xdotool", "getwindowname", w], check=False)))
    r.screenshot("two_windows")

    # The new window's session is its own: a login there leaves the first at its banner.
    r.xdotool("windowfocus", "--sync", second)
    r.log_in()

    pid = int(r._run(["xdotool", "getwindowpid", second]).strip())
    subprocess.run(["kill", "-TERM", str(pid)], check=True)
    r._wait(lambda: second not in r.visible_windows(), "the second window to close on SIGTERM")
    # The first instance's window, by its process, looked for until it is seen: one look right
    # after the second window's close missed it now and then on a loaded machine.
    def owners():
        return {w: r._run(["xdotool", "getwindowpid", w], check=False).strip() for w in r.visible_windows()}
    try:
        r._wait(lambda: str(first_pid) in owners().values(), "the first window")
    except RoadFailure:
        shown = {w: r._run(["xdotool", "getwindowname", w], check=False).strip() for w in r.visible_windows()}
        alive = os.path.exists(f"/proc/{first_pid}")
        raise RoadFailure(f"the first window went with the second; its process {first_pid} "
                          f"{'still runs' if alive else 'ended'}; shown: {shown}, their processes: {owners()}")


if __name__ == "__main__":
    main(road)
