"""The formatter's debug option ("Text_Processor_DBG") on, and a profile that prints through the
program's own page layout (WIN_ONLY): the host's print job asks "OK to use new wrapping
mechanism ?", and after No (the reverse word wrap) the job still reaches the private scheduler's
queue."""
import re
import time

from cupsqueue import queue_jobs
from roadlib import Road, RoadFailure, STEP_TIMEOUT, main, write_user_setting


class WrapDebugRoad(Road):
    def _start_program(self):
        write_user_setting(self.env["XDG_CONFIG_HOME"], "Debug", "Text_Processor_DBG", "Yes")
        with open(self.profile, encoding="latin-1") as f:
            text = f.read()
        text = re.sub(r"\[Preferences\]\r?\n", "[Preferences]\r\nWIN_ONLY=ON\r\n", text, count=1)
        with open(self.profile, "w", encoding="latin-1") as f:
            f.write(text)
        super()._start_program()


def road(r):
    r.log_in()
    r.type_line("print")
    question = r.wait_window("^orvexws$")
    r.expect_in_window("question", "OK to use new wrapping mechanism", window=question)
    r.xdotool("windowfocus", "--sync", question)
    r.key("alt+n")
    r.wait_window_gone("^orvexws$")
    deadline = time.monotonic() + STEP_TIMEOUT
    jobs = []
    while [state for _, state, _ in jobs] != ["completed"]:
        if time.monotonic() > deadline:
            raise RoadFailure(f"the queue {r.print_queue} holds the jobs {jobs}, not the one completed job")
        time.sleep(0.2)
        jobs = queue_jobs(r)
    r.screenshot("printed")


main(road, printers=True, road_class=WrapDebugRoad)
