#!/usr/bin/env python3
"""Writes the archives of other ZIP writers that the plug-in tests unpack:
Python's zipfile and Info-ZIP's zip at several compression levels, each also
once to a stream that cannot seek (sizes in data descriptors).

    make_outside_archives.py OUT_FOLDER ZIP UNZIP

OUT_FOLDER/data holds the files the archives were made of, for the tests to
compare with byte for byte. The sizes lie around multiples of 64 KiB, the
plug-in's inflate buffer: an entry whose last bytes leave inflate with a full
output buffer and no input left is where an unpacker can stop too early.
Every archive is checked with Info-ZIP's unzip before it is kept."""
import os
import random
import shutil
import subprocess
import sys
import zipfile

CHUNK = 64 * 1024
SIZES = [0, 1, 1000] + [k * CHUNK + d for k in (1, 2, 4) for d in (-1, 0, 1, 7, 8, 301)]
BOUNDARY_SIZES = SIZES[3:]
RANDOM_SIZES = [CHUNK - 1, CHUNK, CHUNK + 7]  # incompressible: deflate stores its blocks
FOLDER = "dir"
PYTHON_LEVELS = (0, 1, 6, 9)
INFOZIP_LEVELS = (1, 6, 9)  # level 0 stores instead of deflating


def text(size):
    """Lines of prose with numbers, so that deflate finds matches but not
    only matches."""
    out = bytearray()
    line = 0
    while len(out) < size:
        out += b"Line %d: the archive lists %d entries and unpacks %d bytes.\n" % (
            line, line * 7 % 1000, line * line % 65536)
        line += 1
    return bytes(out[:size])


def repeated(size):
    """One sentence over and over: long matches, one of which straddles the
    end of the output buffer while inflate has read all of the input."""
    sentence = b"The quick brown fox jumps over the lazy dog.\n"
    return (sentence * (size // len(sentence) + 1))[:size]


def write_data(folder):
    """The files to archive, as relative names with "/" separators."""
    rng = random.Random(8)
    files = {}
    for size in SIZES:
        files["text-%d.txt" % size] = text(size)
    for size in BOUNDARY_SIZES:
        files["repeated-%d.txt" % size] = repeated(size)
    for size in RANDOM_SIZES:
        files["random-%d.bin" % size] = rng.randbytes(size)
    files[FOLDER + "/inside.txt"] = text(3000)
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return files


class Unseekable:
    def __init__(self, f):
        self.f = f

    def write(self, b):
        return self.f.write(b)

    def flush(self):
        self.f.flush()


def python_archive(path, files, level, seekable=True):
    with open(path, "wb") as f:
        target = f if seekable else Unseekable(f)
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as z:
            # A folder entry as zipfile writes it: deflated, two bytes of
            # empty stream.
            z.writestr(FOLDER + "/", b"")
            for name, data in files.items():
                z.writestr(name, data)


def infozip_archive(path, data_folder, names, level, zip_program, streamed=False):
    # -X: no extra attributes; -D is not given, so the folder gets its entry.
    command = [zip_program, "-q", "-X", "-%d" % level]
    if streamed:
        with open(path, "wb") as out:
            # Writing to a pipe, zip cannot go back to fill in sizes.
            zip_proc = subprocess.Popen(command + ["-"] + names, cwd=data_folder, stdout=subprocess.PIPE)
            shutil.copyfileobj(zip_proc.stdout, out)
            if zip_proc.wait() != 0:
                raise SystemExit("zip failed for " + path)
    else:
        subprocess.run(command + [path] + names, cwd=data_folder, check=True)


def main():
    out, zip_program, unzip_program = sys.argv[1:4]
    out = os.path.abspath(out)
    shutil.rmtree(out, ignore_errors=True)
    data = os.path.join(out, "data")
    files = write_data(data)
    names = [FOLDER] + sorted(n for n in files if not n.startswith(FOLDER + "/")) + [FOLDER + "/inside.txt"]

    archives = []
    for level in PYTHON_LEVELS:
        archives.append("python-%d.zip" % level)
        python_archive(os.path.join(out, archives[-1]), files, level)
    archives.append("python-streamed.zip")
    python_archive(os.path.join(out, archives[-1]), files, 6, seekable=False)
    for level in INFOZIP_LEVELS:
        archives.append("infozip-%d.zip" % level)
        infozip_archive(os.path.join(out, archives[-1]), data, names, level, zip_program)
    archives.append("infozip-streamed.zip")
    infozip_archive(os.path.join(out, archives[-1]), data, names, 6, zip_program, streamed=True)

    for name in archives:
        subprocess.run([unzip_program, "-tqq", os.path.join(out, name)], check=True)
    # Written last, so that an interrupted run is made again.
    with open(os.path.join(out, "made"), "w") as f:
        f.write("\n".join(archives) + "\n")


if __name__ == "__main__":
    main()
