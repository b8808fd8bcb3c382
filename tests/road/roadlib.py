"""The road tests' harness: the real orvexws against the demo host on a virtual X display.

A road is a short script that opens a Road and acts as a user would:

    with Road("login") as road:
        road.type_line("DEMO")
        road.expect_screen("password")

Keys go through xdotool as real X11 key events, so they take Qt's xcb keyboard path like a
user's. What happened is read back without OCR: the demo host reports each key it decoded and
each screen it sent (orvexws_demo_host --report), and the program's screen is read through its
own screen capture (File > Capture File, as text). Every Road starts its own Xvfb, demo host
and program, and ends them all, whatever the road's outcome.
"""

import ctypes
import glob
import hashlib
import os
import select
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

# A main window of the program with a session on the demo host ("DEMOHOST[1]" in a second
# instance's, then the host's process id). Only these count as the program's window: others
# may carry the host's name too.
MAIN_WINDOW = r"^DEMOHOST(\[[0-9]+\])?(-\[PID=[0-9]+\])? - ORVEX Work Station"
# What a step may wait for under a loaded two-core CI machine before the road fails.
STEP_TIMEOUT = 30.0
# How long a question a host raised takes no key after it comes up, and a little more.
QUESTION_HOLD = 0.7
# The exit code CTest reads as "skipped" (SKIP_RETURN_CODE): no virtual display here.
SKIP = 77
TOOLS = ("Xvfb", "xdotool", "xclip", "import")


def _display_moment(stderr):
    """Whether an X client failed only because the display refused its connection: on a loaded
    machine Xvfb may, for a moment, and the same call a little later goes through."""
    return "Can't open display" in stderr


class RoadFailure(Exception):
    pass


class Picture:
    """A screenshot of one window as RGB rows."""

    def __init__(self, r, window, name):
        self.path = os.path.join(r.folder, name + ".png")
        r.xdotool("windowfocus", "--sync", window)
        subprocess.run(["import", "-window", window, self.path], env=r.env, check=True)
        size = subprocess.run(["identify", "-format", "%w %h", self.path], env=r.env, check=True,
                              capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.rgb = subprocess.run(["convert", self.path, "-depth", "8", "rgb:-"], env=r.env, check=True,
                                  capture_output=True).stdout

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def box(self, matches, left=0, top=0, right=None, bottom=None):
        """The bounding box (left, top, right, bottom; inclusive) of the pixels that match."""
        right = self.width - 1 if right is None else right
        bottom = self.height - 1 if bottom is None else bottom
        xs, ys = [], []
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                if matches(self.at(x, y)):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def is_selection(rgb):
    """The style's selection colour, a blue, in lists and menus."""
    return rgb[2] > 150 and rgb[0] < 100


def is_text(rgb):
    """The dark pixels of text on a light list."""
    return max(rgb) < 90


def write_user_setting(config_home, section, key, value):
    """Writes a text value (REG_SZ, with its terminating zero) of the program's own settings,
    into its per-user registry database as the program keeps them."""
    folder = os.path.join(config_home, "orvexws")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "registry.db"))
    db.executescript("""
        CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,
          name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));
        CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL,
          name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,
          UNIQUE(key, name));
        PRAGMA user_version = 1;""")
    parent = 0  # the root
    for part in ("Software", "QSC", "OrvexWS", section):
        db.execute("INSERT OR IGNORE INTO keys(parent, name) VALUES(?, ?)", (parent, part))
        parent = db.execute("SELECT id FROM keys WHERE parent = ? AND name = ?", (parent, part)).fetchone()[0]
    db.execute("INSERT OR REPLACE INTO vals(key, name, type, data) VALUES(?, ?, 1, ?)",
               (parent, key, value.encode() + b"\0"))
    db.commit()
    db.close()


def read_user_setting(config_home, section, key):
    """A text value of the program's own settings as it keeps them, None when it is not there."""
    db = sqlite3.connect(os.path.join(config_home, "orvexws", "registry.db"))
    try:
        parent = 0  # the root
        for part in ("Software", "QSC", "OrvexWS", section):
            row = db.execute("SELECT id FROM keys WHERE parent = ? AND name = ?", (parent, part)).fetchone()
            if row is None:
                return None
            parent = row[0]
        row = db.execute("SELECT data FROM vals WHERE key = ? AND name = ?", (parent, key)).fetchone()
        return None if row is None else bytes(row[0]).rstrip(b"\0").decode("latin-1")
    finally:
        db.close()


class Road:
    def __init__(self, name, build_dir=None, with_profile=True, program_args=(), printers=False,
                 settings=None, host_args=(), window_manager=False):
        self.name = name
        # With a window manager (openbox) the frame gets a title bar and borders and is placed as
        # on a desktop; without one it stands undecorated where it asks to be.
        self.window_manager = window_manager
        # With printers the program sees only the private scheduler's queue, as its default.
        self.printers = printers
        self.host_args = list(host_args)
        # The program's own settings before it starts: "Frame Info" values by key, or by
        # (section, key) for another section. The demo host
        # listens on a free port, not the Q-Windows server's, so the program would ask at each
        # start whether to prefer that server; the roads run as a user who has said no.
        self.settings = {"Q-Windows Preferred": "No", **(settings or {})}
        # Without the profile the program starts unconnected and the road connects it itself.
        self.with_profile = with_profile
        self.program_args = list(program_args)
        self.build_dir = os.path.abspath(build_dir or os.environ["ORVEXWS_BINARY_DIR"])
        self.bin = os.path.join(self.build_dir, "bin")
        # Screenshots and captures stay in the build folder for a person to look at.
        self.folder = os.path.join(self.build_dir, "road", name)
        # The program starts in a folder of the road's own, as a user starts it in one of
        # theirs: what opens at the current folder opens there.
        self.start_folder = os.path.join(self.folder, "started")
        self._processes = []
        self._host_lines = []  # read, not yet looked at
        self._host_log = []  # all of them, for a failure's report
        self._host_buffer = b""
        self._captures = 0

    # --- starting and ending ------------------------------------------------------------

    def __enter__(self):
        missing = [tool for tool in TOOLS + (("openbox", "xprop", "xwininfo") if self.window_manager else ())
                   if not shutil.which(tool)]
        if missing:
            print(f"road {self.name}: skipped, missing {' '.join(missing)}", file=sys.stderr)
            sys.exit(SKIP)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.start_folder)
        try:
            self._start_display()
            if self.window_manager:
                self._start_window_manager()
            if self.printers:
                self._start_printers()
            self._start_demo_host()
            self._start_program()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, kind, value, trace):
        failed = value is not None and not isinstance(value, SystemExit)
        if failed and "DISPLAY" in getattr(self, "env", {}):
            self._keep_failure_screen()
        if failed and getattr(self, "print_output", None):
            self._keep_printers()
        # Last started, first ended: the program before the host, the display last.
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._processes.clear()
        if failed:
            print(f"road {self.name}: {value}", file=sys.stderr)
            print("demo host said:\n  " + "\n  ".join(self._host_log), file=sys.stderr)
        shutil.rmtree(getattr(self, "_runtime", ""), ignore_errors=True)
        return False

    def _keep_failure_screen(self):
        # What the display showed when the road failed, for whoever reads the report.
        path = os.path.join(self.folder, "failure.png")
        try:
            subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True,
                           timeout=STEP_TIMEOUT, check=True)
            print(f"road {self.name}: the screen at the failure is {path}", file=sys.stderr)
        except (subprocess.SubprocessError, OSError) as error:
            print(f"road {self.name}: no picture of the screen at the failure: {error}", file=sys.stderr)

    def _spawn(self, argv, **kwargs):
        if os.path.basename(argv[0]) == "orvexws":
            kwargs.setdefault("cwd", self.start_folder)
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        self._processes.append(process)
        return process

    def _start_display(self):
        self._runtime = tempfile.mkdtemp(prefix="orvexws-road.")
        folder = self.folder
        self.env = dict(
            os.environ,
            QT_QPA_PLATFORM="xcb",
            XDG_CONFIG_HOME=os.path.join(folder, "config"),
            XDG_DATA_HOME=os.path.join(folder, "data"),
            XDG_CACHE_HOME=os.path.join(folder, "cache"),
            XDG_RUNTIME_DIR=self._runtime,
            ORVEXWS_MACHINE_DIR=os.path.join(folder, "machine"),
            # Server searches stay on this machine.
            ORVEXWS_DISCOVERY_INTERFACE="127.0.0.1/32",
            # No session bus, and the program's bus library told so (see cmake/test-launcher):
            # its search would fork the sanitized program, whose child can hang before its exec.
            DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(self._runtime, "no-session-bus"),
        )
        # Xvfb picks a free display number itself and writes it to the pipe when it is ready.
        read_end, write_end = os.pipe()
        self.env.pop("DISPLAY", None)
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                    pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = self._read_until(read_end, lambda text: text.endswith("\n"), "Xvfb to start")
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.strip()

    def _start_window_manager(self):
        # An empty configuration folder: openbox takes its defaults, not the user's settings.
        self._spawn(["openbox", "--config-file", "/dev/null"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A window manager that has taken the screen names its check window on the root window.
        self._wait(lambda: "window id" in self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                   "the window manager to take the screen")

    def frame_extents(self, window=None):
        """The decoration the window manager puts around the window: left, right, top, bottom
        (all 0 without a window manager)."""
        said = self._run(["xprop", "-id", window or self.window, "_NET_FRAME_EXTENTS"], check=False)
        if "=" not in said:
            return (0, 0, 0, 0)
        return tuple(int(n) for n in said.split("=")[1].split(","))

    def outer_geometry(self, window=None):
        """Where the window stands on the screen with its decoration: left, top, width, height."""
        # xwininfo gives the client's place on the root window (xdotool counts a reparented
        # window's offset in its frame twice).
        said = self._run(["xwininfo", "-id", window or self.window])
        values = {}
        for line in said.splitlines():
            name, _, value = line.strip().partition(":")
            values[name] = value.strip()
        left, right, top, bottom = self.frame_extents(window)
        x, y = int(values["Absolute upper-left X"]) - left, int(values["Absolute upper-left Y"]) - top
        return x, y, int(values["Width"]) + left + right, int(values["Height"]) + top + bottom

    def _start_printers(self):
        self._cupsd = self._spawn([os.path.join(self.bin, "orvexws_test_cupsd")], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        line = self._read_until(self._cupsd.stdout.fileno(), lambda text: text.endswith("\n"),
                                "the private cupsd to start")
        if not line.startswith("cupsd: "):
            raise RoadFailure(f"the private cupsd said {line!r}")
        server, self.print_queue, self.print_output = line.split()[1:4]
        self.env["CUPS_SERVER"] = server
        self.env["PRINTER"] = self.print_queue

    def _keep_printers(self):
        """A failed road keeps the private scheduler's folder (its logs, job files and queue
        output) in the road's folder, as the scheduler removes its own when it ends."""
        kept = os.path.join(self.folder, "cupsd")
        try:
            shutil.copytree(os.path.dirname(os.path.dirname(self.print_output)), kept, symlinks=True,
                            dirs_exist_ok=True)
        except OSError as error:  # a socket or a file the scheduler removed meanwhile
            print(f"road {self.name}: not all of the private cupsd's folder was kept: {error}", file=sys.stderr)
        print(f"road {self.name}: the private cupsd's folder is kept in {kept}", file=sys.stderr)

    def _start_demo_host(self):
        self.profile = os.path.join(self.folder, "DEMO.QPF")
        self._host = self._spawn([os.path.join(self.bin, "orvexws_demo_host"), "--report", "--any-port",
                                  *self.host_args, self.profile, "300"], stdout=subprocess.PIPE)
        started = self.expect_host(lambda line: line.startswith("demo host: DEMOHOST"), "the demo host to start")
        self.host_port = started.split("127.0.0.1:")[1].split(",")[0]
        # The host's own copy of the file its "putfile" sends.
        self.host_welcome_file = started.split(", welcome file ")[1]

    def _write_settings(self):
        for key, text in self.settings.items():
            section, name = key if isinstance(key, tuple) else ("Frame Info", key)
            write_user_setting(self.env["XDG_CONFIG_HOME"], section, name, text)

    def _start_program(self):
        if self.settings:
            self._write_settings()
        if not self.with_profile:
            self._spawn([os.path.join(self.bin, "orvexws")])
            self.window = self.wait_window("ORVEX Work Station")
            self.focus()
            return
        self._spawn([os.path.join(self.bin, "orvexws"), self.profile, *self.program_args])
        self.window = self.wait_window(MAIN_WINDOW)
        self.expect_screen("banner")
        self.focus()

    def program_trace(self, extension="trz"):
        """What the program has written to its trace file (or, with "dbg", its debug file) so far
        ("" before it made one)."""
        files = glob.glob(os.path.join(self._runtime, "**", "Qws*." + extension), recursive=True)
        if not files:
            return ""
        with open(files[0], errors="replace") as f:
            return f.read()

    def mapped_libraries(self):
        """The names of the shared libraries the program has mapped now."""
        program = next(p for p in self._processes if os.path.basename(p.args[0]) == "orvexws")
        with open(f"/proc/{program.pid}/maps") as maps:
            return {os.path.basename(line.split()[5]) for line in maps if len(line.split()) > 5 and ".so" in line}

    def focus(self):
        # The road gives the focus itself, with or without a window manager; the pointer rests on it.
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("mousemove", "--window", self.window, "200", "200")

    # --- what a user does ---------------------------------------------------------------

    def xdotool(self, *args):
        return self._run(["xdotool", *args])

    def wait_window(self, title):
        """Waits for a shown window whose title matches the regular expression; its id."""
        # xdotool fails with BadWindow when a window it has listed closes before it reads the
        # window's name (a dialog going meanwhile): such a search is made again.
        result = self._run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                           again=lambda stderr: _display_moment(stderr) or "BadWindow" in stderr,
                           timed_out=lambda: f"no shown window's title matched {title!r} within {STEP_TIMEOUT:g} s; "
                                             f"shown: {self.shown_titles()}")
        return result.split()[0]

    def wait_picture(self, window, name, ready, what, within=STEP_TIMEOUT):
        """A screenshot of the window (name.png) once ready(picture) holds."""
        found = []

        def seen():
            found[:] = [Picture(self, window, name)]
            return ready(found[0])

        self._wait(seen, f"{what} (the last look is {name}.png)", within)
        return found[0]

    def shown_titles(self):
        """The titles of the shown windows that have one, for a failure's report."""
        titles = (self._run(["xdotool", "getwindowname", i], check=False).strip() for i in self.visible_windows())
        return sorted({t for t in titles if t})

    def wait_host_question(self, title):
        """Waits for a question a host raised, focused and past the time in which it takes no
        key (what a user types meanwhile goes nowhere); its id."""
        question = self.wait_window(title)
        self.xdotool("windowfocus", "--sync", question)
        time.sleep(QUESTION_HOLD)
        return question

    def wait_window_gone(self, title):
        """Waits until no shown window's title matches the regular expression."""
        self._wait(lambda: not self._run(["xdotool", "search", "--onlyvisible", "--name", title], check=False).strip(),
                   f"the window {title!r} to close")

    def choose_file(self, title, path):
        """Types path into the file dialog titled title (a regular expression) and accepts it.
        The name field's completer lists what matches the path typed so far in a popup, and a
        Return goes to that list while it is shown, not to the dialog. The list is read from the
        folders in the background, so under load it comes and goes after the last key: the
        Return waits a while for a list to go (a new file's whole path matches nothing). A list
        that stays is an existing file's own name, which takes the Return as the dialog would.
        Should a stale list take it all the same, the whole path is typed again while the
        dialog stands."""
        for attempt in range(3):
            dialog = self.wait_window(title)
            self.xdotool("windowfocus", "--sync", dialog)
            self.key("ctrl+a")
            self.type(path)
            settled = time.monotonic() + STEP_TIMEOUT / 10
            while self.completions_shown() and time.monotonic() < settled:
                time.sleep(0.05)
            self.key("Return")
            deadline = time.monotonic() + STEP_TIMEOUT / 3
            while time.monotonic() < deadline:
                if not self._run(["xdotool", "search", "--onlyvisible", "--name", title], check=False).strip():
                    return
                time.sleep(0.05)
        raise RoadFailure(f"the file dialog {title!r} did not take {path}")

    def completions_shown(self):
        """Whether the program shows a window without a title: a line edit's list of completions."""
        program = self._run(["xdotool", "search", "--onlyvisible", "--classname", "orvexws"], check=False).split()
        return bool(set(program) - self.visible_windows())

    def type(self, text):
        """Types text as key presses, one character at a time."""
        self.xdotool("type", "--delay", "20", text)

    def key(self, *names):
        """Presses keys by their X names ("Return", "BackSpace", "shift+Insert")."""
        self.xdotool("key", "--delay", "20", *names)

    def type_line(self, text):
        self.type(text)
        self.key("Return")

    def log_in(self):
        """Logs in to the demo host as a user does, from its login prompt to its welcome."""
        self.type_line("DEMO")
        self.expect_screen("password")
        self.type_line("demo")
        self.expect_screen("welcome")

    def connect_through_dialog(self, screenshot=None):
        """Session > Connect with the account, the password and the demo host's address typed
        into the dialog (its picture saved as screenshot.png when named); returns once the
        host's banner shows and the main window has the focus again."""
        self.key("alt+s", "c")
        dialog = self.wait_window("Connect")
        if screenshot:
            self.screenshot(screenshot)
        self.xdotool("windowfocus", "--sync", dialog)
        self.type_line(f"DEMO:demo@127.0.0.1:{self.host_port}")
        self.expect_screen("banner")
        self.wait_window(MAIN_WINDOW)
        self.focus()

    def paste(self, text):
        """Puts text on the clipboard and pastes it through the program's Edit > Paste."""
        self.offer_clipboard(text.encode())
        self.key("alt+e", "p")

    def offer_clipboard(self, data, target=None):
        """Another client (xclip) takes the clipboard and serves data, as text or under target."""
        # -quiet keeps xclip in the foreground, serving the clipboard until the road ends.
        clip = self._spawn(["xclip", "-selection", "clipboard", "-quiet", *(["-t", target] if target else [])],
                           stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clip.stdin.write(data)
        clip.stdin.close()
        self._wait(lambda: self.read_clipboard(target) == data, "the clipboard to hold the data")

    def read_clipboard(self, target=None):
        """What the clipboard's owner gives for target (text without one); b"" when nothing."""
        return subprocess.run(["xclip", "-selection", "clipboard", "-o", *(["-t", target] if target else [])],
                              env=self.env, capture_output=True).stdout

    def close_as_window_manager(self, window):
        """Asks the window to close as a window manager's close button does: the
        WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):  # XEvent: 24 longs whatever its kind
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise RoadFailure(f"no connection to the display {self.env['DISPLAY']}")
        try:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = int(window)
            event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def expect_program_ended(self):
        """Waits for the program to end by itself; its exit code."""
        program = next(p for p in self._processes if os.path.basename(p.args[0]) == "orvexws")
        self._wait(lambda: program.poll() is not None, "the program to end")
        return program.returncode

    def screenshot(self, name):
        path = os.path.join(self.folder, name + ".png")
        self._run(["import", "-window", "root", path])
        return path

    def window_picture(self, name, crop=None, window=None):
        """The program's window (or another of its windows) alone as a picture (crop:
        ImageMagick geometry of a part)."""
        path = os.path.join(self.folder, name + ".png")
        self._run(["import", "-window", window or self.window, *(["-crop", crop, "+repage"] if crop else []), path])
        return path

    def differing_pixels(self, a, b):
        """How many pixels two pictures differ in (ImageMagick's compare, a 10% fuzz)."""
        result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", a, b, "null:"], env=self.env,
                                capture_output=True, text=True)
        return int(float(result.stderr.split()[0]))

    def visible_windows(self):
        """The ids of every shown window."""
        return set(self._run(["xdotool", "search", "--onlyvisible", "--name", "."], check=False).split())

    def answer_box(self, title, key, shot=None):
        """Waits for the box titled title (a regular expression), keeps its picture as shot.png
        when named, answers it with key and waits for it to go; the main window is focused."""
        box = self.wait_window(title)
        if shot:
            self.screenshot(shot)
        self.xdotool("windowfocus", "--sync", box)
        self.key(key)
        self.wait_window_gone(title)
        if getattr(self, "window", None):
            self.focus()

    def answer_after_menu(self, key, shot=None):
        """Answers the program's box (titled "orvexws") that a menu's command asks. The menu's
        popup, which bears the program's name too, may still be listed while it closes: the
        box is looked for again."""
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            try:
                return self.answer_box("^orvexws$", key, shot)
            except RoadFailure:
                if time.monotonic() > deadline:
                    raise

    def answer_new_window(self, shown, key, what):
        """Waits for a window not among shown (a question), answers it with key, waits for it to go."""
        self._wait(lambda: self.visible_windows() - shown, what)
        question = sorted(self.visible_windows() - shown)[0]
        self.xdotool("windowfocus", "--sync", question)
        self.key(key)
        self._wait(lambda: question not in self.visible_windows(), what + " to close")
        self.focus()

    def view_cells(self):
        """Where the terminal's cells lie in the window: cell width and height (in fractions of a
        pixel, as a fitted font's cells may be), and the left and
        top of the first cell, found as the box of the screen's background colour around the
        window's middle (the view fills the frame's free area while its font follows it)."""
        ppm = subprocess.run(["import", "-window", self.window, "ppm:-"], env=self.env, capture_output=True,
                             timeout=STEP_TIMEOUT, check=True).stdout
        fields, at = [], 0
        while len(fields) < 4:  # P6, width, height, maximum, each after blanks and comments
            while ppm[at:at + 1].isspace():
                at += 1
            if ppm[at:at + 1] == b"#":
                at = ppm.index(b"\n", at)
                continue
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        width, height = int(fields[1]), int(fields[2])
        pixels = ppm[at + 1:]

        def colour(x, y):
            return pixels[3 * (y * width + x):3 * (y * width + x) + 3]

        back = colour(width // 2, height // 2)
        xs = [x for x in range(width) if colour(x, height // 2) == back]
        ys = [y for y in range(height) if colour(width // 2, y) == back]
        left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
        return (right - left + 1) / 80, (bottom - top + 1) / 25, left, top

    def read_window(self, name, window=None, crop=None):
        """What the window (or the part that crop names) shows, read by OCR (tesseract) from its
        picture, enlarged and turned into dark text on light for the reader."""
        if not shutil.which("tesseract"):
            print(f"road {self.name}: skipped, missing tesseract", file=sys.stderr)
            sys.exit(SKIP)
        picture = self.window_picture(name, crop=crop, window=window)
        large = os.path.join(self.folder, name + "-ocr.png")
        # One thread each and a longer wait: reading is slow on a busy machine.
        self._run(["convert", "-limit", "thread", "1", picture, "-colorspace", "Gray", "-negate", "-resize",
                   "200%", large], timeout=4 * STEP_TIMEOUT)
        text = self._run(["env", "OMP_THREAD_LIMIT=1", "tesseract", large, "-", "--psm", "6"],
                         timeout=4 * STEP_TIMEOUT)
        with open(os.path.join(self.folder, name + "-ocr.txt"), "w", encoding="utf-8") as kept:
            kept.write(text)
        return text

    def click_text(self, name, word, window=None):
        """Clicks the middle of the first word OCR reads in the window that holds word (a
        button's label, say), as a user points at it; read as read_window does."""
        if not shutil.which("tesseract"):
            print(f"road {self.name}: skipped, missing tesseract", file=sys.stderr)
            sys.exit(SKIP)
        window = window or self.window
        picture = self.window_picture(name, window=window)
        large = os.path.join(self.folder, name + "-ocr.png")
        self._run(["convert", "-limit", "thread", "1", picture, "-colorspace", "Gray", "-negate", "-resize",
                   "200%", large], timeout=4 * STEP_TIMEOUT)
        table = self._run(["env", "OMP_THREAD_LIMIT=1", "tesseract", large, "-", "--psm", "11", "tsv"],
                          timeout=4 * STEP_TIMEOUT)
        for row in table.splitlines()[1:]:
            fields = row.split("\t")
            if len(fields) == 12 and word in fields[11]:
                left, top, width, height = (int(v) for v in fields[6:10])
                x, y = (left + width // 2) // 2, (top + height // 2) // 2  # back from 200%
                self.xdotool("mousemove", "--window", window, str(x), str(y))
                self.xdotool("click", "1")
                return
        raise RoadFailure(f"no word with {word!r} was read in {name}.png")

    def expect_in_window(self, name, *texts, window=None, crop=None):
        """Reads the window by OCR until it shows every text (the program may still be drawing)."""
        deadline = time.monotonic() + 4 * STEP_TIMEOUT
        while True:
            seen = self.read_window(name, window, crop)
            flat = " ".join(seen.split())
            # The reader now and then sees a blank after a full stop inside a name ("net. bin").
            joined = flat.replace(". ", ".")
            if all(text in flat or text in joined for text in texts):
                return seen
            if time.monotonic() > deadline:
                raise RoadFailure(f"the window never showed {texts!r}; OCR read:\n{seen}")
            time.sleep(0.2)

    # --- what the road checks -----------------------------------------------------------

    def expect_host(self, matches, what):
        """Waits for a report line of the demo host that matches; returns it."""
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            while self._host_lines:
                line = self._host_lines.pop(0)
                if matches(line):
                    return line
            self._read_host_line(deadline, what)

    def typed_result(self, what):
        """The result the work station types back ("%04x" and Enter), however its keys are split."""
        text = ""

        def line_complete(line):
            nonlocal text
            if line.startswith('typed "'):
                text += line[len('typed "'):line.rindex('" from')]
            return text.endswith("\\x0D")

        self.expect_host(line_complete, what)
        return text[:-len("\\x0D")]

    def host_line_ready(self):
        """Takes what the demo host has reported by now, without waiting; whether a line is
        there to look at."""
        fd = self._host.stdout.fileno()
        while select.select([fd], [], [], 0)[0]:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise RoadFailure("the demo host ended")
            self._host_buffer += chunk
        while b"\n" in self._host_buffer:
            line, self._host_buffer = self._host_buffer.split(b"\n", 1)
            self._host_lines.append(line.decode(errors="replace"))
            self._host_log.append(self._host_lines[-1])
        return bool(self._host_lines)

    def expect_screen(self, name):
        """Waits for the demo host to send the named screen; the keys it decoded on the way
        are returned as one text, the scan codes it read are left in self.codes."""
        typed = []
        self.codes = []  # the scan codes behind it, as the host received them

        def screen_or_typed(line):
            if line.startswith("typed "):
                typed.append(line[len('typed "'):line.rindex('"')])
                self.codes += [int(code, 16) for code in line[line.rindex('" from') + 6:].split()]
                return False
            if line.startswith("screen "):
                if line != "screen " + name:
                    raise RoadFailure(f"the demo host sent screen {line[7:]!r}, not {name!r}; "
                                      f"it read {''.join(typed)!r}")
                return True
            return False

        self.expect_host(screen_or_typed, f"screen {name!r}")
        return "".join(typed)

    def screen_text(self):
        """The program's screen as text, through its own screen capture (File > Capture File)."""
        self._captures += 1
        # A short path to type; the capture is kept in the road's folder afterwards.
        path = os.path.join(self._runtime, f"c{self._captures}.txt")
        self.key("alt+f", "f")
        self.choose_file("^Capture File$", path)
        self._wait(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the capture file")
        self.xdotool("windowfocus", "--sync", self.window)
        kept = shutil.move(path, os.path.join(self.folder, f"capture-{self._captures}.txt"))
        with open(kept, encoding="utf-8") as capture:
            return capture.read()

    def expect_on_screen(self, text):
        """Captures the screen until it shows text (the program may still be drawing)."""
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            screen = self.screen_text()
            if text in screen:
                return screen
            if time.monotonic() > deadline:
                raise RoadFailure(f"the screen never showed {text!r}; it shows:\n{screen}")

    # --- helpers ------------------------------------------------------------------------

    def _run(self, argv, check=True, timeout=STEP_TIMEOUT, again=_display_moment, timed_out=None):
        """Runs a tool to its end and gives its output; a failure that `again` finds passing is
        tried again until the time is up."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                result = subprocess.run(argv, env=self.env, capture_output=True, text=True,
                                        timeout=max(deadline - time.monotonic(), 0.1))
            except subprocess.TimeoutExpired:
                why = timed_out() if timed_out else f"{' '.join(argv)} did not finish within {timeout:g} s"
                raise RoadFailure(why) from None
            if result.returncode == 0 or not again(result.stderr) or time.monotonic() > deadline:
                break
        if check and result.returncode != 0:
            raise RoadFailure(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def _read_until(self, fd, done, what):
        text, deadline = "", time.monotonic() + STEP_TIMEOUT
        while not done(text):
            text += self._read_some(fd, deadline, what).decode()
        return text

    def _read_host_line(self, deadline, what):
        while b"\n" not in self._host_buffer:
            self._host_buffer += self._read_some(self._host.stdout.fileno(), deadline, what)
        line, self._host_buffer = self._host_buffer.split(b"\n", 1)
        self._host_lines.append(line.decode(errors="replace"))
        self._host_log.append(self._host_lines[-1])

    @staticmethod
    def _read_some(fd, deadline, what):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise RoadFailure(f"timed out waiting for {what}")
        chunk = os.read(fd, 4096)
        if not chunk:
            raise RoadFailure(f"the process ended while waiting for {what}")
        return chunk

    def _wait(self, done, what, within=STEP_TIMEOUT):
        # For what no process reports (a file written, the clipboard taken): look again shortly.
        deadline = time.monotonic() + within
        while not done():
            if time.monotonic() > deadline:
                raise RoadFailure(f"timed out waiting for {what}")
            time.sleep(0.05)


# The window of a session on COM1, named by its line (port, device and settings).
SERIAL_WINDOW = "^COM1 .* 9600 8N1 - ORVEX Work Station"


class SerialRoad(Road):
    """The program on a COM port: `orvexws COM1`, with COM1 mapped to one end of a socat pty pair
    and the demo host's serial program on the other end. The host's files folder and welcome
    file are self.host_files and self.host_welcome_file."""

    def _start_demo_host(self):
        ours, host = os.path.join(self.folder, "com1"), os.path.join(self.folder, "host")
        # Under timeout, so a road that dies leaves no pty pair behind.
        self._spawn(["timeout", "300", "socat", f"PTY,raw,echo=0,link={ours}", f"PTY,raw,echo=0,link={host}"])
        self._wait(lambda: os.path.exists(ours) and os.path.exists(host), "socat's pty pair")
        self.com_device = ours
        write_user_setting(self.env["XDG_CONFIG_HOME"], "COM1 Info", "Device", ours)
        self._host = self._spawn([os.path.join(self.bin, "orvexws_serial_host"), "--report", host, "300"],
                                 stdout=subprocess.PIPE)
        started = self.expect_host(lambda line: line.startswith("demo host: SERIALHOST"), "the serial host to start")
        self.host_files = started.split(", files ")[1].split(", welcome file ")[0]
        self.host_welcome_file = started.split(", welcome file ")[1]

    # With a profile file of its own (a COM1 profile) instead of "COM1" on the command line.
    line_profile = False

    def _start_program(self):
        if self.settings:
            self._write_settings()
        self.line_host = "COM1"
        if self.line_profile:
            # A start again (after a kill) finds the profile as the program left it.
            self.line_host = os.path.join(self.folder, "COM1.QPF")
            if not os.path.exists(self.line_host):
                with open(self.line_host, "w") as f:
                    f.write("[Host]\r\nCOM=1\r\n")
        self._spawn([os.path.join(self.bin, "orvexws"), self.line_host])
        # The first serial session of a run asks whether the line may be used.
        question = self.wait_window("^orvexws$")
        self.xdotool("windowfocus", "--sync", question)
        self.key("Return")
        # The start-up connection asks the host for its session; the window names the line.
        self.expect_host(lambda line: line == "request START", "the host to be asked for its session")
        self.window = self.wait_window(SERIAL_WINDOW)
        self.focus()


DESIGNER = "^Form Designer - "


def welcome_cells(r):
    """Logs in to the demo host and finds its welcome line on the screen: the screen's lines,
    the line's row, the columns of its first and last letters, and a function that gives the
    window's pixel (as xdotool takes it) at the middle of a cell."""
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("demo")
    r.expect_screen("welcome")
    lines = r.expect_on_screen("Welcome to").split("\n")
    row = next(i for i, line in enumerate(lines) if "Welcome to" in line)
    first = lines[row].index("Welcome")
    last = len(lines[row].rstrip()) - 1
    cell_w, cell_h, left, top = r.view_cells()

    def at(col, line):
        return str(int(left + (col + 0.5) * cell_w)), str(int(top + (line + 0.5) * cell_h))

    return lines, row, first, last, at


def demo_login(r):
    """The demo host's session: the user logs in as DEMO and the host shows its welcome."""
    r.type_line("DEMO")
    r.expect_screen("password")
    r.type_line("demo")
    r.expect_screen("welcome")


def open_designer(r):
    """Session > Form Designer right after the login; the designer's window. The command needs
    the host's report of the account logged in to, which the host sends just before its welcome
    screen: the road waits for the program to show that screen, not only for the host to have
    sent it, as a loaded machine may take the keys before it has read the host's bytes."""
    r.expect_on_screen("Welcome to")
    r.key("alt+s", "g")
    return r.wait_window(DESIGNER + "Untitled$")


def open_designer_script(r, size=None):
    """Session > Form Designer, then the designer's golden resource script (a copy in the road's
    folder) opened through the file dialog by typing its path; size places the designer at the
    screen's corner first. The designer's window, focused, its resource view on the file."""
    script = os.path.join(r.folder, "forms.rc")
    shutil.copyfile(os.path.join(os.path.dirname(__file__), "..", "designer", "golden", "forms.rc"), script)
    designer = open_designer(r)
    if size:
        r.xdotool("windowmove", "--sync", designer, "0", "0")
        r.xdotool("windowsize", "--sync", designer, *size)
    r.xdotool("windowfocus", "--sync", designer)
    r.screenshot("designer")
    r.key("ctrl+o")
    r.choose_file("^Open Resource File$", script)
    r.wait_window(DESIGNER + "forms.rc$")
    r.xdotool("windowfocus", "--sync", designer)
    return designer


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def received_file(r, host_file):
    """Where a file the host sent lands: the program's transfer folder, under its own name."""
    return os.path.join(r.env["XDG_DATA_HOME"], "orvexws", "Transfer", os.path.basename(host_file))


def receive_host_batch(r, command, sender, files, question_shot="question", think=0):
    """The host's command runs its sender on the session's line with these files (the host's
    paths): the work station asks before it takes each one, the user answers Receive each time
    (after thinking `think` seconds about it), the sender ends well and every file lands whole
    in the transfer folder."""
    r.type_line(command)
    r.expect_screen(command)
    title = "^Receive a file from the host$"
    asked = set()

    def new_questions():
        shown = r._run(["xdotool", "search", "--onlyvisible", "--name", title], check=False).split()
        return [window for window in shown if window not in asked]

    for number in range(1, len(files) + 1):
        r._wait(new_questions, f"the question for file {number} of {len(files)}")
        question = new_questions()[0]
        asked.add(question)
        if number == 1:
            r.screenshot(question_shot)
        time.sleep(think)
        r.xdotool("windowfocus", "--sync", question)
        time.sleep(QUESTION_HOLD)  # keys typed ahead never answer it
        r.key("alt+r")  # Receive (Enter would skip: a stray Enter never takes a file)
    ended = r.expect_host(lambda line: line.startswith(sender + " ended"), sender + " to end")
    assert ended == sender + " ended 0", ended
    for host_file in files:
        received = received_file(r, host_file)
        r._wait(lambda: os.path.exists(received) and sha256(received) == sha256(host_file),
                f"{os.path.basename(host_file)} to land whole")
    r.screenshot("received")


def receive_host_sz(r):
    """The host runs sz on the session's line with its welcome file, which lands whole."""
    receive_host_batch(r, "sz", "sz", [r.host_welcome_file])


def open_line_selection(r, receive):
    """Session > File Transfer on a line whose host has no file service: the selection dialog of
    the direction, focused."""
    r.key("alt+s", "f")
    question = r.wait_window("^File Transfer$")
    r.xdotool("windowfocus", "--sync", question)
    r.key("alt+r" if receive else "alt+s")
    selection = r.wait_window("^Receive files from the host$" if receive else "^Send files to the host$")
    r.xdotool("windowfocus", "--sync", selection)
    return selection


def serial_login(r):
    """The demo host's session over a serial line: the host greets the session it was asked to
    start and the user logs in (the password arrives as PC scan codes)."""
    r.expect_screen("banner")
    r.expect_on_screen("login:")
    r.type_line("DEMO")
    assert r.expect_screen("password") == "DEMO\\x0D"
    r.type_line("demo")
    r.expect_screen("welcome")


def serial_disconnect(r):
    """Session > Disconnect on a serial line, a question whether to leave the host's shell
    running answered Yes; the host reports the STOP that ends its session."""
    stops_before = r._host_lines.count("request STOP")
    r.key("alt+s", "d")

    def stopped():
        for question in r._run(["xdotool", "search", "--onlyvisible", "--name", "^orvexws$"], check=False).split():
            r.xdotool("windowfocus", "--sync", question)
            r.key("alt+y")
        r.host_line_ready()
        return r._host_lines.count("request STOP") > stops_before

    r._wait(stopped, "the host session to be stopped")


def serial_login_and_help(r):
    """The demo host's session over a serial line: the user logs in (the password arrives as PC
    scan codes) and asks for help."""
    serial_login(r)
    r.type_line("help")
    r.expect_screen("help")
    r.expect_on_screen("logout    ends the session and logs in again")
    r.screenshot("help")


def main(road, with_profile=True, program_args=(), printers=False, settings=None, host_args=(),
         road_class=Road, window_manager=False):
    """Runs road(Road) as a script: exit code 0 when it passes, 1 with the reason when not.
    program_args go to orvexws after the profile; printers starts the private cupsd first
    (Road.print_queue, Road.print_output: the file its queue writes each job to); settings are
    the program's own values ("Frame Info" by key, another section by (section, key)); host_args go to the demo host before the profile;
    road_class may start other peers; window_manager runs the display under openbox."""
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    try:
        with road_class(name, with_profile=with_profile, program_args=program_args,
                        printers=printers, settings=settings, host_args=host_args,
                        window_manager=window_manager) as r:
            road(r)
    except RoadFailure:
        sys.exit(1)
    print(f"road {name}: passed")


def main_of_runs(*runs):
    """Runs each of several roads (callables that open their own Road) as one script: exit code
    0 when all pass, 1 at the first failure, 77 when one is skipped."""
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    try:
        for run in runs:
            run()
    except RoadFailure:
        sys.exit(1)
    except SystemExit as ended:
        sys.exit(ended.code if ended.code == SKIP else 1)
    print(f"road {name}: passed")
