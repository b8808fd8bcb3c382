#!/usr/bin/env python3
"""Reads a REGEDIT4 registry file by the registry editor's own format rules and prints its
content as JSON: {"<section>": {"<value name>": [<type number>, "<data as hex>"]}}.

Written from the format description alone, so that a fault in our writer is not mirrored:
  - the first line is exactly REGEDIT4; blank lines and lines starting with ';' are ignored;
  - "[<key path>]" starts a section;
  - a value line is <name>=<data>, the name "@" (unquoted) or a quoted text in which \\ and \"
    stand for a backslash and a quote; the empty quoted name is the default value too;
  - data is a quoted text (REG_SZ, stored with its terminating zero), dword:<8 hex digits>
    (REG_DWORD, little-endian), hex:<bytes> (REG_BINARY) or hex(<type in hex>):<bytes>;
    bytes are two-digit hex numbers separated by commas, and a line ending in a backslash
    continues on the next line.
Any line that breaks these rules ends the program with an error naming the line.
"""
import json
import sys


def unquote(text, pos):
    """The quoted text starting at text[pos] == '"', and the index after its closing quote."""
    out = []
    i = pos + 1
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in '\\"':
                raise ValueError("bad escape at column %d" % i)
            out.append(text[i + 1])
            i += 2
        elif c == '"':
            return "".join(out), i + 1
        else:
            out.append(c)
            i += 1
    raise ValueError("unterminated quoted text")


def parse_data(data):
    if data.startswith('"'):
        text, end = unquote(data, 0)
        if end != len(data):
            raise ValueError("text after the closing quote")
        return 1, (text.encode("latin-1") + b"\0").hex()
    if data.startswith("dword:"):
        digits = data[6:]
        if len(digits) != 8:
            raise ValueError("dword needs 8 hex digits")
        return 4, int(digits, 16).to_bytes(4, "little").hex()
    if data.startswith("hex"):
        head, _, body = data.partition(":")
        if head == "hex":
            kind = 3
        elif head.startswith("hex(") and head.endswith(")"):
            kind = int(head[4:-1], 16)
        else:
            raise ValueError("bad type tag " + head)
        items = [b.strip() for b in body.split(",")] if body.strip() else []
        for b in items:
            if len(b) != 2:
                raise ValueError("byte %r is not two hex digits" % b)
        return kind, bytes(int(b, 16) for b in items).hex()
    raise ValueError("unknown data form")


def main(path):
    with open(path, "rb") as f:
        raw = f.read().decode("latin-1")
    lines = raw.replace("\r\n", "\n").split("\n")
    if lines[0] != "REGEDIT4":
        sys.exit("line 1: not REGEDIT4")
    result = {}
    section = None
    i = 1
    while i < len(lines):
        number, line = i + 1, lines[i]
        while line.endswith("\\") and i + 1 < len(lines) and not line.rstrip().endswith('"'):
            i += 1
            line = line[:-1] + lines[i].lstrip()
        i += 1
        if not line or line.startswith(";"):
            continue
        try:
            if line.startswith("["):
                if not line.endswith("]"):
                    raise ValueError("unclosed section")
                section = line[1:-1]
                result.setdefault(section, {})
                continue
            if section is None:
                raise ValueError("value before any section")
            if line.startswith("@="):
                name, rest = "", line[2:]
            elif line.startswith('"'):
                name, end = unquote(line, 0)
                if line[end:end + 1] != "=":
                    raise ValueError("no '=' after the name")
                rest = line[end + 1:]
            else:
                raise ValueError("a name is quoted or @")
            result[section][name] = list(parse_data(rest))
        except ValueError as e:
            sys.exit("line %d: %s: %r" % (number, e, line))
    json.dump(result, sys.stdout, sort_keys=True)


if __name__ == "__main__":
    main(sys.argv[1])
