#!/usr/bin/env python3
"""What the download holds, read from the ZIP as a user would unpack it:
one folder with the shipped programs, the manual, its pictures and the
readme, nothing else; a manual whose links and pictures all resolve inside
the package; a readme in code page 932 with CRLF line ends that names
every file, the version and zlib's notice; programs without their debug
information, which the symbols archive beside the package holds, so that
the download stays a few megabytes."""

import argparse
import html.parser
import os
import posixpath
import sys
import unittest
import urllib.parse
import zipfile
import zlib

ARGS = None

# What a user needs beside the manual and the readme: the program, the
# process its plug-ins run in, the codec library, our ZIP plug-in and the
# console checker. A program dropped from (or added to) the shipped list
# shows here, not only in a package that no longer works.
PROGRAMS = ["axzip.sph", "axzip.spi", "pixlode.dll", "pixlode.sph", "tarnwick-check.exe", "tarnwick-host.exe",
            "tarnwick-host64.exe", "tarnwick.exe"]
# Those built for x64: the 64-bit host and the 64-bit plug-ins.
X64_PROGRAMS = ["axzip.sph", "pixlode.sph", "tarnwick-host64.exe"]


class Links(html.parser.HTMLParser):
    """Every href and src of a page, and every id it defines."""

    def __init__(self):
        super().__init__()
        self.references = []  # (tag, attribute, value)
        self.ids = set()
        self.charset = None

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if "id" in attributes:
            self.ids.add(attributes["id"])
        if tag == "meta" and "charset" in attributes:
            self.charset = attributes["charset"].lower()
        for name in ("href", "src"):
            if name in attributes:
                self.references.append((tag, name, attributes[name]))


# What the download may weigh: the stripped programs are about 2.5 MB and
# compress to about a half; debug information left in would be tens of MB.
PACKAGE_BOUND = 4 << 20
UNPACKED_BOUND = 8 << 20


def pe_sections(image):
    """{name: bytes} of a PE image's sections, long names read from the
    COFF string table as the linker writes them ("/4")."""
    pe = int.from_bytes(image[0x3C:0x40], "little")
    count = int.from_bytes(image[pe + 6:pe + 8], "little")
    symbols = int.from_bytes(image[pe + 12:pe + 16], "little")
    symbol_count = int.from_bytes(image[pe + 16:pe + 20], "little")
    optional = int.from_bytes(image[pe + 20:pe + 22], "little")
    strings = symbols + 18 * symbol_count
    sections = {}
    for index in range(count):
        header = image[pe + 24 + optional + 40 * index:][:40]
        name = header[:8].rstrip(b"\0")
        if name.startswith(b"/"):
            start = strings + int(name[1:])
            name = image[start:image.index(b"\0", start)]
        # The raw size is rounded up to the file alignment; the virtual
        # size is what the section holds.
        size = min(int.from_bytes(header[8:12], "little"), int.from_bytes(header[16:20], "little"))
        offset = int.from_bytes(header[20:24], "little")
        sections[name.decode("ascii")] = image[offset:offset + size]
    return sections


def shipped_names():
    with open(ARGS.shipped, encoding="utf-8") as lines:
        return [posixpath.basename(line.split("\t")[0].replace("\\", "/")) for line in lines if line.strip()]


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.package = zipfile.ZipFile(ARGS.zip)
        cls.folder = "tarnwick-%s/" % ARGS.version
        cls.names = [info.filename for info in cls.package.infolist() if not info.is_dir()]
        cls.manual = cls.package.read(cls.folder + "manual.html").decode("utf-8")
        cls.links = Links()
        cls.links.feed(cls.manual)

    @classmethod
    def tearDownClass(cls):
        cls.package.close()

    def test_one_folder_holds_the_programs_the_manual_its_pictures_and_the_readme_and_nothing_else(self):
        self.assertIsNone(self.package.testzip())
        self.assertTrue(all(name.startswith(self.folder) for name in self.names), self.names)
        self.assertEqual(sorted(shipped_names()), PROGRAMS)
        inside = sorted(name[len(self.folder):] for name in self.names)
        pictures = sorted({value for tag, _, value in self.links.references if tag == "img"})
        self.assertEqual(inside, sorted(shipped_names() + ["manual.html", "readme.txt"] + pictures))
        for name in shipped_names():
            self.assertRegex(name, r"\.(exe|dll|spi|sph)$")
            self.assertNotRegex(name.lower(), r"test|fixture|fx_|bench")
            head = self.package.read(self.folder + name)
            # A Windows program: "MZ", and at the PE header machine i386, or
            # AMD64 for the 64-bit ones.
            self.assertEqual(head[:2], b"MZ", name)
            pe = int.from_bytes(head[0x3C:0x40], "little")
            machine = b"\x64\x86" if name in X64_PROGRAMS else b"\x4c\x01"
            self.assertEqual(head[pe:pe + 6], b"PE\0\0" + machine, name)

    def test_the_programs_carry_no_debug_information_and_the_symbols_archive_matches_them(self):
        self.assertLessEqual(sum(info.file_size for info in self.package.infolist()), UNPACKED_BOUND)
        self.assertLessEqual(ARGS.package_size, PACKAGE_BOUND)
        with zipfile.ZipFile(ARGS.symbols) as symbols:
            self.assertEqual(sorted(symbols.namelist()),
                             sorted(self.folder + name + ".debug" for name in shipped_names()))
            for name in shipped_names():
                with self.subTest(program=name):
                    sections = pe_sections(self.package.read(self.folder + name))
                    self.assertFalse([section for section in sections if section.startswith(".debug")])
                    # The link: the .debug file's name, padded to four bytes,
                    # then its CRC-32.
                    link = sections[".gnu_debuglink"]
                    linked_name = link[:link.index(b"\0")].decode("ascii")
                    self.assertEqual(linked_name, name + ".debug")
                    debug = symbols.read(self.folder + linked_name)
                    self.assertEqual(int.from_bytes(link[-4:], "little"), zlib.crc32(debug))
                    self.assertIn(".debug_info", pe_sections(debug))

    def test_every_link_and_picture_of_the_manual_resolves_inside_the_package_and_it_names_every_program(self):
        self.assertEqual(self.links.charset, "utf-8")
        self.assertNotIn("@VERSION@", self.manual)
        self.assertNotIn("@FILES@", self.manual)
        self.assertIn(ARGS.version, self.manual)
        for name in PROGRAMS:
            self.assertIn("<code>%s</code>" % name, self.manual)
        self.assertTrue(self.links.references)
        for tag, attribute, value in self.links.references:
            with self.subTest(reference=value):
                parts = urllib.parse.urlsplit(value)
                # Nothing from the network: the manual is read offline.
                self.assertFalse(parts.scheme or parts.netloc, "%s=%s leaves the package" % (attribute, value))
                if parts.path:
                    target = posixpath.normpath(posixpath.join(self.folder, urllib.parse.unquote(parts.path)))
                    self.assertIn(target, self.names)
                    if tag == "img":
                        self.assertEqual(self.package.read(target)[:8], b"\x89PNG\r\n\x1a\n")
                if parts.fragment:
                    self.assertFalse(parts.path, "only the manual's own sections are linked into")
                    self.assertIn(parts.fragment, self.links.ids)

    def test_the_readme_is_code_page_932_with_crlf_and_names_every_file_and_the_licences(self):
        data = self.package.read(self.folder + "readme.txt")
        text = data.decode("cp932")
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "every line ends with CRLF")
        self.assertNotIn("@VERSION@", text)
        self.assertNotIn("@FILES@", text)
        self.assertIn("バージョン " + ARGS.version, text)
        self.assertIn("Windows 7 以降", text)
        for name in self.names:
            self.assertIn(posixpath.basename(name) if "/pictures/" not in name else "pictures\\", text)
        self.assertIn("Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler", text)
        self.assertIn("3. This notice may not be removed or altered from any source distribution.", text)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--symbols", required=True)
    parser.add_argument("--shipped", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.package_size = os.path.getsize(ARGS.zip)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
