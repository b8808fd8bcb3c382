"""Child terminals the host opens over the window-manager link ("window") in the small caption
its style word asks for: along the top of window 1, down the left edge of window 2. Only the
output window's caption shows the active colour, and it follows when the host selects the other
("select 1"). The program ends cleanly with them open."""
from roadlib import Picture, main, RoadFailure



def active_band(r, window, name):
    """The bounding box (left, top, right, bottom) of the active caption colour in the window:
    the only strong colour in a terminal of greys."""
    picture = Picture(r, window, name)
    return picture.box(lambda rgb: max(rgb) - min(rgb) > 60)


def road(r):
    r.log_in()

    r.type_line("window")
    r.expect_screen("window")
    state = {}

    def frames_shown():
        # The program's windows besides its main window: the frames of the host's windows,
        # which carry no title of their own.
        shown = r._run(["xdotool", "search", "--onlyvisible", "--class", "^orvexws$"], check=False).split()
        state["frames"] = [w for w in shown if w != r.window]
        return len(state["frames"]) == 2

    r._wait(frames_shown, "the host's two windows")

    def bands(name):
        return [active_band(r, frame, f"{name}-{i}") for i, frame in enumerate(state["frames"])]

    def one_active(name, vertical):
        found = bands(name)
        shown = [b for b in found if b]
        if len(shown) != 1:
            return False
        left, top, right, bottom = shown[0]
        narrow, long = sorted((right - left + 1, bottom - top + 1))
        state["active"] = found.index(shown[0])
        return narrow <= 16 and long >= 80 and ((bottom - top) > (right - left)) == vertical

    r._wait(lambda: one_active("window", vertical=True), "window 2's caption down its left edge in the active colour")
    second = state["active"]
    r.screenshot("child-windows")

    # The main window stepped aside for the host's windows: the keys go through window 2.
    frame = state["frames"][second]
    r.xdotool("windowfocus", "--sync", frame)
    r.xdotool("mousemove", "--window", frame, "200", "120")
    r.xdotool("click", "1")
    r.type_line("select 1")
    r._wait(lambda: one_active("select", vertical=False), "window 1's caption along its top in the active colour")
    if state["active"] == second:
        raise RoadFailure("the active colour stayed on window 2")
    r.screenshot("child-window-selected")

    # Ended with the host's windows still open (a logout's SIGTERM), the program closes them
    # with its main window and exits cleanly.
    next(p for p in r._processes if p.args[0].endswith("/orvexws")).terminate()
    code = r.expect_program_ended()
    if code != 0:
        raise RoadFailure(f"the program ended with {code} with the host's windows open")


main(road)
