#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_recordset (RecordsetFuzz.cpp explains the
input: 3 bytes a step) into fuzz/corpus/fuzz_recordset/. Each seed fills the
table and then walks it in one way, so that short runs start from a full
table and every kind of call. The folder also keeps, as found-*, inputs on
which the fuzzer found a fault (minimized), written by libFuzzer."""
import os

ADD, EDIT, DELETE, NEXT, PREVIOUS, FIRST, LAST, SEEK, MOVE, GET_BOOKMARK, SET_BOOKMARK, GET_POSITION, SET_POSITION, REPLACE = range(14)
EQUAL, GREATER_EQUAL, GREATER, LESS_EQUAL, LESS = range(5)
CURRENT = 0xC0  # as a key: the current row's


def step(call, key=0, value=0, second=False):
    return bytes([call | (0xC0 if second else 0), key, value & 0xFF])


def fill(keys):
    return b"".join(step(ADD, k, k * 3) for k in keys)


KEYS = [(i * 7) % 24 for i in range(24)]  # 0..23, out of order

SEEDS = {
    # Through the table and back, and off both ends.
    "walk": fill(KEYS) + step(FIRST) + step(NEXT) * 24 + step(PREVIOUS) * 25 + step(LAST) + step(NEXT) * 2,
    # The first recordset deletes and edits rows around the second one's.
    "two-recordsets": fill(KEYS[:16]) + step(FIRST, second=True) + step(NEXT, second=True) * 4
    + step(SEEK, 4, EQUAL) + step(DELETE) + step(SEEK, 3, GREATER) + step(EDIT, 0, 99)
    + step(NEXT, second=True) * 2 + step(PREVIOUS, second=True) * 3 + step(SEEK, 0, EQUAL) + step(DELETE)
    + step(NEXT, second=True) + step(LAST, second=True) + step(DELETE, second=True) + step(MOVE, 0, -3, True),
    # Seek with every comparison, bookmarks, positions and Move.
    "seek-bookmark-position": fill(KEYS[:16])
    + b"".join(step(SEEK, k, c) for k in (0, 5, 15, 20) for c in range(5))
    + step(SEEK, 7, EQUAL) + step(GET_BOOKMARK) + step(MOVE, 0, 3) + step(GET_POSITION) + step(SET_BOOKMARK)
    + step(SET_POSITION, 0, 12) + step(MOVE, 0, -2) + step(GET_POSITION) + step(SET_POSITION, 0, 40)
    + step(MOVE, 0, 0),
    # Every other row edited, then deleted, walking forward and back.
    "edit-delete": fill(KEYS[:16]) + step(FIRST)
    + (step(EDIT, 0, 7) + step(NEXT) + step(DELETE) + step(NEXT)) * 8 + step(LAST)
    + (step(PREVIOUS) + step(DELETE)) * 4 + step(MOVE, 0, -3),
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_recordset")
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    assert len(data) <= 3 * 96, name
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
