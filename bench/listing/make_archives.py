#!/usr/bin/env python3
"""Writes the benchmark's archives: COUNT entries each, tiny or empty,
stored, with varied extensions in folders of a thousand.

    make_archives.py OUTDIR zip|fxarc COUNT...

zip: a ZIP archive (ZIP64 where the count needs it) for axzip.spi.
fxarc: the fixture archive format of plugins/fixture/fixture_format.h,
for the fixture archive plug-in fx_archive.spi.
"""
import os
import struct
import sys
import zipfile

EXTENSIONS = ["txt", "png", "jpg", "zip", "dat", "md", "cpp", "h",
              "bmp", "gif", "html", "xml", "json", "csv", "log", ""]


def entries(count):
    for i in range(count):
        ext = EXTENSIONS[i % len(EXTENSIONS)]
        name = "file%06d" % i + ("." + ext if ext else "")
        data = b"" if i % 3 == 0 else b"x" * (i % 97)
        yield "d%03d" % (i // 1000), name, data, i


def write_zip(path, count):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED, allowZip64=True) as archive:
        for folder, name, data, i in entries(count):
            info = zipfile.ZipInfo(folder + "/" + name, (2009, 3, 5, 7, i % 60, 0))
            archive.writestr(info, data)


def write_fxarc(path, count):
    with open(path, "wb") as out:
        out.write(b"FXARC\0" + struct.pack("<II", count, 0))
        for folder, name, data, i in entries(count):
            full = (folder + "\\" + name).encode("cp932")
            out.write(full.ljust(64, b"\0") + struct.pack("<II", len(data), 1236236640 + i))
            out.write(data)


def main():
    outdir, kind, counts = sys.argv[1], sys.argv[2], [int(c) for c in sys.argv[3:]]
    for count in counts:
        path = os.path.join(outdir, "entries-%d.%s" % (count, kind))
        if kind == "zip":
            write_zip(path, count)
        else:
            write_fxarc(path, count)
        print(path)


if __name__ == "__main__":
    main()
