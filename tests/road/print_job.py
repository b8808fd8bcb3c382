"""The demo host prints: while its job is open a status box names the page and the printer,
the box closes when the job goes to the queue, and two jobs reach the private scheduler's
queue as the run's first two documents, leaving no box behind."""
import subprocess
import time

from roadlib import RoadFailure, STEP_TIMEOUT, main

BOX = "Printing on "


def queue_jobs(r):
    """The documents the queue printed, by name (Get-Jobs of the completed jobs)."""
    test = r.folder + "/get-jobs.test"
    with open(test, "w") as f:
        f.write("{ OPERATION Get-Jobs\nGROUP operation-attributes-tag\n"
                "ATTR charset attributes-charset utf-8\nATTR naturalLanguage attributes-natural-language en\n"
                "ATTR uri printer-uri $uri\nATTR keyword which-jobs completed\n"
                "ATTR keyword requested-attributes job-name\nDISPLAY job-name }\n")
    out = subprocess.run(["ipptool", "-t", f"ipp://{r.env['CUPS_SERVER']}/printers/{r.print_queue}", test],
                         env=r.env, capture_output=True, text=True).stdout
    return sorted(word for line in out.splitlines() for word in line.split() if word.startswith("QWSp"))


def road(r):
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("demo")
    r.expect_screen("welcome")

    # A job the host keeps open: its box shows, named for the printer.
    r.type_line("print start")
    box = r.wait_window(BOX)
    name = r.xdotool("getwindowname", box).strip()
    if f"'{r.print_queue}'" not in name:
        raise RoadFailure(f"the status box {name!r} does not name the printer {r.print_queue}")
    r.screenshot("status_box")
    # The box took no keys from the terminal: the host ends the job with its next page, and
    # the box goes with the hand-over.
    r.type_line("print")
    r.wait_window_gone(BOX)
    r.type_line("print")

    deadline = time.monotonic() + STEP_TIMEOUT
    jobs = []
    while jobs != ["QWSp0000", "QWSp0001"]:
        if time.monotonic() > deadline:
            raise RoadFailure(f"the queue {r.print_queue} holds the jobs {jobs}, not the run's two")
        time.sleep(0.2)
        jobs = queue_jobs(r)
    r.screenshot("after_two_jobs")
    left = r._run(["xdotool", "search", "--onlyvisible", "--name", "Printing"], check=False).split()
    if left:
        raise RoadFailure(f"{len(left)} printing window(s) stay on screen after the jobs")
    with open(r.print_output, "rb") as printed:
        if b"Test page" not in printed.read():
            raise RoadFailure("the last job is not the host's page")


main(road, printers=True)
