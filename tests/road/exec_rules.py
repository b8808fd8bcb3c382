"""A host runs a program under the user's allow rule for one folder: a file in it is made with no
question; whatever leads out of it (dots, a link, a second argument) brings the question, whose
default refuses, and nothing outside the folder is touched."""
import os
import shutil

from roadlib import demo_login, main


def road(r):
    # The demo host takes commands in lower case: the folder's name has no capitals.
    base = f"/tmp/orvexws-exec-{os.getpid()}"
    shutil.rmtree(base, ignore_errors=True)
    allowed, other = os.path.join(base, "allowed"), os.path.join(base, "other")
    os.makedirs(allowed)
    os.makedirs(other)
    os.symlink(other, os.path.join(allowed, "link"))
    try:
        rules = os.path.join(r.env["XDG_CONFIG_HOME"], "orvexws", "exec-rules.ini")
        os.makedirs(os.path.dirname(rules), exist_ok=True)
        with open(rules, "w") as f:
            f.write(f"[DEMOHOST]\nProgram1=/usr/bin/touch\nArguments1={allowed}/*\n")
        demo_login(r)

        r.type_line(f"exec /usr/bin/touch {allowed}/inside")
        r.expect_host(lambda line: line.startswith('typed "0000'), "the allowed run's result 0000")
        if not os.path.exists(os.path.join(allowed, "inside")):
            raise AssertionError("the allowed file was not made")

        escapes = [f"{allowed}/../outside", f"{allowed}/inside {other}/slipped", f"{allowed}/link/through"]
        for n, escape in enumerate(escapes):
            r.type_line(f"exec /usr/bin/touch {escape}")
            r.wait_host_question("^Host program request$")
            if n == 0:
                r.screenshot("question")
            r.key("Escape")
            r.expect_host(lambda line: line.startswith('typed "ffff'), f"the refusal of {escape}")
            r.wait_window_gone("^Host program request$")

        made = sorted(os.path.relpath(os.path.join(folder, name), base)
                      for folder, dirs, files in os.walk(base) for name in dirs + files)
        if made != ["allowed", "allowed/inside", "allowed/link", "other"]:
            raise AssertionError(f"the host touched more than the allowed file: {made}")
    finally:
        shutil.rmtree(base, ignore_errors=True)


main(road)
