#!/usr/bin/python3
"""Code page 437 by Python's own codec, as a reference the program's table is
checked against, with the pictures the code page draws for its control bytes.

  cp437_reference.py table      256 lines: byte, UTF-8 of the character, UTF-8
                                of the picture (all in hexadecimal)
  cp437_reference.py text-form  standard input (a listing in code page 437)
                                to standard output as the listing's text form:
                                UTF-8, CR dropped, every other control byte but
                                LF and FF drawn as its picture (in a listing the
                                program's own bytes hold no other control byte,
                                so those came from the files); every FF
                                starts a line: the blanks before it are
                                dropped and an LF put before it unless it
                                follows an LF or FF
  cp437_reference.py plain-form the text form as a terminal without UTF-8 is
                                shown it: a box character as the ASCII line it
                                draws ("=" or "-" across, "|" down, "+" where
                                lines meet, by its Unicode name), every other
                                character outside ASCII and every control
                                byte but LF and FF as "?"
"""
import sys
import unicodedata

# The pictures of 0x00 to 0x1F and 0x7F; 0x00 is drawn as a blank.
PICTURES = {
    0x00: 0x0020, 0x01: 0x263A, 0x02: 0x263B, 0x03: 0x2665, 0x04: 0x2666,
    0x05: 0x2663, 0x06: 0x2660, 0x07: 0x2022, 0x08: 0x25D8, 0x09: 0x25CB,
    0x0A: 0x25D9, 0x0B: 0x2642, 0x0C: 0x2640, 0x0D: 0x266A, 0x0E: 0x266B,
    0x0F: 0x263C, 0x10: 0x25BA, 0x11: 0x25C4, 0x12: 0x2195, 0x13: 0x203C,
    0x14: 0x00B6, 0x15: 0x00A7, 0x16: 0x25AC, 0x17: 0x21A8, 0x18: 0x2191,
    0x19: 0x2193, 0x1A: 0x2192, 0x1B: 0x2190, 0x1C: 0x221F, 0x1D: 0x2194,
    0x1E: 0x25B2, 0x1F: 0x25BC, 0x7F: 0x2302,
}


def character(byte):
    return bytes([byte]).decode("cp437")


def picture(byte):
    return chr(PICTURES[byte]) if byte in PICTURES else character(byte)


def text_form(listing, draw=picture):
    out = ""
    for byte in listing:
        if byte == 0x0D:
            continue
        if byte == 0x0C:
            out = out.rstrip(" ")
            if out and out[-1] not in "\n\f":
                out += "\n"
        out += character(byte) if byte in (0x0A, 0x0C) else draw(byte)
    return out


def plain(char):
    if char in "\n\f" or " " <= char <= "~":
        return char
    name = unicodedata.name(char, "")
    if not name.startswith("BOX DRAWINGS "):
        return "?"
    across = "HORIZONTAL" in name
    down = "VERTICAL" in name
    meets = any(w in name for w in ("UP", "DOWN", "LEFT", "RIGHT"))
    if across and not down and not meets:
        return "=" if "DOUBLE" in name else "-"
    if down and not across and not meets:
        return "|"
    return "+"


def main():
    if sys.argv[1:] == ["table"]:
        for byte in range(256):
            print("%02X %s %s" % (byte, character(byte).encode("utf-8").hex(),
                                  picture(byte).encode("utf-8").hex()))
    elif sys.argv[1:] == ["text-form"]:
        sys.stdout.buffer.write(text_form(sys.stdin.buffer.read()).encode("utf-8"))
    elif sys.argv[1:] == ["plain-form"]:
        text = text_form(sys.stdin.buffer.read(),
                         lambda byte: "?" if byte in PICTURES else character(byte))
        sys.stdout.buffer.write("".join(plain(c) for c in text).encode("ascii"))
    else:
        sys.exit(__doc__)


main()
