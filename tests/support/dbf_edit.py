#!/usr/bin/env python3
"""Edits the structure of a DBF table in place, as a person changing it in
another program would: the field descriptors, the header and record sizes,
and every record rewritten to the new layout (a widened field padded with
blanks, a new field blank, a removed field's bytes gone).

    dbf_edit.py TABLE OPERATION...
      widen:NAME:WIDTH
      insert:POSITION:NAME:TYPE:WIDTH[:DECIMALS]   (POSITION from 1)
      remove:NAME
      rename:OLD:NEW
      retype:NAME:TYPE:WIDTH
      move:NAME:POSITION
      flags:NAME:BYTE   (the descriptor's flags byte, 18: 2 nullable, 4 binary)
A name may hold %XX for a byte of its own (%90 for a code page 437 letter).
"""
import struct
import sys
import urllib.parse


def read_table(path):
    data = open(path, "rb").read()
    count, header_size, record_size = struct.unpack_from("<IHH", data, 4)
    fields = []
    at = 32
    # Some writers end the descriptors with another byte than 0x0D: the
    # header's size tells where they end.
    while at + 32 < header_size and data[at] != 0x0D:
        raw = data[at:at + 32]
        name = raw[:11].split(b"\0")[0].decode("ascii")
        fields.append({"name": name, "type": chr(raw[11]), "width": raw[16],
                       "decimals": raw[17], "rest": raw[18:32]})
        at += 32
    terminator = data[at:at + 1]
    extra = data[at + 1:header_size]  # what some kinds keep after the descriptors
    records = []
    for i in range(count):
        start = header_size + i * record_size
        record = data[start:start + record_size]
        values, offset = [], 1
        for f in fields:
            values.append(record[offset:offset + f["width"]])
            offset += f["width"]
        records.append((record[:1], values))
    return data[:32], fields, terminator + extra, records, data[header_size + count * record_size:]


def find(fields, name):
    for i, f in enumerate(fields):
        if f["name"].upper() == name.upper():
            return i
    raise SystemExit("no field " + name)


def apply(op, fields, records):
    parts = [urllib.parse.unquote(part, encoding="latin-1") for part in op.split(":")]
    kind = parts[0]
    if kind == "widen" or kind == "retype":
        i = find(fields, parts[1])
        if kind == "retype":
            fields[i]["type"] = parts[2]
        width = int(parts[-1])
        fields[i]["width"] = width
        for _, values in records:
            values[i] = values[i][:width].ljust(width, b" ")
    elif kind == "insert":
        i = int(parts[1]) - 1
        width = int(parts[4])
        decimals = int(parts[5]) if len(parts) > 5 else 0
        fields.insert(i, {"name": parts[2], "type": parts[3], "width": width,
                          "decimals": decimals, "rest": bytes(14)})
        for _, values in records:
            values.insert(i, b" " * width)
    elif kind == "remove":
        i = find(fields, parts[1])
        del fields[i]
        for _, values in records:
            del values[i]
    elif kind == "rename":
        fields[find(fields, parts[1])]["name"] = parts[2]
    elif kind == "move":
        i = find(fields, parts[1])
        to = int(parts[2]) - 1
        fields.insert(to, fields.pop(i))
        for _, values in records:
            values.insert(to, values.pop(i))
    elif kind == "flags":
        i = find(fields, parts[1])
        fields[i]["rest"] = bytes([int(parts[2])]) + fields[i]["rest"][1:]
    else:
        raise SystemExit("unknown operation " + op)


def write_table(path, head, fields, extra, records, tail):
    descriptors = b""
    offset = 1
    for f in fields:
        descriptors += struct.pack("<11sc4sBB", f["name"].encode("latin-1"), f["type"].encode(),
                                   struct.pack("<I", offset), f["width"], f["decimals"])
        descriptors += f["rest"]
        offset += f["width"]
    header_size = 32 + len(descriptors) + len(extra)
    head = bytearray(head)
    struct.pack_into("<HH", head, 8, header_size, offset)
    body = b"".join(flag + b"".join(values) for flag, values in records)
    open(path, "wb").write(bytes(head) + descriptors + extra + body + tail)


def main():
    path = sys.argv[1]
    head, fields, extra, records, tail = read_table(path)
    for op in sys.argv[2:]:
        apply(op, fields, records)
    write_table(path, head, fields, extra, records, tail)


main()
