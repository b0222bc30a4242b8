#!/usr/bin/env python3
"""The benchmarks that print a working set run as the package ships the
program: without debug sections in the image (which Wine reads in whole, so
that they would count as the program's memory), the debug information in
NAME.debug beside it, named with its CRC-32 in the .gnu_debuglink section.

    benchmarks_stripped_test.py PROGRAM..."""

import os
import sys
import unittest
import zlib

from package_contents_test import pe_sections

PROGRAMS = []


class BenchmarksStrippedTest(unittest.TestCase):
    def test_each_runs_without_debug_sections_and_links_its_debug_file(self):
        self.assertTrue(PROGRAMS)
        for path in PROGRAMS:
            with self.subTest(program=path):
                with open(path, "rb") as program:
                    sections = pe_sections(program.read())
                self.assertFalse([name for name in sections if name.startswith(".debug")])
                link = sections[".gnu_debuglink"]
                self.assertEqual(link[:link.index(b"\0")].decode("ascii"), os.path.basename(path) + ".debug")
                with open(path + ".debug", "rb") as debug_file:
                    debug = debug_file.read()
                self.assertEqual(int.from_bytes(link[-4:], "little"), zlib.crc32(debug))
                self.assertIn(".debug_info", pe_sections(debug))


if __name__ == "__main__":
    PROGRAMS.extend(sys.argv[1:])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
