#!/usr/bin/env python3
"""Writes the carried effect list and algorithm image.

The image's length field and its seventeen header words (the parameter addresses) are
the real ones; the pedal's program that follows them is not ours to ship, so the bytes
after the header are a deterministic stand-in of the right length.
"""
import pathlib

LENGTH = 4640
HEADER_WORDS = [0x000B, 0x00E8, 0x0077, 0x0073, 0x0003, 0x00CC, 0x00DE, 0x00A0, 0x00E9,
                0x004C, 0x005B, 0x0051, 0x000A, 0x006E, 0x00E7, 0x001B, 0x000C]


def image() -> bytes:
    data = bytearray(LENGTH.to_bytes(3, "big"))
    for word in HEADER_WORDS:
        data += word.to_bytes(2, "big")
    state = 0x4D4B3330  # fixed seed: the stand-in is the same on every run
    while len(data) < LENGTH:
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        data.append((state >> 16) & 0xFF)
    return bytes(data)


def main() -> None:
    folder = pathlib.Path(__file__).resolve().parent.parent / "resources" / "algorithms"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "OCTAVE").write_bytes(b"Marrowen MK3 0008\r\n")
    (folder / "MARROWEN_MK3_0008").write_bytes(image().hex().upper().encode("ascii"))


if __name__ == "__main__":
    main()
