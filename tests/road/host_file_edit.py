"""A host opens its own file with a PC program: the work station fetches the file into its cache,
asks the user, runs the program on the copy, sends the changed copy back over the host's file
and answers the host with the program's exit code."""
import os

from roadlib import RoadFailure, demo_login, main

# What the demo program adds to each file it is given, as an editor on the PC would.
CHANGE = b"changed on the work station"
os.environ["ORVEXWS_DEMO_APP_APPEND"] = CHANGE.decode() + "\r\n"


def road(r):
    with open(r.host_welcome_file, "rb") as f:
        before = f.read()
    demo_login(r)

    r.type_line("edit demo/welcome.txt")
    r.wait_host_question("^Host program request$")
    r.screenshot("question")
    # Refuse is the default button: the user moves to Allow and presses it.
    r.key("Tab")
    r.key("space")
    r.expect_host(lambda line: line.startswith('typed "0007'), "the program's exit code 0007")
    with open(r.host_welcome_file, "rb") as f:
        after = f.read()
    # The text travelled as text both ways: the host's file ends in the change with its own CR.
    if not after.endswith(CHANGE + b"\r") or not after.startswith(before[:20]):
        raise RoadFailure(f"the host's file did not come back changed: {after!r}")


main(road)
