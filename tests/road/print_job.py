"""The demo host prints: while its job is open a status box names the page and the printer,
the box closes when the job goes to the queue, and two jobs reach the private scheduler's
queue as the run's first two documents, leaving no box behind."""
import csv
import os
import subprocess
import time

from roadlib import RoadFailure, STEP_TIMEOUT, main

BOX = "Printing on "


def ipp(r, operation, lines, *defines):
    """The scheduler's answer to one request on the queue, as CSV rows of what it DISPLAYs."""
    test = os.path.join(r.folder, operation + ".test")
    with open(test, "w") as f:
        f.write("{ OPERATION " + operation + "\nGROUP operation-attributes-tag\n"
                "ATTR charset attributes-charset utf-8\nATTR naturalLanguage attributes-natural-language en\n"
                "ATTR uri printer-uri $uri\n" + lines + " }\n")
    out = subprocess.run(["ipptool", "-c", *defines, f"ipp://{r.env['CUPS_SERVER']}/printers/{r.print_queue}", test],
                         env=r.env, capture_output=True, text=True).stdout
    return list(csv.reader(out.splitlines()))[1:]


def queue_jobs(r):
    """Every job the queue keeps, pending or done, as (name, state, reasons) in order of name.
    Get-Jobs lists the ids only: for a job that just completed it answers no more than the
    scheduler still holds in memory, which need not be its name; each job is asked for itself."""
    ids = ipp(r, "Get-Jobs", "ATTR keyword which-jobs all\nATTR keyword requested-attributes job-id\n"
                             "DISPLAY job-id")
    jobs = []
    for row in ids:
        answer = ipp(r, "Get-Job-Attributes", "ATTR integer job-id $job_id\n"
                     "ATTR keyword requested-attributes job-name,job-state,job-state-reasons\n"
                     "DISPLAY job-name\nDISPLAY job-state\nDISPLAY job-state-reasons", "-d", f"job_id={row[0]}")
        jobs += [tuple(fields) for fields in answer]
    return sorted(jobs)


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
