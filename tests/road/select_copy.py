"""Text marked with the mouse as in any X terminal: a drag over the welcome line puts it in the
PRIMARY selection (read back with xclip), a double click takes one word, and a middle click
types the word to the host, which echoes it."""
import subprocess

from roadlib import main, RoadFailure, welcome_cells


def primary(r):
    return subprocess.run(["xclip", "-selection", "primary", "-o"], env=r.env, capture_output=True,
                          text=True).stdout


def expect_primary(r, text):
    r._wait(lambda: primary(r) == text, f"PRIMARY to hold {text!r} (it holds {primary(r)!r})")


def road(r):
    lines, row, first, last, at = welcome_cells(r)
    r.xdotool("mousemove", "--window", r.window, *at(first, row))
    r.xdotool("mousedown", "1")
    r.xdotool("mousemove", "--window", r.window, *at((first + last) // 2, row))
    r.xdotool("mousemove", "--window", r.window, *at(last, row))
    r.xdotool("mouseup", "1")
    r.screenshot("marked")
    expect_primary(r, lines[row].strip())

    r.xdotool("mousemove", "--window", r.window, *at(first + 1, row))
    r.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    expect_primary(r, "Welcome")

    # The middle click types the word at the prompt; Enter makes it a command the host does
    # not know.
    r.xdotool("click", "2")
    r.expect_on_screen("> Welcome")
    r.key("Return")
    typed = r.expect_screen("unknown")
    if typed != "Welcome\\x0D":
        raise RoadFailure(f"the host read {typed!r}, not the pasted word")

main(road)
