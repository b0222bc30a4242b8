#!/usr/bin/env python3
"""Writes a small seed corpus of ZIP archives for zip_fuzzer into the folder
given as the first argument: stored and deflated entries, folders, UTF-8 and
code page 932 names, hostile names, ZIP64 end records, data descriptors, an
extended timestamp, an encrypted entry, a comment holding the end signature,
an empty archive, an archive behind other data, and entries whose sizes lie
around multiples of the unpacker's 64 KiB buffer."""
import io
import os
import struct
import sys
import zipfile
import zlib


def archive(entries, **options):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", **options) as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 5, 17, 12, 34, 56))
            info.compress_type = method
            z.writestr(info, data)
    return buffer.getvalue()


def raw_archive(entries):
    """Stored entries whose names are raw bytes, with the flags given."""
    local, central = bytearray(), bytearray()
    for name, data, flags in entries:
        crc = zlib.crc32(data)
        local_header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 0, 0, 0x5821, crc,
                                   len(data), len(data), len(name), 0)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, 0, 0, 0x5821, crc,
                               len(data), len(data), len(name), 0, 0, 0, 0, 0, len(local)) + name
        local += local_header + name + data
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                      len(local), 0)
    return bytes(local + central + end)


def streamed(entries):
    """Written to a stream that cannot seek: sizes and CRC in data descriptors."""
    class Unseekable(io.RawIOBase):
        def __init__(self):
            self.data = bytearray()

        def writable(self):
            return True

        def write(self, b):
            self.data += b
            return len(b)

    out = Unseekable()
    with zipfile.ZipFile(out, "w", compression=zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            with z.open(name, "w") as f:
                f.write(data)
    return bytes(out.data)


def with_extended_timestamp(data):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        info = zipfile.ZipInfo("stamped.txt", date_time=(2001, 2, 3, 4, 5, 6))
        info.extra = struct.pack("<HHBI", 0x5455, 5, 1, 981173106)
        z.writestr(info, data)
    return buffer.getvalue()


def with_zip64_end(data):
    """Moves the directory's count, size and offset into ZIP64 end records."""
    end = data.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    zip64_end = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, end, 1)
    old_end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return data[:end] + zip64_end + locator + old_end


def commented():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.comment = b"a comment holding PK\x05\x06 on purpose"
        z.writestr("c.txt", b"comment")
    return buffer.getvalue()


def boundary_sizes(level):
    """Deflated entries that end just past multiples of 64 KiB, and a folder
    entry holding an empty deflate stream, as zipfile writes them."""
    sentence = b"The quick brown fox jumps over the lazy dog.\n"
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        z.writestr("dir/", b"")
        for size in (65535, 65543, 131073, 131080):
            z.writestr("r%d.txt" % size, (sentence * 3000)[:size])
    return buffer.getvalue()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    text = b"The quick brown fox jumps over the lazy dog.\n" * 40
    plain = archive([("a.txt", b"hello", zipfile.ZIP_STORED),
                     ("b.txt", text, zipfile.ZIP_DEFLATED)])
    seeds = {
        "stored.zip": archive([("a.txt", b"hello", zipfile.ZIP_STORED)]),
        "deflated.zip": archive([("docs/readme.txt", text, zipfile.ZIP_DEFLATED),
                                 ("docs/", b"", zipfile.ZIP_STORED)]),
        "utf8.zip": archive([("日本語/テキスト.txt", "表示".encode("utf-8"), zipfile.ZIP_DEFLATED)]),
        "cp932.zip": raw_archive([("表\\予定.txt".encode("cp932"), b"hyou", 0)]),
        "hostile.zip": archive([("../../evil.txt", b"x", zipfile.ZIP_STORED),
                                ("..\\..\\evil2.txt", b"y", zipfile.ZIP_STORED),
                                ("C:/con.txt", b"z", zipfile.ZIP_STORED)]),
        "empty.zip": archive([]),
        "zip64.zip": with_zip64_end(plain),
        "streamed.zip": streamed([("s1.txt", text), ("s2.txt", b"")]),
        "stamped.zip": with_extended_timestamp(b"time"),
        "sfx.zip": b"MZ" + bytes(510) + plain,
        "encrypted.zip": raw_archive([(b"secret.txt", bytes(18), 1)]),
        "commented.zip": commented(),
    }
    for level in (6, 9):
        seeds["boundary-%d.zip" % level] = boundary_sizes(level)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
