"""Copy and paste by the keys and the menu, as in any X terminal: whatever the mouse marked (a
drag, a double-clicked word, a triple-clicked row, an Alt+drag rectangle) goes to CLIPBOARD
by Edit > Copy, Ctrl+Shift+C and Ctrl+Ins alike, the same text PRIMARY holds (read back with
xclip); Ctrl+Shift+V types the clipboard to the host, which reads the text alone, with no
Ctrl or Shift left down around it."""
import subprocess

from roadlib import main, RoadFailure, welcome_cells


def selection(r, name):
    return subprocess.run(["xclip", "-selection", name, "-o"], env=r.env, capture_output=True,
                          text=True).stdout


def road(r):
    lines, row, first, last, at = welcome_cells(r)

    def drag(to_col, to_row, alt=False):
        r.xdotool("mousemove", "--window", r.window, *at(first, row))
        if alt:
            r.xdotool("keydown", "alt")
        r.xdotool("mousedown", "1")
        r.xdotool("mousemove", "--window", r.window, *at((first + to_col) // 2, to_row))
        r.xdotool("mousemove", "--window", r.window, *at(to_col, to_row))
        r.xdotool("mouseup", "1")
        if alt:
            r.xdotool("keyup", "alt")

    def clicks(n):
        r.xdotool("mousemove", "--window", r.window, *at(first + 1, row))
        r.xdotool("click", "--repeat", str(n), "--delay", "80", "1")

    # Each mark and what PRIMARY then holds.
    rectangle_start = lines[row][first:first + 7] + "\n"
    marks = {
        "drag": (lambda: drag(last, row), lambda p: p == lines[row].strip()),
        "double": (lambda: clicks(2), lambda p: p == "Welcome"),
        "triple": (lambda: clicks(3), lambda p: p == lines[row].rstrip()),
        "rectangle": (lambda: drag(first + 6, row + 1, alt=True), lambda p: p.startswith(rectangle_start)),
    }
    copies = {
        "menu": lambda: r.key("alt+e", "c"),
        "ctrl+shift+c": lambda: r.key("ctrl+shift+c"),
        "ctrl+Insert": lambda: r.key("ctrl+Insert"),
    }
    for mark_name, (mark, marked) in marks.items():
        for copy_name, copy in copies.items():
            r.offer_clipboard(b"stale")
            # A click elsewhere first, so that the mark's press never counts as the next click
            # of a double or triple click.
            r.xdotool("mousemove", "--window", r.window, *at(0, row + 3))
            r.xdotool("click", "1")
            mark()
            r._wait(lambda: marked(selection(r, "primary")),
                    f"the {mark_name} mark before {copy_name} in PRIMARY (it holds {selection(r, 'primary')!r})")
            primary = selection(r, "primary")
            copy()
            r._wait(lambda: selection(r, "clipboard") == primary,
                    f"{copy_name} after a {mark_name} mark to copy {primary!r} (CLIPBOARD holds "
                    f"{selection(r, 'clipboard')!r})")
    r.screenshot("marked")

    # Ctrl+Shift+V: the host reads the clipboard's text, and Enter after it.
    r.offer_clipboard(b"Help\r\n")
    r.key("ctrl+shift+v")
    typed = r.expect_screen("help")
    if typed != "Help\\x0D":
        raise RoadFailure(f"the host read {typed!r} from the paste, not 'Help' and Enter")
    r.expect_on_screen("Commands")
    # No modifier stayed down at the host: a plain key types its plain letter.
    r.type_line("x")
    typed = r.expect_screen("unknown")
    if typed != "x\\x0D":
        raise RoadFailure(f"after the paste the host read {typed!r} for x and Enter")


main(road)
