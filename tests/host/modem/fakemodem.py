#!/usr/bin/env python3
"""A data modem as ITU-T V.250 describes it, on a pty that socat makes for the program under test.

    fakemodem.py --link PATH [--rate 33600] [--number NUMBER=BEHAVIOUR ...] [--default BEHAVIOUR]
                 [--log FILE] [--bridge PROGRAM [ARG ...]]

The modem starts `socat PTY,link=PATH FD:n` and speaks on the other end of that socket; it prints
"ready PATH" once the pty exists and runs until the line is closed, the carrier is lost after a
connection, or 120 seconds pass.

Commands: "AT" or "at" lines ended by S3 (CR), edited by S5 (BS), "A/" repeats the last line.
Z, &F, E, V, Q, X, L, M, H, O, A, I, Sn=v, Sn?, &C, &D, and D with T, P, W, ',', '!', '@' and
';'. Results as V and Q select: OK, CONNECT (with the rate from X1 on), RING, NO CARRIER,
ERROR, NO DIALTONE (from X2 on), BUSY (from X3 on), NO ANSWER; below those levels they read
NO CARRIER. A character from the terminal during call set-up ends the attempt.

Behaviours of a dialled number (digits only, other characters of the dial string left out):
    answer        CONNECT after a ring
    busy          BUSY
    busy:N        BUSY for the first N dials, then answer
    noanswer      NO ANSWER once S7 has passed (the called end never picks up)
    nocarrier     NO CARRIER once S7 has passed
    nodialtone    NO DIALTONE
    silent        no result at all: a modem that hangs in call set-up
    drop:N        answer, then the remote end hangs up after N seconds

With --log every command line executed is written to FILE, one a line, and "+++" when the
escape is taken, so a test sees what reached the modem.

Online, bytes go to the remote end: the bridged program's input and output, else an echo.
"+++" with S12 of silence on both sides returns to the online command state ("OK"); "O"
goes back online, "H" hangs up. When the carrier is lost (a drop, or the bridged program
ending) the modem says NO CARRIER and closes the line, as a tty that follows the carrier would.
"""
import argparse
import os
import select
import shlex
import signal
import socket
import subprocess
import sys
import time

CODES = {"OK": 0, "CONNECT": 1, "RING": 2, "NO CARRIER": 3, "ERROR": 4, "NO DIALTONE": 6,
         "BUSY": 7, "NO ANSWER": 8}
DIAL_DIGITS = set("0123456789*#ABCDabcd+")
DIAL_MODIFIERS = set(",TPWtpw!@;")


def defaults():
    # S2 escape char, S3 CR, S4 LF, S5 BS, S6 blind-dial pause, S7 carrier wait, S8 comma
    # pause, S10 carrier-loss delay, S12 escape guard time in fiftieths of a second.
    return {"E": 1, "V": 1, "Q": 0, "X": 4, "L": 1, "M": 1, "&C": 1, "&D": 2,
            "S": {0: 0, 2: 43, 3: 13, 4: 10, 5: 8, 6: 2, 7: 50, 8: 2, 10: 14, 12: 50}}


class Modem:
    def __init__(self, sock, args):
        self.sock = sock
        self.args = args
        self.reg = defaults()
        self.behaviour = dict(args.number)
        self.dials = {}
        self.line = b""
        self.last_line = b""
        self.state = "command"      # command, dialing, online, online-command
        self.call = None            # set while a call is up (online or online-command)
        self.dial_deadline = None
        self.dial_result = None     # (time, result, then) while dialing
        self.drop_at = None
        self.last_rx = time.monotonic()
        self.plus_count = 0
        self.plus_since = None
        self.bridge = None

    def log(self, text):
        if self.args.log:
            with open(self.args.log, "a") as f:
                f.write(text + "\n")

    # -- output -------------------------------------------------------------------------
    def send(self, data):
        if data:
            self.sock.sendall(data)

    def result(self, text):
        if self.reg["Q"]:
            return
        s3, s4 = bytes([self.reg["S"][3]]), bytes([self.reg["S"][4]])
        if self.reg["V"]:
            self.send(s3 + s4 + text.encode() + s3 + s4)
        else:
            code = CODES.get(text, CODES["CONNECT"] if text.startswith("CONNECT") else CODES["ERROR"])
            self.send(str(code).encode() + s3)

    def progress(self, text):
        """A call-progress result as X selects it."""
        x = self.reg["X"]
        if text == "NO DIALTONE" and x < 2 or text == "BUSY" and x < 3:
            text = "NO CARRIER"
        self.result(text)

    # -- command state ------------------------------------------------------------------
    def command_byte(self, b):
        s = self.reg["S"]
        if self.reg["E"]:
            self.send(bytes([b]))
        if b == s[5]:
            self.line = self.line[:-1]
            return
        if b == s[3]:
            line, self.line = self.line, b""
            self.execute_line(line)
            return
        if b == s[4] and not self.line:
            return
        self.line += bytes([b])
        if self.line.upper() == b"A/":
            self.line = b""
            self.execute_line(self.last_line)

    def execute_line(self, line):
        text = line.decode("latin-1").strip()
        if not text:
            return
        if text[:2].upper() != "AT":
            return  # not a command line: ignored
        self.last_line = line
        self.log(text)
        body = text[2:]
        i = 0
        while i < len(body):
            c = body[i].upper()
            i += 1
            if c == " ":
                continue
            if c == "D":
                self.dial(body[i:])
                return
            if c == "&":
                if i >= len(body):
                    return self.result("ERROR")
                c = "&" + body[i].upper()
                i += 1
            if c == "S":
                j = i
                while j < len(body) and body[j].isdigit():
                    j += 1
                if j == i:
                    return self.result("ERROR")
                n = int(body[i:j])
                if j < len(body) and body[j] == "?":
                    self.info("%03d" % self.reg["S"].get(n, 0))
                    i = j + 1
                    continue
                if j < len(body) and body[j] == "=":
                    k = j + 1
                    while k < len(body) and body[k].isdigit():
                        k += 1
                    value = int(body[j + 1:k] or 0)
                    if value > 255:
                        return self.result("ERROR")
                    self.reg["S"][n] = value
                    i = k
                    continue
                return self.result("ERROR")
            j = i
            while j < len(body) and body[j].isdigit():
                j += 1
            value = int(body[i:j]) if j > i else 0
            i = j
            if not self.basic(c, value):
                return self.result("ERROR")
            if self.state in ("online", "dialing"):
                return  # O went back online: the rest of the line is not looked at
        self.result("OK")

    def info(self, text):
        s3, s4 = bytes([self.reg["S"][3]]), bytes([self.reg["S"][4]])
        self.send((s3 + s4 if self.reg["V"] else b"") + text.encode() + s3 + s4)

    def basic(self, c, value):
        limits = {"E": 1, "V": 1, "Q": 1, "X": 4, "L": 3, "M": 3, "&C": 1, "&D": 2}
        if c in limits:
            if value > limits[c]:
                return False
            self.reg[c] = value
            return True
        if c in ("Z", "&F"):
            if value:
                return False
            self.hang_up_quietly()
            self.reg = defaults()
            return True
        if c == "H":
            if value:
                return False
            self.hang_up_quietly()
            return True
        if c == "O":
            if not self.call or value > 1:
                return False
            self.state = "online"
            self.result(self.connect_text())
            return True
        if c == "I":
            self.info("fakemodem V.250")
            return True
        if c == "A":
            return False  # no incoming call to answer
        return False

    # -- dialing ------------------------------------------------------------------------
    def dial(self, dial_string):
        if self.call:
            return self.result("ERROR")
        digits, stay = "", False
        for ch in dial_string:
            if ch in DIAL_DIGITS:
                digits += ch.upper()
            elif ch == ";":
                stay = True
                break
            elif ch in DIAL_MODIFIERS:
                pass
        if stay:
            # Dial and stay in command state: the digits go out, OK, no connection.
            return self.result("OK")
        if not digits:
            return self.result("ERROR")
        count = self.dials.get(digits, 0) + 1
        self.dials[digits] = count
        what = self.behaviour.get(digits, self.args.default)
        now = time.monotonic()
        s7 = self.reg["S"][7]
        pauses = dial_string.count(",") * self.reg["S"][8]
        self.state = "dialing"
        kind, _, n = what.partition(":")
        if kind == "busy" and n and count > int(n):
            kind = "answer"
        ring = now + 0.3 + pauses
        if kind == "answer":
            self.dial_result = (ring, "CONNECT", None)
        elif kind == "drop":
            self.dial_result = (ring, "CONNECT", float(n or 1))
        elif kind == "busy":
            self.dial_result = (ring, "BUSY", None)
        elif kind == "nodialtone":
            self.dial_result = (now + 0.2, "NO DIALTONE", None)
        elif kind == "noanswer":
            self.dial_result = (now + s7 + pauses, "NO ANSWER", None)
        elif kind == "nocarrier":
            self.dial_result = (now + s7 + pauses, "NO CARRIER", None)
        elif kind == "silent":
            self.dial_result = None
        else:
            self.state = "command"
            return self.result("ERROR")

    def connect_text(self):
        return "CONNECT %d" % self.args.rate if self.reg["X"] >= 1 else "CONNECT"

    def dial_tick(self, now):
        if not self.dial_result or now < self.dial_result[0]:
            return
        _, text, drop = self.dial_result
        self.dial_result = None
        if text == "CONNECT":
            self.call = True
            self.state = "online"
            self.drop_at = now + drop if drop is not None else None
            self.last_rx = now
            self.result(self.connect_text())
            if self.args.bridge:
                self.bridge = subprocess.Popen(self.args.bridge, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                               bufsize=0)
        else:
            self.state = "command"
            self.progress(text)

    # -- online -------------------------------------------------------------------------
    def online_bytes(self, data, now):
        guard = self.reg["S"][12] / 50.0
        plus = self.reg["S"][2]
        for b in data:
            if b == plus and (self.plus_count > 0 or now - self.last_rx >= guard) and self.plus_count < 3:
                if self.plus_count == 0:
                    self.plus_since = now
                self.plus_count += 1
            else:
                # Not an escape after all: the held characters go to the remote end as well.
                held, self.plus_count = bytes([plus]) * self.plus_count, 0
                self.to_remote(held + bytes([b]))
            self.last_rx = now
        if self.plus_count and self.plus_count < 3 and now - self.plus_since > guard:
            self.to_remote(bytes([plus]) * self.plus_count)
            self.plus_count = 0

    def online_tick(self, now):
        guard = self.reg["S"][12] / 50.0
        if self.plus_count == 3 and now - self.last_rx >= guard:
            self.plus_count = 0
            self.state = "online-command"
            self.log("+++")
            self.result("OK")
        if self.drop_at is not None and now >= self.drop_at:
            self.carrier_lost()

    def to_remote(self, data):
        if not data:
            return
        if self.bridge:
            try:
                self.bridge.stdin.write(data)
            except OSError:
                self.carrier_lost()
        else:
            self.send(data)

    def hang_up_quietly(self):
        self.end_bridge()
        self.call = None
        self.drop_at = None
        self.dial_result = None
        self.state = "command"

    def end_bridge(self):
        if self.bridge:
            try:
                self.bridge.stdin.close()
            except OSError:
                pass
            self.bridge.terminate()
            self.bridge.wait(timeout=5)
            self.bridge = None

    def carrier_lost(self):
        self.end_bridge()
        self.call = None
        self.state = "command"
        self.result("NO CARRIER")
        raise SystemExit(0)

    # -- loop ---------------------------------------------------------------------------
    def run(self):
        end = time.monotonic() + 120
        while time.monotonic() < end:
            fds = [self.sock]
            if self.bridge:
                fds.append(self.bridge.stdout)
            ready, _, _ = select.select(fds, [], [], 0.05)
            now = time.monotonic()
            if self.sock in ready:
                data = self.sock.recv(4096)
                if not data:
                    return
                if self.state == "dialing":
                    # Any character aborts the call attempt.
                    self.dial_result = None
                    self.state = "command"
                    self.result("NO CARRIER")
                    self.last_rx = now
                elif self.state == "online":
                    self.online_bytes(data, now)
                else:
                    for b in data:
                        self.command_byte(b)
                        if self.state == "online":
                            break
                    self.last_rx = now
            if self.bridge and self.bridge.stdout in ready:
                out = os.read(self.bridge.stdout.fileno(), 4096)
                if not out:
                    self.carrier_lost()
                elif self.state == "online":
                    self.send(out)
            if self.state == "dialing":
                self.dial_tick(now)
            elif self.state == "online":
                self.online_tick(now)
            elif self.state == "online-command" and self.drop_at is not None and now >= self.drop_at:
                self.carrier_lost()


def number_rule(text):
    number, _, behaviour = text.partition("=")
    return ("".join(c for c in number.upper() if c in DIAL_DIGITS), behaviour or "answer")


def main():
    p = argparse.ArgumentParser(description="V.250 data modem on a socat pty")
    p.add_argument("--link", required=True)
    p.add_argument("--rate", type=int, default=33600)
    p.add_argument("--number", type=number_rule, action="append", default=[])
    p.add_argument("--default", default="answer")
    p.add_argument("--log")
    p.add_argument("--bridge", nargs=argparse.REMAINDER)
    args = p.parse_args()
    if args.bridge is not None and len(args.bridge) == 1:
        args.bridge = shlex.split(args.bridge[0])
    ours, theirs = socket.socketpair()
    socat = subprocess.Popen(["socat", "PTY,raw,echo=0,link=" + args.link, "FD:%d" % theirs.fileno()], pass_fds=[theirs.fileno()],
                             stdin=subprocess.DEVNULL)
    theirs.close()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        deadline = time.monotonic() + 5
        while not os.path.exists(args.link):
            if time.monotonic() > deadline or socat.poll() is not None:
                sys.exit("socat made no pty")
            time.sleep(0.01)
        print("ready", args.link, flush=True)
        try:
            Modem(ours, args).run()
        except (BrokenPipeError, ConnectionResetError):
            pass
    finally:
        ours.close()
        try:
            socat.wait(timeout=2)
        except subprocess.TimeoutExpired:
            socat.terminate()
            socat.wait()


if __name__ == "__main__":
    main()
