"""The demo host prints two jobs that end without a form feed: the work station ends each one
when its print-off delay (the default 5 s) has passed without a new print-on, so the private
scheduler's queue gets two jobs, each with the host's line alone, instead of one job that waits
for the next and goes out merged with it."""
import time

from cupsqueue import queue_jobs
from roadlib import RoadFailure, STEP_TIMEOUT, main

LINE = b"ORVEX demo host: one line\r\n"


def completed(r, count):
    """Waits until the queue holds `count` completed jobs, the run's first documents."""
    wanted = [(f"QWSp{n:04x}", "completed") for n in range(count)]
    deadline = time.monotonic() + STEP_TIMEOUT
    jobs = []
    while [(name, state) for name, state, _ in jobs] != wanted:
        if time.monotonic() > deadline:
            raise RoadFailure(f"the queue {r.print_queue} holds the jobs {jobs} (name, state, reasons), "
                              f"not the run's {count} completed")
        time.sleep(0.2)
        jobs = queue_jobs(r)


def printed(r):
    with open(r.print_output, "rb") as f:
        return f.read()


def road(r):
    r.log_in()

    for count in (1, 2):
        r.type_line("print line")
        completed(r, count)
        # The queue's device keeps the last job: the host's line, nothing of another job.
        if printed(r) != LINE:
            raise RoadFailure(f"job {count} printed {printed(r)!r}, not the host's line {LINE!r}")
    r.screenshot("after_two_jobs")


main(road, printers=True)
