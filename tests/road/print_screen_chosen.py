"""Print Screen on the printer chosen in File > Print Setup: with a second queue chosen there
(not the print system's default), the print dialog starts on it and the hard copy reaches it."""
import os
import subprocess
import time

from roadlib import RoadFailure, STEP_TIMEOUT, main


def road(r):
    second = os.path.join(os.path.dirname(r.print_output), "second.prn")
    subprocess.run(["lpadmin", "-p", "second", "-v", "testfile:" + second, "-E", "-m", "raw"],
                   env=r.env, check=True, capture_output=True)
    r.log_in()

    # File > Print Setup: the second queue, by the first letter of its name.
    r.key("alt+f", "u")
    setup = r.wait_window("^Print Setup$")
    r.xdotool("windowfocus", "--sync", setup)
    r.key("alt+n")
    r.type("s")
    r.screenshot("print_setup_second")
    r.key("Return")
    r.wait_window_gone("^Print Setup$")

    r.key("alt+f", "p")
    dialog = r.wait_window("^Print$")
    r.screenshot("print_dialog_on_second")
    r.xdotool("windowfocus", "--sync", dialog)
    r.key("Return")
    r.wait_window_gone("^Print$")

    deadline = time.monotonic() + STEP_TIMEOUT
    info = ""
    while "Pages:" not in info:
        if time.monotonic() > deadline:
            default = os.path.exists(r.print_output)
            raise RoadFailure("no hard copy reached the chosen queue 'second'" +
                              (f"; it went to the default queue {r.print_queue}" if default else ""))
        time.sleep(0.2)
        if os.path.exists(second):
            info = subprocess.run(["pdfinfo", second], capture_output=True, text=True).stdout
    if "Pages:           1\n" not in info:
        raise RoadFailure(f"the hard copy on 'second' is not one page:\n{info}")


main(road, printers=True)
