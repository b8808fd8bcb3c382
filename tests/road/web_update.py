"""The web update as a user meets it, against the private HTTPS server on 127.0.0.1: with
Internet use not allowed nothing is asked of the server; the user allows it on the advanced
features sheet, Help > About > Web Update finds the signed offer (the user asks there to be told
of new versions, which is kept), downloads and stages it; the next start of the program runs the
staged version with its arguments."""
import hashlib
import os
import sqlite3
import subprocess

from roadlib import Road, RoadFailure, main, write_user_setting

HERE = os.path.dirname(os.path.abspath(__file__))
WEB = os.path.join(HERE, "..", "host", "webupdate")
VERSION = "3.30.00"
# The staged program: says how it was started, and ends.
STAGED = "#!/bin/sh\nprintf '%s\\n' \"$ORVEXWS_STAGED_START\" \"$@\" > \"$0.ran\"\n"


class WebUpdateRoad(Road):
    """The road with the web update's test server, its authority and signing key."""

    def _start_demo_host(self):
        web = os.path.join(self.folder, "web")
        site = os.path.join(web, "site")
        os.makedirs(os.path.join(web, "tree", "bin"))
        os.makedirs(site)
        subprocess.run(["sh", os.path.join(WEB, "make_keys.sh"), web], check=True)
        with open(os.path.join(web, "tree", "bin", "orvexws"), "w") as f:
            f.write(STAGED)
        os.chmod(os.path.join(web, "tree", "bin", "orvexws"), 0o700)
        archive = os.path.join(site, "orvexws-3.30.tar.gz")
        subprocess.run(["tar", "czf", archive, "-C", os.path.join(web, "tree"), "."], check=True)
        self.requests = os.path.join(web, "requests.txt")
        port_file = os.path.join(web, "port")
        self._spawn(["python3", os.path.join(WEB, "web_update_server.py"), "--root", site,
                     "--cert", os.path.join(web, "srv.pem"), "--key", os.path.join(web, "srv.key"),
                     "--port-file", port_file, "--posts", os.path.join(web, "posts.txt"),
                     "--ranges", os.path.join(web, "ranges.txt"), "--requests", self.requests,
                     "--lifetime", "200"])
        self._wait(lambda: os.path.exists(port_file), "the web update server")
        with open(port_file) as f:
            base = f"https://127.0.0.1:{f.read().strip()}/"
        with open(archive, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        listing = os.path.join(site, "update.txt")
        with open(listing, "w") as f:
            f.write(f"[OrvexWS_ZAV]\nProduct1=OrvexWS\n\n[OrvexWS]\nversion=330\nsize={os.path.getsize(archive)}\n"
                    f"sha256={digest}\ndownload={base}orvexws-3.30.tar.gz\nplatform=Windows\n")
        subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", os.path.join(web, "sign.pem"),
                        "-in", listing, "-out", listing + ".sig"], check=True)
        with open(os.path.join(web, "sign.pub")) as f:
            key = f.read().strip()
        # The program's update settings: the test server, trusted through its authority.
        for name, value in (("Base URL", base), ("CA File", os.path.join(web, "ca.pem")), ("Public Key", key)):
            write_user_setting(self.env["XDG_CONFIG_HOME"], "Updates", name, value)
        super()._start_demo_host()

    def asked(self):
        if not os.path.exists(self.requests):
            return ""
        with open(self.requests) as f:
            return f.read()


def stored_web_configuration(r):
    """The web update's configuration word as the program stored it (its "Frame Info" value)."""
    db = sqlite3.connect(os.path.join(r.env["XDG_CONFIG_HOME"], "orvexws", "registry.db"))
    try:
        row = db.execute("SELECT v.data FROM vals v JOIN keys k ON v.key = k.id "
                         "WHERE k.name = 'Frame Info' AND v.name = 'Web Update Configuration'").fetchone()
    except sqlite3.Error:
        row = None
    finally:
        db.close()
    return int.from_bytes(row[0][:4], "little") if row else None


def answer_box(r, answered, key, what):
    """Waits for a message box of the program not among answered, answers it with key; its id."""
    def box():
        found = r._run(["xdotool", "search", "--onlyvisible", "--name", "^orvexws$"], check=False).split()
        return sorted(set(found) - answered)
    r._wait(box, what)
    window = box()[0]
    r.screenshot(what.replace(" ", "-"))
    r.xdotool("windowfocus", "--sync", window)
    r.key(key)
    r._wait(lambda: window not in r._run(["xdotool", "search", "--onlyvisible", "--name", "^orvexws$"],
                                         check=False).split(), what + " to close")
    return window


def road(r):
    staged = os.path.join(r.env["XDG_DATA_HOME"], "orvexws", "current")

    # Help > About: with Internet use not allowed the update button starts nothing.
    r.key("alt+h", "a")
    about = r.wait_window("About")
    r.xdotool("windowfocus", "--sync", about)
    r.key("alt+w")
    r.screenshot("about-not-allowed")
    r.key("Escape")
    r.wait_window_gone("About")
    r.focus()
    if r.asked():
        raise RoadFailure(f"the server was asked before the user allowed it: {r.asked()!r}")

    # Diagnostics > Advanced Features...: the compatibility page, the Internet row ticked.
    r.key("alt+d", "a")
    sheet = r.wait_window("Advanced Features")
    r.xdotool("windowfocus", "--sync", sheet)
    r.key("ctrl+Tab", "ctrl+Tab")
    # A click on the list's first row gives it the keys; "Web" finds the first row so named
    # (the rows are sorted, "Web update: Internet use allowed" before "... background ..."),
    # the space ticks it.
    r.xdotool("mousemove", "--window", sheet, "200", "100", "click", "1")
    r.type("Web")
    r.key("space")
    r.screenshot("allowed")
    # The list keeps Return; OK comes next in the focus order.
    r.key("Tab", "Return")
    r.wait_window_gone("Advanced Features")
    r._wait(lambda: stored_web_configuration(r) == 2, "the sheet to store the choice")
    r.focus()

    # Help > About > Web Update: the offer, its download, the install question, the notice.
    # The start's own background query may still run (the start connects first): the press
    # then joins it.
    r.key("alt+h", "a")
    about = r.wait_window("About")
    r.xdotool("windowfocus", "--sync", about)
    r.key("alt+w")
    products = r.wait_window("Products Available For Updating")
    r.xdotool("windowfocus", "--sync", products)
    # From the list, Tab reaches "Please, check for products updates ...": the user ticks it.
    r.key("Tab", "space")
    r.screenshot("products")
    r.key("Return")
    r.wait_window_gone("Products Available For Updating")
    r._wait(lambda: stored_web_configuration(r) == 3, "the product dialog's choice to be stored")
    answered = set()
    for what, key in (("the offer to keep a copy", "Escape"), ("the install question", "Return"),
                      ("the notice of the staged version", "Return")):
        answered.add(answer_box(r, answered, key, what))
    r._wait(lambda: os.path.islink(staged), "the staged version")
    r.screenshot("staged")
    if os.readlink(staged) != "versions/" + VERSION:
        raise RoadFailure(f"current names {os.readlink(staged)}")
    for wanted in ("GET /update.txt\n", "GET /update.txt.sig\n", "GET /orvexws-3.30.tar.gz\n"):
        if wanted not in r.asked():
            raise RoadFailure(f"the server was not asked {wanted!r}: {r.asked()!r}")

    # The next start runs the staged version, with the same arguments.
    ran = os.path.join(staged, "bin", "orvexws.ran")
    again = r._spawn([os.path.join(r.bin, "orvexws"), r.profile, "/DEBUG"])
    again.wait(timeout=60)
    r._wait(lambda: os.path.exists(ran), "the staged version to run")
    with open(ran) as f:
        said = f.read()
    if said != f"{VERSION}\n{r.profile}\n/DEBUG\n":
        raise RoadFailure(f"the staged version was started as {said!r}")


main(road, program_args=("/DEBUG",), road_class=WebUpdateRoad)
