"""A file the host shows as a picture that is neither a picture nor a film ("picture" on junk),
on a work station without a sound server: the box names what is wrong with the file (not the
missing sound device) and names the file as the host asked for it; the program goes on serving
the host."""
import os

from roadlib import main, RoadFailure

os.environ["PULSE_SERVER"] = "unix:/nonexistent/orvexws-no-sound-server"


def road(r):
    r.log_in()

    with open(os.path.join(os.path.dirname(r.host_welcome_file), "PICTURE.BMP"), "wb") as junk:
        junk.write(b"neither a picture nor a film, whatever its name says\n" * 20)
    shown = r.visible_windows()
    r.type_line("picture")
    r.expect_screen("picture")
    r._wait(lambda: r.visible_windows() - shown, "the box about the file")
    box = sorted(r.visible_windows() - shown)[0]
    r.window_picture("refused-box", window=box)
    # The file as the host named it, and the copy here beside it.
    seen = r.expect_in_window("refused-box", "The file DEMO/PICTURE.BMP is neither a picture nor a video",
                              "not in the correct format", "The copy on this PC:", window=box)
    if "no audio device" in seen:
        raise RoadFailure(f"the box blames the sound device: {seen!r}")
    r.answer_new_window(shown, "Return", "the box about the file")
    r.focus()
    r.type_line("help")
    r.expect_screen("help")


main(road)
