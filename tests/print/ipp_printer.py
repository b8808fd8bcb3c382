"""A print queue as an IPP server on 127.0.0.1, written from the IPP encoding (RFC 8010) and
the printer attributes of RFC 8011, for queues the tests' cupsd cannot make: every printer it
is asked for takes only the document formats given on the command line.

    ipp_printer.py application/pdf,image/pwg-raster

prints "port N" once it listens, then one line per request ("operation 0x000b" and so on),
answers Get-Printer-Attributes and refuses every other operation; it ends when its standard
input closes."""
import http.server
import socketserver
import struct
import sys
import threading

GET_PRINTER_ATTRIBUTES = 0x000B
OPERATION, PRINTER, END = 0x01, 0x04, 0x03
INTEGER, BOOLEAN, ENUM = 0x21, 0x22, 0x23
TEXT, NAME, KEYWORD, URI, CHARSET, LANGUAGE, MIME = 0x41, 0x42, 0x44, 0x45, 0x47, 0x48, 0x49
SUCCESSFUL_OK, OPERATION_NOT_SUPPORTED = 0x0000, 0x0501

FORMATS = sys.argv[1].split(",") if len(sys.argv) > 1 else ["application/pdf"]


def attribute(tag, name, *values):
    out = b""
    for i, value in enumerate(values):
        data = value if isinstance(value, bytes) else value.encode()
        out += struct.pack(">BH", tag, 0 if i else len(name)) + (b"" if i else name.encode())
        out += struct.pack(">H", len(data)) + data
    return out


def parse_request(body):
    """The version, operation, request id and the operation attributes' texts by name."""
    version, operation, request_id = struct.unpack(">HHI", body[:8])
    at, names, name = 8, {}, None
    while at < len(body) and body[at] != END:
        tag = body[at]
        if tag < 0x10:  # a group starts
            at += 1
            continue
        name_length = struct.unpack(">H", body[at + 1:at + 3])[0]
        if name_length:
            name = body[at + 3:at + 3 + name_length].decode()
        at += 3 + name_length
        value_length = struct.unpack(">H", body[at:at + 2])[0]
        names.setdefault(name, []).append(body[at + 2:at + 2 + value_length])
        at += 2 + value_length
    return version, operation, request_id, names


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length) if length else self.read_chunked()
        version, operation, request_id, names = parse_request(body)
        print(f"operation 0x{operation:04x}", flush=True)
        answer = attribute(CHARSET, "attributes-charset", "utf-8")
        answer += attribute(LANGUAGE, "attributes-natural-language", "en")
        status = OPERATION_NOT_SUPPORTED
        if operation == GET_PRINTER_ATTRIBUTES:
            status = SUCCESSFUL_OK
            uri = names.get("printer-uri", [b"ipp://127.0.0.1/printers/pdfonly"])[0].decode()
            queue = uri.rstrip("/").rsplit("/", 1)[-1]
            host = f"ipp://127.0.0.1:{self.server.server_address[1]}/printers/{queue}"
            answer += bytes([PRINTER])
            answer += attribute(NAME, "printer-name", queue)
            answer += attribute(URI, "printer-uri-supported", host)
            answer += attribute(KEYWORD, "uri-security-supported", "none")
            answer += attribute(KEYWORD, "uri-authentication-supported", "none")
            answer += attribute(TEXT, "printer-make-and-model", "Driverless test printer")
            answer += attribute(ENUM, "printer-state", struct.pack(">i", 3))
            answer += attribute(BOOLEAN, "printer-is-accepting-jobs", b"\x01")
            answer += attribute(ENUM, "printer-type", struct.pack(">i", 0x1004))
            answer += attribute(MIME, "document-format-default", FORMATS[0])
            answer += attribute(MIME, "document-format-supported", *FORMATS)
            answer += attribute(INTEGER, "copies-supported", struct.pack(">i", 1))
        reply = struct.pack(">HHI", version, status, request_id) + bytes([OPERATION]) + answer + bytes([END])
        self.send_response(200)
        self.send_header("Content-Type", "application/ipp")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def read_chunked(self):
        body = b""
        while True:
            size = int(self.rfile.readline().split(b";")[0], 16)
            if size == 0:
                self.rfile.readline()
                return body
            body += self.rfile.read(size)
            self.rfile.readline()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"port {server.server_address[1]}", flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
