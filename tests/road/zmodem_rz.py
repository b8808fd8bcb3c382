"""A host program sends a file with lrzsz's sz on the session's line: the work station sees the
sender's first ZMODEM header in the session's stream, asks before it takes the file, and the
file lands whole in its transfer folder."""
import hashlib
import os

from roadlib import main


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def road(r):
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("demo")
    r.expect_screen("welcome")

    r.type_line("sz")
    r.expect_screen("sz")
    question = r.wait_window("^Receive a file from the host$")
    r.screenshot("question")
    r.xdotool("windowfocus", "--sync", question)
    r.key("alt+r")  # Receive (Enter would skip: a stray Enter never takes a file)
    ended = r.expect_host(lambda line: line.startswith("sz ended"), "sz to end")
    assert ended == "sz ended 0", ended
    received = os.path.join(r.env["XDG_DATA_HOME"], "orvexws", "Transfer", os.path.basename(r.host_welcome_file))
    r._wait(lambda: os.path.exists(received) and sha256(received) == sha256(r.host_welcome_file),
            "the file to land whole")
    r.screenshot("received")


main(road)
