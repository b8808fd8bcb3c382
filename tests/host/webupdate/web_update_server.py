#!/usr/bin/env python3
"""HTTPS server of the web-update tests: plays the maker's update server and report script.

Serves the files of a folder over HTTPS on 127.0.0.1 (a random port, written to --port-file
once it listens) with the given certificate, and stops by itself after --lifetime seconds.

  GET /<path>          the file, or 404 when missing
  GET /short/<path>    the file's first half, announced with the whole length
  GET /slow/<path>     the file in 1 KiB pieces, 0.2 s apart (for Cancel)
  GET /redirect/<path> 302 to http://127.0.0.1:<port>/<path> (a plain-HTTP address)
  GET /norange/<path>  the whole file with 200, whatever Range asks
  a "Range: bytes=N-" request of a plain GET gets 206 with the rest from N, and is recorded as
  one "<path>\t<range>" line in --ranges
  POST /report         records the body as one line in --posts, answers 200 "OK"
  POST /report-fail    records nothing, answers 500
  every request is recorded as one "<method> <path>" line in --requests, when given

Written from HTTP/1.1 and the form-encoding rules, not from the work station's code.
"""
import argparse
import http.server
import os
import ssl
import threading
import time
import urllib.parse


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--posts", required=True)
    ap.add_argument("--ranges", required=True)
    ap.add_argument("--requests")
    ap.add_argument("--lifetime", type=float, default=60)
    args = ap.parse_args()
    root = os.path.realpath(args.root)
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def log_request(self, code="-", size="-"):
            if args.requests:
                with lock, open(args.requests, "a") as f:
                    f.write("%s %s\n" % (self.command, self.path))

        def _file(self, rel):
            path = os.path.realpath(os.path.join(root, rel.lstrip("/")))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                return None
            with open(path, "rb") as f:
                return f.read()

        def _send(self, status, body, length=None):
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body) if length is None else length))
            self.end_headers()
            return body

        def do_GET(self):
            mode, _, rel = self.path.lstrip("/").partition("/")
            if mode not in ("short", "slow", "redirect", "norange"):
                mode, rel = "", self.path
            if mode == "redirect":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:%d/%s" % (self.server.server_port, rel))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            data = self._file(rel)
            if data is None:
                self.wfile.write(self._send(404, b"<html>not found</html>"))
                return
            if mode == "short":
                self.wfile.write(self._send(200, data[: len(data) // 2], len(data)))
                self.close_connection = True
                return
            wanted = self.headers.get("Range")
            if wanted:
                with lock, open(args.ranges, "a") as f:
                    f.write("%s\t%s\n" % (self.path, wanted))
            if wanted and mode == "" and wanted.startswith("bytes=") and wanted.endswith("-"):
                start = int(wanted[6:-1])
                if start >= len(data):
                    self.wfile.write(self._send(416, b""))
                    return
                self.send_response(206)
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
                self.send_header("Content-Length", str(len(data) - start))
                self.end_headers()
                self.wfile.write(data[start:])
                return
            if mode == "slow":
                self._send(200, b"", len(data))
                try:
                    for i in range(0, len(data), 1024):
                        self.wfile.write(data[i:i + 1024])
                        self.wfile.flush()
                        time.sleep(0.2)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    pass
                self.close_connection = True
                return
            self.wfile.write(self._send(200, data))

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length) if 0 < length < 1 << 20 else b""
            path, _, query = self.path.partition("?")
            if path == "/report":
                with lock, open(args.posts, "ab") as f:
                    f.write(urllib.parse.unquote(query).encode() + b"\t" +
                            self.headers.get("Content-Type", "").encode() + b"\t" + body + b"\n")
                self.wfile.write(self._send(200, b"OK"))
            else:
                self.wfile.write(self._send(500, b"failed"))

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_port))
    os.rename(tmp, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
