"""The serial watchdog: on a COM line the clock timer (every 30 s) arms the watchdog at the first
tick that sees the session connected and runs it at the next one, which the debug file shows, under
the serial trace option, as "WDOG_timer.(IN)" then "WDOG_timer.(OUT)"; the tick that only arms it
writes neither."""
import time

from roadlib import RoadFailure, SerialRoad, main, write_user_setting

CLOCK_PERIOD = 30


class TracingSerialRoad(SerialRoad):
    def _write_settings(self):
        super()._write_settings()
        write_user_setting(self.env["XDG_CONFIG_HOME"], "Debug", "EnableTRZ", "Yes")
        write_user_setting(self.env["XDG_CONFIG_HOME"], "Debug", "ExtraInfo", "Yes")

    def _start_program(self):
        self.started = time.monotonic()  # before the program makes its frame and the timer
        super()._start_program()


def road(r):
    # Its first tick sees the line's session connected; the watchdog runs at the second.
    r._wait(lambda: "\nWDOG_timer.(OUT)" in r.program_trace("dbg"), "the watchdog's tick", within=3 * CLOCK_PERIOD + 30)
    ran = time.monotonic() - r.started
    if ran < 1.5 * CLOCK_PERIOD:
        raise RoadFailure(f"the watchdog ran {ran:.0f} s after the start: at the tick that saw the connection")
    text = r.program_trace("dbg")
    first_in, first_out = text.find("\nWDOG_timer.(IN)"), text.find("\nWDOG_timer.(OUT)")
    if not 0 <= first_in < first_out:
        raise RoadFailure(f"the watchdog's lines are out of order:\n{text[-3000:]}")


if __name__ == "__main__":
    main(road, road_class=TracingSerialRoad)
