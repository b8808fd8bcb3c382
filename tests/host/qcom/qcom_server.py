#!/usr/bin/env python3
"""A QCOM server for tests, written from the block protocol's description.

It speaks on standard input and output (a socat pty's EXEC, or the fake modem after CONNECT),
or on a tty given with --tty. Blocks are STX, a 16-bit length (low byte first), the data (type
1, then the payload) and an XOR check of everything before it; ACK 0x06, NAK 0x15 and SYN 0x16
answer a block. The server offers its identification (08 07 text"text"text"version"rest),
takes the client's, and answers the requests 39 (code 40 and the permission word), 1 (the
terminal) and 6 (ending). After the terminal's carriage-return block the line is the terminal
stream: with --relay it goes both ways between the line and the tty named there (a host
program's end of a pty pair), else it is echoed; either way the command lead 0xFF brings the
server back for the client's next request.

Every step is reported to --report as one line, for the test to read:
  READY              the line is open and the identification goes out
  IDEN <hex of the client's identification payload>
  REQ <hex of a request payload>
  CR                 the carriage-return block came: the terminal stream starts
  LEAD               the command lead 0xFF ended the terminal stream
  NAKED <n>          a block of the client that failed its check or was cut short
  LONG ACKED / LONG NAKED  how the client answered an answer sent too long (--long-answer)
  GONE               the line closed
Scripts change what the server does (each count is of the first N occasions):
  --query-code C     answer the permission query with code C instead of 40
  --terminal-code C  answer the terminal request with code C instead of 10
  --nak N            answer the first N good blocks of the client with NAK
  --syn N            before ACK of the first request send N SYNs, --syn-gap seconds apart
  --bad-check N      send the first N blocks with a wrong check byte
  --wrong-type N     send the first N identifications as blocks of type 2
  --code12 N         answer the first N requests with code 12 (and offer the identification)
  --no-version       identify without a version
  --silent-after-iden  take the identification, then neither read nor answer anything
  --hang-up-after K  close the line after the K-th request
  --long-answer N    send the first N answers padded to 210 payload bytes (ten more than a
                     client keeps); a NAK brings the answer again at its own length
"""
import argparse
import os
import select
import sys
import termios
import time
import tty

STX, ACK, NAK, SYN = 0x02, 0x06, 0x15, 0x16


def check_of(data):
    c = STX ^ (len(data) & 0xFF) ^ (len(data) >> 8)
    for b in data:
        c ^= b
    return c


def block(data, bad_check=False):
    c = check_of(data) ^ (0x5A if bad_check else 0)
    return bytes([STX, len(data) & 0xFF, len(data) >> 8]) + bytes(data) + bytes([c])


class Line:
    def __init__(self, rfd, wfd):
        self.rfd, self.wfd = rfd, wfd
        self.pending = bytearray()
        self.closed = False

    def byte(self, timeout):
        if self.pending:
            return self.pending.pop(0)
        if self.closed:
            return None
        r, _, _ = select.select([self.rfd], [], [], timeout)
        if not r:
            return None
        try:
            got = os.read(self.rfd, 4096)
        except OSError:
            got = b""
        if not got:
            self.closed = True
            return None
        self.pending += got
        return self.pending.pop(0)

    def write(self, data):
        try:
            os.write(self.wfd, bytes(data))
        except OSError:
            self.closed = True


class Server:
    RESEND = 1.5     # seconds without ACK before a block goes again
    REOFFER = 2.0    # a client that stays quiet after the identification gets it offered again
    LONG_PAYLOAD = 210

    def __init__(self, args, line, report):
        self.a, self.line, self.report = args, line, report
        self.pending = None      # (bytes, kind) waiting for ACK
        self.sent_at = 0.0
        self.tries = 0
        self.iden_acked = False
        self.client_idened = False
        self.requests = 0
        self.quiet_since = None
        self.naks_left = args.nak
        self.bad_left = args.bad_check
        self.wrong_left = args.wrong_type
        self.code12_left = args.code12
        self.long_left = args.long_answer
        self.long_out = False
        self.syn_done = False

    def say(self, text):
        self.report.write(text + "\n")
        self.report.flush()

    def send_block(self, payload, kind, block_type=1):
        data = bytes([block_type]) + bytes(payload)
        bad = self.bad_left > 0
        if bad:
            self.bad_left -= 1
        self.pending = (data, kind, block_type)
        wire = data
        if kind == "answer" and self.long_left > 0:
            self.long_left -= 1
            self.long_out = True
            wire = data + bytes(1 + self.LONG_PAYLOAD - len(data))
        self.line.write(block(wire, bad))
        self.sent_at = time.monotonic()
        self.tries += 1

    def resend(self):
        data, kind, block_type = self.pending
        if kind == "iden":
            block_type = 1
            if self.wrong_left > 0:
                self.wrong_left -= 1
                block_type = 2
            data = bytes([block_type]) + data[1:]
        bad = self.bad_left > 0
        if bad:
            self.bad_left -= 1
        self.pending = (data, kind, data[0])
        self.line.write(block(data, bad))
        self.sent_at = time.monotonic()

    def offer_iden(self):
        text = b"QCOM TEST SERVER\"ORVEX HOST LINE 1\"ORVEX\""
        if not self.a.no_version:
            text += self.a.version.encode() + b"\"rest \"of\" it"
        block_type = 1
        if self.wrong_left > 0:
            self.wrong_left -= 1
            block_type = 2
        self.iden_acked = False
        self.tries = 0
        self.send_block(bytes([0x08, 0x07]) + text, "iden", block_type)

    def read_block(self):
        lo, hi = self.line.byte(1.0), self.line.byte(1.0)
        if lo is None or hi is None:
            return None
        n = lo | hi << 8
        data = bytearray()
        for _ in range(n):
            b = self.line.byte(1.0)
            if b is None:
                return None
            data.append(b)
        c = self.line.byte(1.0)
        if n == 0 or c != check_of(data):
            return None
        return bytes(data)

    def answer(self, payload):
        self.tries = 0
        self.send_block(payload, "answer")

    def take(self, data):
        if self.naks_left > 0:
            self.naks_left -= 1
            self.say("NAK-SCRIPT")
            self.line.write([NAK])
            return
        payload = data[1:]
        is_request = data[0] == 1 and payload and payload[0] in (39, 1, 6)
        if is_request and self.a.syn and not self.syn_done:
            self.syn_done = True
            for _ in range(self.a.syn):
                self.line.write([SYN])
                time.sleep(self.a.syn_gap)
        self.line.write([ACK])
        if data[0] != 1 or not payload:
            return
        if payload[0] == 0x08:
            self.say("IDEN " + payload.hex())
            self.client_idened = True
            self.quiet_since = time.monotonic()
            return
        if payload == b"\x0d":
            self.say("CR")
            self.terminal()
            return
        self.say("REQ " + payload.hex())
        self.quiet_since = None
        self.requests += 1
        self.pending = None  # a new request drops an answer that was not taken
        if self.a.hang_up_after and self.requests >= self.a.hang_up_after:
            self.say("HANGUP")
            sys.exit(0)
        if self.code12_left > 0:
            self.code12_left -= 1
            self.answer([12])
            self.reoffer_after_answer = True
            return
        code = payload[0]
        if code == 39:
            if self.a.query_code == 40:
                self.answer([40, self.a.permissions & 0xFF, self.a.permissions >> 8])
            else:
                self.answer([self.a.query_code])
        elif code == 1:
            self.answer([self.a.terminal_code])
        elif code == 6:
            self.answer([10])

    def terminal(self):
        relay = os.open(self.a.relay, os.O_RDWR | os.O_NOCTTY) if self.a.relay else None
        if relay is not None and os.isatty(relay):
            tty.setraw(relay, termios.TCSANOW)
        try:
            while True:
                if self.line.pending:
                    b = self.line.pending.pop(0)
                else:
                    watched = [self.line.rfd] + ([relay] if relay is not None else [])
                    ready, _, _ = select.select(watched, [], [], 1.0)
                    if relay is not None and relay in ready:
                        try:
                            self.line.write(os.read(relay, 4096))
                        except OSError:
                            self.say("RELAY GONE")
                            return
                    if self.line.rfd not in ready:
                        continue
                    b = self.line.byte(0)
                    if b is None:
                        return
                if b == 0xFF:
                    self.say("LEAD")
                    return
                if relay is not None:
                    os.write(relay, bytes([b]))
                else:
                    self.line.write([b])
        finally:
            if relay is not None:
                os.close(relay)

    reoffer_after_answer = False

    def run(self):
        self.say("READY")
        self.offer_iden()
        while True:
            if self.line.closed:
                self.say("GONE")
                return
            b = self.line.byte(0.05)
            now = time.monotonic()
            if self.pending and now - self.sent_at > self.RESEND:
                if self.tries < 20:
                    self.tries += 1
                    self.resend()
                else:
                    self.pending = None
            if (self.iden_acked and self.client_idened and self.quiet_since is not None
                    and not self.pending and now - self.quiet_since > self.a.reoffer):
                self.quiet_since = None
                self.offer_iden()
            if b is None:
                continue
            if b in (ACK, NAK) and self.long_out:
                self.long_out = False
                self.say("LONG ACKED" if b == ACK else "LONG NAKED")
            if b == ACK and self.pending:
                kind = self.pending[1]
                self.pending = None
                if kind == "iden":
                    self.iden_acked = True
                    self.quiet_since = time.monotonic()
                    if self.a.silent_after_iden and self.client_idened:
                        self.silence()
                elif self.reoffer_after_answer:
                    self.reoffer_after_answer = False
                    self.offer_iden()
            elif b == NAK and self.pending:
                self.resend()
            elif b == STX:
                data = self.read_block()
                if data is None:
                    self.say("NAKED")
                    self.line.write([NAK])
                    continue
                self.take(data)
                if self.a.silent_after_iden and self.iden_acked and self.client_idened:
                    self.silence()

    def silence(self):
        self.say("SILENT")
        while self.line.byte(1.0) is not None or not self.line.closed:
            pass
        self.say("GONE")
        sys.exit(0)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--tty")
    p.add_argument("--report", default="/dev/null")
    p.add_argument("--version", default="210")
    p.add_argument("--permissions", type=lambda s: int(s, 0), default=0x3F)
    p.add_argument("--terminal-code", type=int, default=10)
    p.add_argument("--query-code", type=int, default=40)
    p.add_argument("--nak", type=int, default=0)
    p.add_argument("--syn", type=int, default=0)
    p.add_argument("--syn-gap", type=float, default=1.5)
    p.add_argument("--bad-check", type=int, default=0)
    p.add_argument("--wrong-type", type=int, default=0)
    p.add_argument("--code12", type=int, default=0)
    p.add_argument("--no-version", action="store_true")
    p.add_argument("--silent-after-iden", action="store_true")
    p.add_argument("--hang-up-after", type=int, default=0)
    p.add_argument("--long-answer", type=int, default=0)
    p.add_argument("--reoffer", type=float, default=Server.REOFFER)
    p.add_argument("--relay")
    a = p.parse_args()
    if a.tty:
        fd = os.open(a.tty, os.O_RDWR | os.O_NOCTTY)
        rfd = wfd = fd
    else:
        rfd, wfd = sys.stdin.fileno(), sys.stdout.fileno()
    for fd in {rfd, wfd}:
        if os.isatty(fd):
            tty.setraw(fd, termios.TCSANOW)
    report = open(a.report, "a", buffering=1)
    Server(a, Line(rfd, wfd), report).run()


if __name__ == "__main__":
    main()
