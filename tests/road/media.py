"""A sound the host plays over the remote GUI ("sound"): the host's chime comes through the
host-file cache and plays on a private PulseAudio server, whose null sink's monitor records it:
the recording holds a sound as long as the chime."""
import array
import os
import shutil
import signal
import subprocess
import sys
import wave

from roadlib import main, Road, RoadFailure, SKIP, STEP_TIMEOUT

CHIME_SECONDS = 1.0  # the demo host's chime
RATE = 22050


class MediaRoad(Road):
    """The road with a PulseAudio server of its own, with one null sink, for the program."""

    def _start_demo_host(self):
        missing = [tool for tool in ("pulseaudio", "parecord", "pactl") if not shutil.which(tool)]
        if missing:
            print(f"road {self.name}: skipped, missing {' '.join(missing)}", file=sys.stderr)
            sys.exit(SKIP)
        socket = os.path.join(self._runtime, "pulse-native")
        self.pulse = "unix:" + socket
        self._spawn(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                     "--use-pid-file=no", "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1",
                     "-L", "module-null-sink sink_name=orvex_null"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env["PULSE_SERVER"] = self.pulse
        self._wait(lambda: subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0,
                   "the private PulseAudio server")
        super()._start_demo_host()


def loud_span(path):
    """Seconds from the first to the last loud sample of a 16-bit mono wave, and the samples."""
    with wave.open(path) as w:
        samples = array.array("h", w.readframes(w.getnframes()))
        rate = w.getframerate()
    loud = [i for i, s in enumerate(samples) if abs(s) > 2000]
    return ((loud[-1] - loud[0]) / rate if loud else 0.0), len(samples)


def road(r):
    r.log_in()

    recording = os.path.join(r.folder, "monitor.wav")
    recorder = r._spawn(["parecord", "--device=orvex_null.monitor", f"--rate={RATE}", "--channels=1",
                         "--format=s16le", "--file-format=wav", recording])
    # The recorder is there once its file grows.
    r._wait(lambda: os.path.exists(recording) and os.path.getsize(recording) > 4096, "the monitor's recording")
    r.type_line("sound")
    r.expect_screen("sound")
    played = r.expect_host(lambda line: line.startswith("sound "), "the sound to start")
    if played != "sound playing":
        r.screenshot("sound-refused")
        raise RoadFailure(f"the host said {played!r}")
    # Enough of the monitor for the whole chime and some silence after it.
    wanted = os.path.getsize(recording) + int((CHIME_SECONDS + 2.0) * RATE * 2)
    r._wait(lambda: os.path.getsize(recording) >= wanted, "the chime's length of recording")
    recorder.send_signal(signal.SIGINT)
    recorder.wait(timeout=STEP_TIMEOUT)
    span, samples = loud_span(recording)
    if abs(span - CHIME_SECONDS) > 0.25:
        raise RoadFailure(f"the monitor heard {span:.2f} s of sound in {samples / RATE:.1f} s, "
                          f"not the chime's {CHIME_SECONDS} s")


main(road, settings={"DWM Support": "Yes"}, host_args=("--remote-gui",), road_class=MediaRoad)
