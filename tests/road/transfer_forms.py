"""A transfer the host starts without the dialog shows its progress as the host asks: the
caption only, or hidden behind a box of its own in the main window's corner, which stays
while the user is asked about the file already there; the user's answer is what the host hears."""
import os

from roadlib import main


def road(r):
    r.log_in()

    r.type_line("putfile")
    r.expect_screen("putfile")
    assert r.typed_result("the result of the first send") == "0000"
    r.expect_screen("unknown")
    received = os.path.join(r.folder, "data", "orvexws", "Transfer", "welcome.txt")
    with open(received, "ab") as f:
        f.write(b"changed on the PC\r\n")
    changed = open(received, "rb").read()

    # Hidden: the box of its own is up beside the question; cancelling the question stops the
    # transfer, the file stays as it was and the host hears the failure.
    r.type_line("putfile hidden")
    r.expect_screen("putfile hidden")
    r.wait_window("File transfer$")
    r.answer_box("The target exists", "Escape", shot="hidden-form")
    result = r.typed_result("the result of the cancelled send")
    assert result in ("01f4", "01f5"), result
    r.expect_screen("unknown")
    assert open(received, "rb").read() == changed, "a cancelled transfer changed the file"
    r.wait_window_gone("File transfer$")

    # Caption only: the user replaces the file, and the host hears success.
    r.type_line("putfile caption")
    r.expect_screen("putfile caption")
    r.wait_window("^Transfer")
    r.answer_box("The target exists", "Return", shot="caption-form")
    assert r.typed_result("the result of the replacing send") == "0000"
    r.expect_screen("unknown")
    assert open(received, "rb").read() != changed, "the replaced file kept the PC's change"


# The window manager draws the captions the caption-only form consists of.
main(road, window_manager=True)
