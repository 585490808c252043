#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_recordset (RecordsetFuzz.cpp explains the
input: an optional selector byte, then 3 bytes a step) into
fuzz/corpus/fuzz_recordset/. Each seed fills the table and then walks it in
one way, so that short runs start from a full table and every kind of call.
The folder also keeps, as found-*, inputs on which the fuzzer found a fault
(minimized), written by libFuzzer, once the engine was mended."""
import os

(ADD, EDIT, DELETE, NEXT, PREVIOUS, FIRST, LAST, SEEK, MOVE, GET_BOOKMARK, SET_BOOKMARK, GET_POSITION,
 SET_POSITION, REPLACE, ADD_TOO, NEXT_TOO, FIND_FIRST, FIND_LAST, FIND_NEXT, FIND_PREVIOUS, GET_ROWS, REOPEN,
 SQL_INSERT, SQL_UPDATE, SQL_DELETE, EDIT_OVERTAKEN) = range(26)
EQUAL, GREATER_EQUAL, GREATER, LESS_EQUAL, LESS = range(5)
CURRENT = 0xC0  # as a key: the current row's
TABLE, DYNASET, SNAPSHOT = 0, 1, 2
# Find's criteria: the form in the key byte's top 3 bits, a key in its low 5.
K_EQUAL, K_AT_LEAST, V_EQUAL, V_BELOW, K_AT_LEAST_V_BELOW, K_BELOW_OR_V_EQUAL, K_AT_MOST_V_AT_LEAST, NEITHER = range(8)


def step(call, key=0, value=0, second=False):
    return bytes([call | (0xC0 if second else 0), key, value & 0xFF])


def criteria(form, key):
    return form << 5 | key


def find(call, form, key, value, second=False):
    return step(call, criteria(form, key), value, second)


def fill(keys):
    return b"".join(step(ADD, k, k * 3) for k in keys)


def selected(first, second, rows, in_order, steps):
    """An input with a selector: the recordsets' types and T's rows (a
    multiple of 4, keys in order or mixed, V = 3K - 40) before they open."""
    assert rows % 4 == 0 and rows <= 28
    data = bytes([first | second << 2 | (rows // 4) << 4 | (0x80 if in_order else 0)]) + steps
    assert len(data) % 3 == 1
    return data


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
    # Table-type recordsets under the calls a selector brings: GetRows, SQL,
    # opened again, Find (3251).
    "table-getrows-sql": selected(TABLE, TABLE, 16, False,
        step(GET_ROWS, 0, 5) + step(GET_ROWS, 0, 4, True) + step(SQL_DELETE, 7) + step(SQL_INSERT, 30, 5)
        + step(SQL_UPDATE, 14, -9) + step(GET_ROWS, 0, 5) * 3 + step(REOPEN) + step(GET_ROWS, 0, 5)
        + find(FIND_FIRST, V_EQUAL, 0, 2) + step(LAST, second=True) + step(GET_ROWS, 0, 3, True)
        + step(SQL_DELETE, CURRENT, 0, True) + step(MOVE, 0, -2, True) + step(GET_ROWS, 0, 5, True)),
    # A dynaset walked: RecordCount grows with the rows visited, then is all
    # of them; positions, bookmarks, GetRows, its own adds and deletes.
    "dynaset-walk": selected(DYNASET, TABLE, 16, False,
        step(NEXT) * 5 + step(SET_POSITION, 0, 9) + step(GET_BOOKMARK) + step(PREVIOUS) * 3 + step(GET_POSITION)
        + step(ADD, 30, 1) + step(ADD, 5, 1) + step(DELETE) + step(NEXT) + step(DELETE) + step(SET_BOOKMARK)
        + step(GET_ROWS, 0, 5) + step(LAST) + step(GET_POSITION) + step(PREVIOUS) * 2 + step(REPLACE, 0, 9)
        + step(MOVE, 0, 2) + step(FIRST) + step(GET_ROWS, 0, 5) * 4 + step(SET_POSITION, 0, 16)
        + step(MOVE, 0, 0)),
    # Others change a dynaset's rows: the table-type recordset and SQL delete
    # rows it will reach (3167, moves land on them), add rows (not in it),
    # change values (seen), add a deleted key again (another row).
    "dynaset-others": selected(DYNASET, TABLE, 16, False,
        step(NEXT) * 2 + step(SEEK, 14, EQUAL, True) + step(DELETE, second=True)
        + step(SEEK, 21, EQUAL, True) + step(EDIT, 0, 77, True) + step(ADD, 31, 31, True) + step(SQL_DELETE, 3)
        + step(SQL_INSERT, 29, 4) + step(NEXT) * 3 + step(EDIT, 0, 1) + step(DELETE) + step(MOVE, 0, 0)
        + step(GET_BOOKMARK) + step(GET_ROWS, 0, 5) + step(NEXT) * 2 + step(GET_BOOKMARK) + step(ADD, 3, 3)
        + step(NEXT) * 10 + step(PREVIOUS) + step(SQL_INSERT, 14, 14) + step(FIRST) + step(GET_ROWS, 0, 5) * 4
        + step(LAST) + step(SET_BOOKMARK)),
    # Find over a dynaset whose keys follow the rows' order (found through
    # the table's indexes) and over a snapshot, every form, every way.
    "find": selected(DYNASET, SNAPSHOT, 16, True,
        b"".join(find(FIND_FIRST + w, f, 6, 2, s) for f in range(8) for w in (0, 2, 1, 3) for s in (False, True))
        + step(DELETE) + find(FIND_NEXT, K_AT_LEAST, 0, 0) + find(FIND_PREVIOUS, K_AT_LEAST, 0, 0)),
    # The same over keys that do not follow the rows' order (row by row),
    # with rows deleted by others meeting nothing, and no match.
    "find-mixed": selected(DYNASET, TABLE, 28, False,
        step(SEEK, 10, EQUAL, True) + step(DELETE, second=True) + step(SQL_DELETE, 20) + step(SQL_UPDATE, 5, -100)
        + find(FIND_FIRST, V_BELOW, 0, -50) + find(FIND_NEXT, V_BELOW, 0, -20) + find(FIND_NEXT, V_BELOW, 0, -20)
        + find(FIND_LAST, K_AT_LEAST_V_BELOW, 8, 0) + find(FIND_PREVIOUS, K_AT_LEAST_V_BELOW, 8, 0)
        + find(FIND_FIRST, K_EQUAL, 10, 0) + find(FIND_FIRST, K_EQUAL, 20, 0) + find(FIND_FIRST, K_EQUAL, 31, 0)
        + step(LAST) + step(NEXT) + find(FIND_NEXT, NEITHER, 1, 1) + find(FIND_PREVIOUS, NEITHER, 1, 1)
        + find(FIND_PREVIOUS, K_BELOW_OR_V_EQUAL, 3, 2)),
    # A snapshot does not see what the other recordset and SQL do, and is
    # read-only (3027); opened again, it sees the table as it is.
    "snapshot": selected(SNAPSHOT, DYNASET, 12, False,
        step(NEXT) * 2 + step(DELETE, second=True) + step(NEXT, second=True) + step(EDIT, 0, 50, True)
        + step(ADD, 31, 0, True) + step(SQL_UPDATE, 7, 8) + step(ADD, 1, 1) + step(EDIT, 0, 1) + step(DELETE)
        + step(NEXT) * 4 + step(GET_ROWS, 0, 5) + step(LAST) + step(GET_BOOKMARK) + step(FIRST)
        + step(SET_BOOKMARK) + step(GET_POSITION) + step(SET_POSITION, 0, 11) + step(SEEK, 3, EQUAL)
        + step(REOPEN) + step(LAST) + step(GET_ROWS, 0, 5) + step(FIRST) + step(GET_ROWS, 0, 5) * 4),
    # Two dynasets edit one row: the later Update gives 3197.
    "dynasets-overtaken": selected(DYNASET, DYNASET, 8, True,
        step(EDIT_OVERTAKEN, 0, 9) + step(NEXT) + step(EDIT_OVERTAKEN, 0, 9) + step(NEXT, second=True)
        + step(EDIT_OVERTAKEN, 0, 10, True) + step(EDIT_OVERTAKEN, 0, 10) + step(DELETE, second=True)
        + step(EDIT_OVERTAKEN, 0, 11) + step(NEXT, second=True) + step(EDIT_OVERTAKEN, 0, 12)),
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_recordset")
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    assert len(data) <= 3 * 96, name
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
