"""A film the host shows in the terminal view as its picture ("picture" on a film file,
NewPicture with the natural size), asked to play through GStreamer where GStreamer cannot:
the program takes the backend that can play, shows the film in its own size, and when the film
ends its last picture stays in the window; the program lives on."""
import os
import subprocess
import time

os.environ["QT_MEDIA_BACKEND"] = "gstreamer"  # before the road starts the program

from roadlib import main, RoadFailure  # noqa: E402

WIDTH, HEIGHT = 96, 48  # the film's own picture
LAST = (0, 200, 0)  # the colour of the film's last frames; blue before them


def make_film(path):
    """One second of blue, then the green end, as Motion JPEG in AVI, made by ffmpeg."""
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", f"color=c=blue:s={WIDTH}x{HEIGHT}:r=10:d=1",
                    "-f", "lavfi", "-i", f"color=c=0x00C800:s={WIDTH}x{HEIGHT}:r=10:d=0.3",
                    "-filter_complex", "[0][1]concat=n=2:v=1", "-c:v", "mjpeg", "-q:v", "2", "-f", "avi", path],
                   check=True)


def green_box(shot):
    """The bounding box (left, top, width, height) of the screen's pixels near LAST, or None."""
    size = subprocess.run(["identify", "-format", "%w %h", shot], capture_output=True, check=True, text=True)
    width, height = map(int, size.stdout.split())
    rgb = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    xs, ys = [], []
    for at in range(0, len(rgb), 3):
        r, g, b = rgb[at], rgb[at + 1], rgb[at + 2]
        if abs(r - LAST[0]) < 40 and abs(g - LAST[1]) < 40 and abs(b - LAST[2]) < 40:
            xs.append((at // 3) % width)
            ys.append((at // 3) // width)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def road(r):
    r.log_in()

    make_film(os.path.join(os.path.dirname(r.host_welcome_file), "PICTURE.BMP"))
    r.type_line("picture")
    r.expect_screen("picture")
    state = {}

    def ends_green():
        state["box"] = green_box(r.screenshot("film"))
        return state["box"] is not None

    try:
        r._wait(ends_green, "the film's last picture")
    except RoadFailure:
        raise RoadFailure("the film never reached its end on the screen") from None
    if state["box"][2:] != (WIDTH, HEIGHT):
        raise RoadFailure(f"the film showed at {state['box']}, not in its own {WIDTH} x {HEIGHT}")
    # The film has ended (its last frames are on): its picture stays, the program with it.
    until = time.monotonic() + 1.5
    while time.monotonic() < until:
        box = green_box(r.screenshot("film_ended"))
        if box != state["box"]:
            raise RoadFailure(f"after its end the film's place shows {box}, not its last picture")
    program = next(p for p in r._processes if os.path.basename(p.args[0]) == "orvexws")
    if program.poll() is not None:
        raise RoadFailure(f"the program ended with {program.returncode} while the film played")


main(road)
