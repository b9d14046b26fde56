#!/usr/bin/env python3
"""A data frame of an installed or unpacked R package's data, as CSV.

    python3 bench/rdb2csv.py PACKAGE/data/Rdata NAME > NAME.csv

reads the lazy-load database that R packages ship in data/: Rdata.rdx, the
index (serialized and gzipped), and Rdata.rdb, the serialized R objects,
each compressed (zlib, bzip2 or xz) after its length. It writes the
data frame NAME: a header of its column names, then one line per row.
Factors are written as their levels, logical values as TRUE and FALSE,
numbers as Python writes them, missing values as NA. Only the parts of R's
serialization that data frames use are read.
"""

import bz2
import csv
import gzip
import lzma
import math
import struct
import sys
import zlib

NA_INTEGER = -(1 << 31)


class Reader:
    def __init__(self, data):
        self.data, self.at, self.refs = data, 0, []

    def int(self):
        (v,) = struct.unpack_from(">i", self.data, self.at)
        self.at += 4
        return v

    def length(self):
        n = self.int()
        if n == -1:
            high, low = self.int(), self.int()
            n = (high << 32) + low
        return n

    def stream(self):
        if self.data[:2] != b"X\n":
            raise ValueError("not R's XDR serialization")
        self.at = 2
        version = self.int()
        self.int()
        self.int()
        if version == 3:
            n = self.int()  # the native encoding's name
            self.at += n
        return self.item()

    def item(self):
        flags = self.int()
        kind = flags & 0xFF
        has_attr, has_tag = flags & 512, flags & 1024
        if kind == 254 or kind in (241, 242, 251, 253):  # NULL, environments
            return None
        if kind == 255:  # a reference to an earlier symbol or environment
            return self.refs[(flags >> 8) - 1]
        if kind == 1:  # a symbol
            name = self.item()
            self.refs.append(name)
            return name
        if kind in (2, 17):  # a pairlist: a dictionary of its tags
            out = {}
            while kind in (2, 17):
                if has_attr:
                    self.item()
                tag = self.item() if has_tag else None
                out[tag] = self.item()
                flags = self.int()
                kind = flags & 0xFF
                has_attr, has_tag = flags & 512, flags & 1024
            if kind != 254:
                raise ValueError(f"pairlist ends in type {kind}")
            return out
        if kind == 9:  # a string
            n = self.int()
            if n == -1:
                return None
            s = self.data[self.at:self.at + n].decode("utf-8", "replace")
            self.at += n
            return s
        if kind == 238:  # ALTREP: compact sequences and wrapped vectors
            info, state, attr = self.item(), self.item(), self.item()
            return altrep(info, state, attr)
        if kind in (10, 13):  # logical, integer
            n = self.length()
            value = list(struct.unpack_from(f">{n}i", self.data, self.at))
            self.at += 4 * n
        elif kind == 14:  # double
            n = self.length()
            value = list(struct.unpack_from(f">{n}d", self.data, self.at))
            self.at += 8 * n
        elif kind in (16, 19, 20):  # strings, lists
            value = [self.item() for _ in range(self.length())]
        else:
            raise ValueError(f"R type {kind} is not read")
        attributes = self.item() if has_attr else {}
        return Vector(kind, value, attributes or {})


class Vector:
    def __init__(self, kind, value, attributes):
        self.kind, self.value, self.attributes = kind, value, attributes


def altrep(info, state, attr):
    # info is a pairlist of the class symbol, the package and the type.
    name = list(info.values())[0] if isinstance(info, dict) else None
    if name == "compact_intseq":
        n, start, step = state.value
        return Vector(13, [int(start + i * step) for i in range(int(n))],
                      attr or {})
    if name == "compact_realseq":
        n, start, step = state.value
        return Vector(14, [start + i * step for i in range(int(n))],
                      attr or {})
    if name in ("wrap_integer", "wrap_real", "wrap_string", "wrap_logical"):
        inner = list(state.values())[0] if isinstance(state, dict) else state
        return inner
    raise ValueError(f"ALTREP class {name} is not read")


def cells(column):
    levels = column.attributes.get("levels")
    out = []
    for v in column.value:
        if column.kind == 13 and levels is not None:
            out.append("NA" if v == NA_INTEGER else levels.value[v - 1])
        elif column.kind == 13:
            out.append("NA" if v == NA_INTEGER else str(v))
        elif column.kind == 10:
            out.append("NA" if v == NA_INTEGER else ("TRUE" if v else "FALSE"))
        elif column.kind == 14:
            out.append("NA" if math.isnan(v) else
                       str(int(v)) if v.is_integer() and abs(v) < 1e15 else
                       repr(v))
        else:
            out.append("NA" if v is None else str(v))
    return out


def load(base, name):
    with open(base + ".rdx", "rb") as f:
        index = Reader(gzip.decompress(f.read())).stream()
    names = index.attributes["names"].value
    variables = index.value[names.index("variables")]
    where = variables.attributes["names"].value.index(name)
    offset, size = variables.value[where].value
    with open(base + ".rdb", "rb") as f:
        f.seek(offset)
        chunk = f.read(size)
    # After the length, zlib's data, or a byte naming the compression.
    kind, rest = chunk[4:5], chunk[5:]
    if kind == b"Z":
        # A raw LZMA2 stream, as R writes it (preset 9, extreme).
        data = lzma.decompress(rest, format=lzma.FORMAT_RAW, filters=[
            {"id": lzma.FILTER_LZMA2, "preset": 9 | lzma.PRESET_EXTREME}])
    elif kind == b"2":
        data = bz2.decompress(rest)
    elif kind == b"0":
        data = rest
    elif kind == b"1":
        data = zlib.decompress(rest)
    else:
        data = zlib.decompress(chunk[4:])
    return Reader(data).stream()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    frame = load(sys.argv[1], sys.argv[2])
    header = frame.attributes["names"].value
    columns = [cells(c) for c in frame.value]
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(header)
    for row in zip(*columns):
        out.writerow(row)


if __name__ == "__main__":
    main()
