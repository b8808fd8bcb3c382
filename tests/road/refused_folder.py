"""Another user of the machine made the program's folder in the session folder first: the
program refuses it, says so in a box that names the folder's owner, and works on from the
user's own cache folder, where the session connects as ever."""
import os
import subprocess
import sys

from roadlib import MAIN_WINDOW, SKIP, Road, main

BOX = "^orvexws$"
OTHER_USER = "65534"  # nobody


class TakenFolderRoad(Road):
    def _start_display(self):
        super()._start_display()
        if os.geteuid() != 0:
            print(f"road {self.name}: skipped, acting as a second user needs root", file=sys.stderr)
            sys.exit(SKIP)
        # A session folder open to all, as /tmp is, in which the other user was first.
        shared = os.path.join(self._runtime, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        os.chmod(self._runtime, 0o711)
        self.taken = os.path.join(shared, "orvexws")
        subprocess.run(["setpriv", f"--reuid={OTHER_USER}", f"--regid={OTHER_USER}", "--clear-groups",
                        "mkdir", "-m", "0777", self.taken], check=True)
        self.env["XDG_RUNTIME_DIR"] = shared

    def _start_program(self):
        self._write_settings()
        self._spawn([os.path.join(self.bin, "orvexws"), self.profile])
        self.window = self.wait_window(MAIN_WINDOW)
        self.expect_screen("banner")
        box = self.wait_window(BOX)
        self.expect_in_window("refused", "belongs to nobody", window=box)
        self.xdotool("windowfocus", "--sync", box)
        self.key("Return")
        self.wait_window_gone(BOX)
        self.focus()


def road(r):
    r.log_in()
    kept = os.path.join(r.env["XDG_CACHE_HOME"], "orvexws")
    if not any(name.startswith("rt-") for name in os.listdir(kept)):
        raise AssertionError(f"the program's folder is not in {kept}: {os.listdir(kept)}")
    if os.listdir(r.taken):
        raise AssertionError(f"the program wrote into the other user's folder: {os.listdir(r.taken)}")


if __name__ == "__main__":
    main(road, road_class=TakenFolderRoad)
