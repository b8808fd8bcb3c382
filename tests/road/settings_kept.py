"""With File > On Exit > Save the Profile chosen, what the user changes is saved soon after, so
a program that is killed (SIGKILL, no chance to save) keeps it: the tool bar turned off is
still off, in the profile it runs with, when the program starts again, and the profile file is
whole."""
import os
import re
import signal

from roadlib import MAIN_WINDOW, main


def frame_info(path):
    """The [Frame Info] keys of the profile, or None when the file is not a whole INI file."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    section, keys = None, {}
    for line in text.splitlines():
        if not line.strip():
            continue
        header = re.fullmatch(r"\[(.*)\]", line.strip())
        if header:
            section = header.group(1)
        elif "=" not in line:
            return None
        elif section == "Frame Info":
            key, value = line.split("=", 1)
            keys[key] = value
    return keys


def frame_setting(r, name):
    """A "Frame Info" value as the program stored it for the open profile: in the profile file,
    or None while it is not there (or the file not whole)."""
    keys = frame_info(r.profile)
    return keys.get(name) if keys else None


def road(r):
    r.key("alt+f", "e", "s")  # On Exit > Save the Profile
    r.key("alt+v", "t")  # View > Tool Bar: off
    r.xdotool("windowsize", "--sync", r.window, "900", "700")
    # Both changes saved: the save choice is written after the tool bar's state.
    r._wait(lambda: frame_setting(r, "ToolBar") == "No" and frame_setting(r, "Save Setting On Exit") == "ALWAYS_SAVE",
            "the tool bar's state and the save choice to be saved")
    program = next(p for p in r._processes if os.path.basename(p.args[0]) == "orvexws")
    program.send_signal(signal.SIGKILL)
    program.wait()
    assert frame_info(r.profile) is not None, "the profile is not a whole INI file"

    r._spawn([os.path.join(r.bin, "orvexws"), r.profile])
    # The killed instance left its session behind in its temporary profile: the new start offers
    # to resume it there, and Yes does.
    question = r.wait_window("^orvexws$")
    r.screenshot("take_over")
    r.xdotool("windowfocus", "--sync", question)
    r.key("Return")
    r.window = r.wait_window(MAIN_WINDOW)
    r.expect_screen("banner")
    r.screenshot("started_again")
    assert frame_setting(r, "ToolBar") == "No", "the tool bar came back on"


main(road)
