#!/usr/bin/env python3
"""Writes the two stand-in firmware images carried by the editor.

They are deterministic placeholders with the sizes of the pedal's images, not the
pedal's firmware: a Cortex-M3 vector table (initial stack pointer at the top of 20 KiB
of SRAM, Thumb handler addresses inside the image) followed by reproducible filler.
Run from anywhere: python3 scripts/generate_firmware_standins.py
"""
import pathlib
import struct

FLASH_BASE = 0x08000000
STACK_TOP = 0x20005000
VECTOR_COUNT = 16 + 60  # system exceptions + peripheral interrupts
TAG_OFFSET = 0x400
SIZES = {5: 53840, 6: 53640}
OUT_DIR = pathlib.Path(__file__).resolve().parent.parent / "resources" / "firmware"


def xorshift32(state):
    while True:
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        yield state


def vector_table(number):
    code = FLASH_BASE + VECTOR_COUNT * 4
    reset = code + 0x10 | 1
    default = code + 0x100 + 2 * number | 1
    systick = code + 0x180 | 1
    reserved = {7, 8, 9, 10, 13}
    words = [STACK_TOP, reset]
    for index in range(2, VECTOR_COUNT):
        if index in reserved:
            words.append(0)
        elif index == 15:
            words.append(systick)
        else:
            words.append(default)
    return struct.pack("<%dI" % VECTOR_COUNT, *words)


def image(number):
    size = SIZES[number]
    head = vector_table(number)
    tag = b"Marrowen MK3 stand-in firmware %d, not the pedal's firmware\0" % number
    words = xorshift32(0x9E3779B9 ^ number)
    body = bytearray()
    while len(body) < size:
        body += struct.pack("<I", next(words))
    body[: len(head)] = head
    # The default and SysTick handlers spin in place ("b ." in Thumb).
    for handler in struct.unpack_from("<3I", head, 4 * 14)[1:] + struct.unpack_from("<I", head, 12):
        offset = (handler & ~1) - FLASH_BASE
        body[offset : offset + 2] = b"\xfe\xe7"
    body[TAG_OFFSET : TAG_OFFSET + len(tag)] = tag
    return bytes(body[:size])


def main():
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    for number in sorted(SIZES):
        data = image(number)
        assert len(data) == SIZES[number]
        sp, reset = struct.unpack_from("<II", data)
        assert 0x20000000 < sp <= 0x20005000 and reset & 1
        assert FLASH_BASE <= reset < FLASH_BASE + len(data)
        (OUT_DIR / ("FIRMWARE_%d" % number)).write_bytes(data)
        print("FIRMWARE_%d: %d bytes" % (number, len(data)))


if __name__ == "__main__":
    main()
