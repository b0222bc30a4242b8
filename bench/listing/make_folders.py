#!/usr/bin/env python3
"""Writes the benchmark's folders: COUNT items each, as a user's folder
holds them: files of varied extensions (some Japanese names, a few
programs, whose icons are their own), tiny or empty, and a few sub-folders.

    make_folders.py OUTDIR COUNT...
"""
import os
import sys

EXTENSIONS = ["jpg", "png", "txt", "zip", "pdf", "html", "cpp", "h", "dat",
              "lzh", "7z", "bmp", "gif", "log", "csv", ""]


def write_folder(path, count):
    os.mkdir(path)
    for i in range(count):
        if i % 500 == 499:
            os.mkdir(os.path.join(path, "folder%06d" % i))
            continue
        if i % 100 == 7:
            ext = "exe"
        else:
            ext = EXTENSIONS[i % len(EXTENSIONS)]
        stem = ("写真%06d" if i % 10 == 3 else "file%06d") % i
        name = stem + ("." + ext if ext else "")
        with open(os.path.join(path, name), "wb") as out:
            out.write(b"x" * (i % 97))


def main():
    outdir, counts = sys.argv[1], [int(c) for c in sys.argv[2:]]
    for count in counts:
        path = os.path.join(outdir, "folder-%d" % count)
        write_folder(path, count)
        print(path)


if __name__ == "__main__":
    main()
