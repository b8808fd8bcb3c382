"""The start-up's steps reach the trace: with tracing on ("EnableTRZ" of the debug settings) the
program's trace file holds, behind "InitInstance(START)", the steps kept until the settings
were read, then the later ones as they came, up to "InitInstance(END)"."""

from roadlib import Road, RoadFailure, main, write_user_setting


class TracingRoad(Road):
    def _write_settings(self):
        super()._write_settings()
        write_user_setting(self.env["XDG_CONFIG_HOME"], "Debug", "EnableTRZ", "Yes")


def road(r):
    r._wait(lambda: "InitInstance(END)" in r.program_trace(), "the start-up's last step in the trace")
    text = r.program_trace()
    steps = ["InitInstance(START)", "\nStep 1", "\nStep 12", "\nStep 13", "\nStep 14", "\nStep 2: dwAutoTimer=0",
             "\nStep 21: emuclass=", "\nStep 33", "\nStep 39- prior to ExecuteConnection() (if required)",
             "\nStep 40- after ExecuteConnection()", "\nStep 42", "\nInitInstance(END)"]
    at = 0
    for step in steps:
        found = text.find(step, at)
        if found < 0:
            raise RoadFailure(f"the trace lacks {step!r} after offset {at}:\n{text[:3000]}")
        at = found + len(step)
    if "*" * 58 + "\nInitInstance(START)" not in text:
        raise RoadFailure("the kept steps do not start with their line of asterisks")


if __name__ == "__main__":
    main(road, road_class=TracingRoad)
