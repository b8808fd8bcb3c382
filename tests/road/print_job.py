"""The demo host prints: while its job is open a status box names the page and the printer,
the box closes when the job goes to the queue, and two jobs reach the private scheduler's
queue as the run's first two documents, leaving no box behind."""
import time

from cupsqueue import queue_jobs
from roadlib import RoadFailure, STEP_TIMEOUT, main

BOX = "Printing on "


def road(r):
    r.log_in()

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

    # Both jobs are the scheduler's once they exist; the road waits until both have printed.
    deadline = time.monotonic() + STEP_TIMEOUT
    jobs = []
    while [(name, state) for name, state, _ in jobs] != [("QWSp0000", "completed"), ("QWSp0001", "completed")]:
        if time.monotonic() > deadline:
            raise RoadFailure(f"the queue {r.print_queue} holds the jobs {jobs} (name, state, reasons), "
                              "not the run's two completed")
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
