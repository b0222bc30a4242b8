#!/usr/bin/env python3
"""Writes the extraction benchmark's ZIP archives.

    make_archives.py OUTDIR

big.zip: about 1 GB in 256 entries of 4 MiB in 16 folders, every other one
stored, the others deflated (data that packs to about half, like ordinary
files). small.zip: 20,000 files of 200 bytes to 8 KiB in 100 folders, half
stored, half deflated. Beside each, NAME.list: the files it holds, a line
each with the path (backslashes), the size and the time stamp (seconds since
1970), tab-separated, for the floor program. Prints the two paths.
"""
import calendar
import os
import random
import sys
import zipfile

WORDS = [b"archive", b"entry", b"folder", b"picture", b"extract", b"plug-in",
         b"Susie", b"table", b"record", b"\x95\x5c", b"\x83\x5c", b"\r\n"]


def sample(rng, size):
    """Half words, half noise: deflate gets about 2:1 from it."""
    parts = []
    total = 0
    while total < size:
        if rng.random() < 0.5:
            chunk = b" ".join(rng.choice(WORDS) for _ in range(64))
        else:
            chunk = rng.randbytes(256)
        parts.append(chunk)
        total += len(chunk)
    return b"".join(parts)[:size]


def write(path, entries):
    with zipfile.ZipFile(path, "w", allowZip64=True) as archive:
        for name, data, deflate in entries:
            info = zipfile.ZipInfo(name, (2021, 6, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED
            archive.writestr(info, data, compresslevel=6)


def big(rng):
    pool = [sample(rng, 4 << 20) for _ in range(8)]
    for i in range(256):
        data = bytearray(pool[i % len(pool)])
        data[:8] = i.to_bytes(8, "little")  # no two entries alike
        yield "d%02d/part%03d.bin" % (i % 16, i), bytes(data), i % 2 == 1


def small(rng):
    pool = sample(rng, 1 << 20)
    for i in range(20000):
        size = rng.randint(200, 8192)
        start = rng.randint(0, len(pool) - size)
        yield "d%02d/file%05d.txt" % (i % 100, i), pool[start:start + size], i % 2 == 1


def write_list(archive_path, list_path):
    with zipfile.ZipFile(archive_path) as archive, open(list_path, "w", newline="\n") as out:
        for info in archive.infolist():
            if not info.is_dir():
                name = info.filename.replace("/", "\\")
                out.write("%s\t%d\t%d\n" % (name, info.file_size, calendar.timegm(info.date_time + (0, 0, 0))))


def main():
    out = sys.argv[1]
    rng = random.Random(1740857)
    for name, entries in (("big.zip", big), ("small.zip", small)):
        path = os.path.join(out, name)
        if not os.path.exists(path):
            write(path, entries(rng))
        list_path = os.path.splitext(path)[0] + ".list"
        if not os.path.exists(list_path):
            write_list(path, list_path)
        print(path)


main()
