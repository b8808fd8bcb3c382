"""The private scheduler's queue of a road as IPP tells it: the jobs it keeps, asked with
ipptool, for the roads that print."""
import csv
import os
import subprocess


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
