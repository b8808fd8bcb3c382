"""Exit with a changed profile: logged in at the demo host, the user steps the font up (Ctrl+=),
which changes the profile, and chooses File > Exit. Yes to ending the session brings the
question whether to save the profile. Yes ends the program with the larger font in the profile
file's Display section; Cancel keeps the program running with the file as it was, and the next
Exit asks again (No: the file stays as it was). The session's temporary profile goes with the
clean end, so the next start has no session to resume."""
import glob
import os

from roadlib import Road, RoadFailure, demo_login, main_of_runs

CURSOR = (255, 255, 127)  # the cursor's block in the default colours


def display_section(path):
    """The lines of the profile file's [Display] section."""
    lines, inside = [], False
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                inside = line.lower() == "[display]"
            elif inside and line:
                lines.append(line)
    return lines


def cursor_box(picture):
    return picture.box(lambda rgb: rgb == CURSOR)


def exit_and_end_session(r):
    r.focus()
    r.key("alt+f", "x")
    # "A session is connected. End it and close?": Yes, its default.
    r.answer_after_menu("Return")


def larger_font_then_exit(r):
    demo_login(r)
    before = display_section(r.profile)
    shown = r.wait_picture(r.window, "before", lambda p: cursor_box(p) is not None, "the cursor")
    at = cursor_box(shown)
    r.focus()
    r.key("ctrl+equal")
    # The cells grow: the cursor's block moves (a blink is looked at again).
    r.wait_picture(r.window, "larger", lambda p: cursor_box(p) not in (None, at), "the larger font")
    exit_and_end_session(r)
    return before


def saved():
    with Road("save_on_exit_saved") as r:
        before = larger_font_then_exit(r)
        r.window = None  # the program ends with the answer: nothing to focus after it
        r.answer_after_menu("Return", "save_question")
        if r.expect_program_ended() != 0:
            raise RoadFailure("the program did not end cleanly after saving")
        after = display_section(r.profile)
        if after == before:
            raise RoadFailure(f"the profile's Display section is unchanged: {after}")
        left = glob.glob(os.path.join(r.env["XDG_RUNTIME_DIR"], "**", "qhp*.TMP"), recursive=True)
        if left:
            raise RoadFailure(f"the ended session's temporary profile is left behind: {left}")


def cancelled():
    with Road("save_on_exit_cancelled") as r:
        before = larger_font_then_exit(r)
        r.answer_after_menu("Escape", "save_question")
        # The program keeps running, its session ended, and the file is as it was.
        r.window = r.wait_window("ORVEX Work Station")
        r.screenshot("kept")
        if display_section(r.profile) != before:
            raise RoadFailure("Cancel wrote the profile")
        r.focus()
        r.key("alt+f", "x")
        r.window = None  # the program ends with the answer
        r.answer_after_menu("n")  # the save question again
        if r.expect_program_ended() != 0:
            raise RoadFailure("the program did not end after No")
        if display_section(r.profile) != before:
            raise RoadFailure("No wrote the profile")


main_of_runs(saved, cancelled)
