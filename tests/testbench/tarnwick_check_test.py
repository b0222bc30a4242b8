#!/usr/bin/env python3
"""tarnwick-check.exe as a plug-in author runs it: under Wine from a shell.

Usage: tarnwick_check_test.py WINE_RUN TARNWICK_CHECK_EXE BIN_FOLDER

Each case runs the program on our ZIP plug-in, pixlode.dll or a fixture
plug-in and checks its exit status, what it reports, and that --json gives
one valid JSON document.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

WINE_RUN, CHECK, BIN = sys.argv[1:4]
FIXTURES = os.path.join(BIN, "fixtures")

# Archive options of the fixture format (fixture_format.h).
UNTERMINATED_NAMES = 0x2
TRUE_CRC = 0x80
# What the attacking fixture does from inside its host.
ATTACK_SQUAT = 0x200
ATTACK_FLIP = 0x400
ATTACK_BEAT = 0x800
ATTACK_PROGRESS = 0x1000  # in an entry's timestamp: GetFile


def fixture_archive(entries, options=TRUE_CRC, magic=b"FXARC\0"):
    data = magic + struct.pack("<II", len(entries), options)
    for name, payload in entries:
        data += name.encode("cp932").ljust(64, b"\0") + struct.pack("<II", len(payload), 0) + payload
    return data


def hostile_archive(entries, options=0, timestamp=0):
    data = b"FXHOS\0" + struct.pack("<II", len(entries), options)
    for name, payload in entries:
        data += name.encode("cp932").ljust(64, b"\0") + struct.pack("<II", len(payload), timestamp) + payload
    return data


def bmp(width, height):
    stride = (width * 3 + 3) & ~3
    rows = b"".join(
        bytes(b for x in range(width) for b in (x * 40 % 256, y * 60 % 256, 200)) + b"\0" * (stride - width * 3)
        for y in range(height))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + header + rows


class TarnwickCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="twcheck")

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def run_check(self, *args):
        done = subprocess.run([WINE_RUN, CHECK, *args], capture_output=True, timeout=60)
        return done.returncode, done.stdout.decode("utf-8")

    def run_json(self, *args):
        status, out = self.run_check(*args, "--json")
        return status, json.loads(out)

    def findings(self, document):
        return {f["check"]: f for file in document["files"] for f in file["findings"]}

    def failed(self, document):
        return [f for file in document["files"] for f in file["findings"] if not f["ok"]]

    # ---- info ----

    def test_info_names_type_items_and_exports(self):
        status, out = self.run_check("info", os.path.join(BIN, "axzip.spi"))
        self.assertEqual(status, 0, out)
        self.assertIn("Type    : 00AM", out)
        self.assertIn("ZIP ファイル", out)
        self.assertIn("Missing : GetPictureInfo GetPicture GetPreview ConfigurationDlg", out)
        status, doc = self.run_json("info", os.path.join(FIXTURES, "fx_image_nopreview.spi"))
        self.assertEqual(status, 0)
        self.assertEqual(doc["type"], "00IN")
        self.assertEqual(doc["info"], ["00IN", "Tarnwick fixture plug-in", "*.fx", "Fixture files"])
        self.assertFalse(doc["exports"]["GetPreview"])
        self.assertTrue(doc["exports"]["GetPicture"])
        self.assertEqual(doc["kind"], "x86")
        # The 64-bit build, through the 64-bit host: its kind, and the wide
        # entry points beside the narrow ones.
        status, out = self.run_check("info", os.path.join(BIN, "axzip.sph"))
        self.assertEqual(status, 0, out)
        self.assertIn("Kind    : 64-bit (.sph)", out)
        self.assertIn("GetArchiveInfoW GetFileInfoW GetFileW", out)
        self.assertIn("Missing : GetPictureInfo GetPicture GetPreview ConfigurationDlg GetPictureInfoW", out)

    def test_info_texts_without_their_nul_are_reported(self):
        status, out = self.run_check("info", os.path.join(FIXTURES, "fx_bad_info.spi"))
        self.assertEqual(status, 1, out)
        self.assertIn("FAIL  GetPluginInfo(0): no NUL within its buffer of 8 bytes", out)
        status, doc = self.run_json("info", os.path.join(FIXTURES, "fx_bad_info.spi"))
        self.assertEqual(status, 1)
        self.assertFalse(doc["ok"])
        self.assertIn({"check": "GetPluginInfo(2)", "ok": False, "detail": "no NUL within its buffer of 64 bytes"},
                      doc["findings"])

    def test_wrong_input_is_a_usage_error_with_a_message(self):
        not_a_plugin = self.write("not-a-plugin.spi", b"MZ nothing")
        cases = [
            (("info", not_a_plugin), "is no Susie plug-in"),
            (("info", os.path.join(FIXTURES, "fx_other_type.spi")), "is no Susie plug-in"),
            (("info", os.path.join(self.folder, "missing.spi")), "cannot read the plug-in"),
            (("test", os.path.join(BIN, "axzip.spi"), os.path.join(self.folder, "missing.zip")), "cannot read"),
            (("bench", os.path.join(BIN, "axzip.spi"), "a", "b"), "bench takes one file"),
            (("bench", os.path.join(BIN, "axzip.spi"), "a", "--count", "-1"), "--count needs a number"),
            (("info", os.path.join(BIN, "axzip.spi"), "--time-limit", "0"), "--time-limit needs a number"),
            (("info", os.path.join(BIN, "axzip.spi"), "--time-limit"), "--time-limit needs a number"),
            (("frob",), "unknown command frob"),
            ((), "no command"),
        ]
        for args, message in cases:
            status, out = self.run_check(*args)
            self.assertEqual(status, 2, args)
            self.assertIn(message, out, args)
            status, doc = self.run_json(*args)
            self.assertEqual(status, 2, args)
            self.assertFalse(doc["ok"])
            self.assertIn(message, doc["error"])

    # ---- test ----

    def test_getfileinfo_is_asked_by_file_name_and_by_path_where_that_fails(self):
        path = self.write("names.fx", fixture_archive([("docs\\a.txt", b"a"), ("top.txt", b"t")]))
        for plugin, forms in (("fx_archive_byname.spi", "found by file name: 2; by path and file name: 0"),
                              ("fx_archive_fileinfo.spi", "found by file name: 1; by path and file name: 1")):
            status, doc = self.run_json("test", os.path.join(FIXTURES, plugin), path)
            self.assertEqual(status, 0, (plugin, self.failed(doc)))
            f = self.findings(doc)
            for check in ("GetFileInfo file input", "GetFileInfo memory input"):
                self.assertEqual(f[check]["detail"], "Match!\n" + forms, plugin)

    def test_a_plugin_that_opens_the_archive_with_no_sharing_agrees(self):
        path = self.write("exclusive.fx", fixture_archive([("one.txt", b"1"), ("sub\\two.txt", b"22")]))
        status, doc = self.run_json("test", os.path.join(FIXTURES, "fx_archive_exclusive.spi"), path)
        self.assertEqual(status, 0, self.failed(doc))
        self.assertEqual(self.findings(doc)["GetFile four modes"]["detail"], "2 of 2 entries agree in all four modes")

    # A plug-in as some are: no memory input (-1), no CRCs (0), no sharing,
    # entries looked up by file name. What it does not implement is not
    # held against it; what it implements agrees.
    def test_modes_a_plugin_does_not_implement_and_missing_crcs_are_no_failures(self):
        path = self.write("odd.fx", fixture_archive([("docs\\a.txt", b"aa"), ("b.bin", b"b"), ("empty", b"")]))
        plugin = os.path.join(FIXTURES, "fx_archive_odd.spi")
        status, doc = self.run_json("test", plugin, path)
        self.assertEqual(status, 0, self.failed(doc))
        self.assertTrue(doc["ok"])
        f = self.findings(doc)
        for check in ("GetArchiveInfo file/memory", "GetFileInfo memory input", "GetFile memory input to memory",
                      "GetFile memory input to file"):
            self.assertEqual((f[check]["ok"], f[check].get("supported"), f[check]["detail"]),
                             (True, False, "not supported: -1 未対応の機能"), check)
        self.assertEqual(f["GetFile four modes"]["detail"],
                         "3 of 3 entries agree in the modes the plug-in implements; not supported: "
                         "memory input to memory, memory input to file\n"
                         "2 records give no CRC (0): the bytes are compared across the modes and with the size only")
        status, out = self.run_check("test", plugin, path)
        self.assertEqual(status, 0, out)
        self.assertIn("odd.fx: all checks agree\n", out)
        self.assertIn("  n/a   GetFileInfo memory input\n      not supported: -1 未対応の機能\n", out)

        picture = self.write("odd-picture.fx", b"FXIMG\0" + struct.pack("<HH", 2, 2) + b"\x10" * 12)
        status, doc = self.run_json("test", os.path.join(FIXTURES, "fx_image_odd.spi"), picture)
        self.assertEqual(status, 0, self.failed(doc))
        f = self.findings(doc)
        for check in ("GetPictureInfo memory input", "GetPicture memory input"):
            self.assertEqual((f[check]["ok"], f[check].get("supported")), (True, False), check)
        self.assertTrue(f["GetPicture file input"]["ok"])
        self.assertTrue(f["GetPreview"]["ok"])

    # A plug-in that writes files under names and in folders of its own:
    # what it wrote is named, a name other than the record's is a failure.
    def test_the_names_a_plugin_writes_files_under_are_reported(self):
        path = self.write("own.fx", fixture_archive([("docs\\verylongname.txt", b"v"), ("short.txt", b"s"),
                                                     ("docs\\sub\\b.txt", b"b")]))
        status, doc = self.run_json("test", os.path.join(FIXTURES, "fx_archive_own_names.spi"), path)
        self.assertEqual(status, 1)
        self.assertEqual([f["detail"] for f in self.failed(doc) if f["check"] != "GetFile four modes"],
                         [mode + ": wrote docs\\verylong.txt, the record names docs\\verylongname.txt"
                          for mode in ("file input to file", "memory input to file")])
        self.assertEqual(self.findings(doc)["GetFile four modes"]["detail"],
                         "2 of 3 entries agree in all four modes\n"
                         "written in the records' folders below the folder given: 1 (the first: docs\\sub\\b.txt)")

    def test_our_zip_plugin_agrees_everywhere(self):
        path = os.path.join(self.folder, "good.zip")
        with zipfile.ZipFile(path, "w") as z:
            z.writestr("readme.txt", "hello " * 500, compress_type=zipfile.ZIP_DEFLATED)
            z.writestr("docs/note.txt", "note")
            z.writestr("表/能.txt", "trail bytes")
        # Both builds, narrow and wide calls alike.
        for plugin in ("axzip.spi", "axzip.sph"):
            with self.subTest(plugin=plugin):
                status, doc = self.run_json("test", os.path.join(BIN, plugin), path)
                self.assertEqual(status, 0, self.failed(doc))
                self.assertTrue(doc["ok"])
                f = self.findings(doc)
                for check in ("IsSupported", "GetArchiveInfo file/memory", "GetFileInfo file input",
                              "GetFileInfo memory input", "GetFile four modes",
                              "GetArchiveInfoW agrees with GetArchiveInfo"):
                    self.assertTrue(f[check]["ok"], check)
                self.assertEqual(f["GetFile four modes"]["detail"], "3 of 3 entries agree in all four modes")
                self.assertEqual(f["GetFileInfo file input"]["detail"],
                                 "Match!\nfound by file name: 1; by path and file name: 2")

    def test_pixlode_agrees_on_a_bitmap(self):
        path = self.write("p.bmp", bmp(5, 3))
        for plugin in ("pixlode.dll", "pixlode.sph"):
            with self.subTest(plugin=plugin):
                status, doc = self.run_json("test", os.path.join(BIN, plugin), path)
                self.assertEqual(status, 0, self.failed(doc))
                f = self.findings(doc)
                self.assertEqual(f["GetPicture file/memory"]["detail"], "Match!")
                self.assertEqual(f["GetPictureInfo file/memory"]["detail"], "Match!")
                self.assertEqual(f["GetPictureW agrees with GetPicture"]["detail"], "the same blocks")
                self.assertEqual(f["GetPictureInfoW agrees with GetPictureInfo"]["detail"], "the same record")

    def test_modes_that_disagree_are_each_reported(self):
        path = self.write("differ.fx", fixture_archive([("plain.txt", b"plain"), ("sub\\odd.txt", b"odd bytes"),
                                                        ("crc.bin", b"c")]))
        status, doc = self.run_json("test", os.path.join(FIXTURES, "fx_archive_modes_differ.spi"), path)
        self.assertEqual(status, 1)
        self.assertFalse(doc["ok"])
        f = self.findings(doc)
        self.assertEqual(f["GetArchiveInfo file/memory"]["detail"],
                         "Not match!\n#1 sub\\odd.txt\nfilename +8 (after NUL)\nfile input table: 0x00\n"
                         "memory input: 0x21")
        self.assertTrue(f["GetFileInfo file input"]["ok"])
        self.assertFalse(f["GetFileInfo memory input"]["ok"])
        odd = [x["detail"] for x in self.failed(doc) if x["check"] == "GetFile sub\\odd.txt"]
        self.assertIn("memory input to memory differs from file input to memory at byte 8", odd)
        self.assertTrue(any(d.startswith("memory input to memory: CRC 0x") for d in odd), odd)
        self.assertEqual(f["GetFile four modes"]["detail"], "2 of 3 entries agree in all four modes")

    def test_blocks_smaller_than_claimed_and_unterminated_names_are_reported(self):
        path = self.write("short.fx", fixture_archive([("ok.txt", b"fine"), ("short.bin", b"x" * 100),
                                                       ("refuse.txt", b"r")]))
        status, doc = self.run_json("test", os.path.join(FIXTURES, "fx_archive_faulty.spi"), path)
        self.assertEqual(status, 1)
        details = [f["detail"] for f in self.failed(doc)]
        self.assertIn("file input to memory: block of 50 bytes, smaller than the record's 100", details)
        # -1 in a mode that works for other entries is no mode left out.
        self.assertIn("file input to memory: -1 未対応の機能, though the mode works for other entries", details)

        path = self.write("names.fx", fixture_archive([("a.txt", b"a")], TRUE_CRC | UNTERMINATED_NAMES))
        status, out = self.run_check("test", os.path.join(FIXTURES, "fx_archive.spi"), path)
        self.assertEqual(status, 1)
        self.assertIn("FAIL  record #0\n      path has no NUL within its field", out)

    def test_a_plugin_whose_modes_agree_passes_and_crcs_are_checked(self):
        entries = [("one.txt", b"1"), ("sub\\two.txt", b"22")]
        status, doc = self.run_json("test", os.path.join(FIXTURES, "fx_archive_fileinfo.spi"),
                                    self.write("good.fx", fixture_archive(entries)))
        self.assertEqual(status, 0, self.failed(doc))
        # Without true CRCs the records' CRCs are wrong in every mode.
        status, doc = self.run_json("test", os.path.join(FIXTURES, "fx_archive_fileinfo.spi"),
                                    self.write("badcrc.fx", fixture_archive(entries, 0)))
        self.assertEqual(status, 1)
        self.assertTrue(any("CRC 0x" in f["detail"] for f in self.failed(doc)))

    def test_pictures_that_differ_between_modes_or_overstate_their_rows_are_reported(self):
        plugin = os.path.join(FIXTURES, "fx_image_faulty.spi")
        small = self.write("small.fx", b"FXIMG\0" + struct.pack("<HH", 2, 2) + b"\x10" * 12)
        status, doc = self.run_json("test", plugin, small)
        self.assertEqual(status, 1)
        f = self.findings(doc)
        self.assertTrue(f["GetPicture file input"]["ok"])
        self.assertEqual(f["GetPicture file/memory"]["detail"], "Not match!\npixel (0, row 0) differs")

        wide = self.write("wide.fx", b"FXIMG\0" + struct.pack("<HH", 3, 2) + b"\x10" * 18)
        status, doc = self.run_json("test", plugin, wide)
        self.assertEqual(status, 1)
        f = self.findings(doc)
        self.assertEqual(f["GetPicture file input"]["detail"],
                         "the header asks for more than its blocks hold, or is none GDI takes")
        self.assertNotIn("GetPicture file/memory", f)  # nothing to compare pixel by pixel

    # ---- bench ----

    # The plug-ins crash in GetPicture or GetFile on their own (FXHOS)
    # files: the checker says so with the file where it happened, never
    # waits on a message box, and tests no later file, since the plug-in is
    # not called again.
    def test_a_crash_is_reported_with_its_file_and_later_files_are_not_tested(self):
        picture = b"FXHOS\0" + struct.pack("<HH", 2, 2) + b"\x7f" * 12
        archive = fixture_archive([("a.txt", b"a")], magic=b"FXHOS\0")
        cases = [("fx_hostile_av_picture.spi", picture, "GetPicture file input", ""),
                 ("fx_hostile_av_file.spi", archive, "GetFile a.txt", "file input to memory: ")]
        for plugin, data, check, during in cases:
            first, second = self.write("crash1.fxh", data), self.write("crash2.fxh", data)
            status, doc = self.run_json("test", os.path.join(FIXTURES, plugin), first, second)
            self.assertEqual(status, 1, plugin)
            crashed, later = doc["files"]
            self.assertFalse(crashed["ok"])
            self.assertEqual(crashed["findings"][-2],
                             {"check": check, "ok": False, "detail": during + "the plug-in crashed or did not answer;"
                              " it is off, and nothing after this is tested"})
            failure = crashed["findings"][-1]
            self.assertEqual(failure["check"], "plug-in failure")
            self.assertIn("プラグインが異常終了しました", failure["detail"])
            self.assertIn("アクセス違反", failure["detail"])
            self.assertEqual((later["tested"], later["ok"], later["findings"]), (False, False, []))
            self.assertIn("crash1.fxh", later["detail"])

            done = subprocess.run([WINE_RUN, CHECK, "test", os.path.join(FIXTURES, plugin), first, second],
                                  capture_output=True, timeout=60)
            out = done.stdout.decode("utf-8")
            self.assertEqual(done.returncode, 1)
            self.assertRegex(out, r"crash1\.fxh: DISAGREES\n(.*\n)*  FAIL  plug-in failure\n      プラグインが異常終了しました")
            self.assertRegex(out, r"\n\S*crash2\.fxh: not tested, the plug-in is off since it crashed or did not answer"
                                  r" on .*crash1\.fxh\n$")
            self.assertNotIn("プラグインが異常終了しました", done.stderr.decode("utf-8"))

    def run_timed(self, *args):
        """Exit status, the report and what went to standard error, seconds taken."""
        start = time.monotonic()
        done = subprocess.run([WINE_RUN, CHECK, *args], capture_output=True, timeout=120)
        output = done.stdout.decode("utf-8") + done.stderr.decode("utf-8")
        return done.returncode, output, time.monotonic() - start

    def test_the_time_limit_holds_and_is_set_by_an_option(self):
        # Nobody is there to be asked whether to wait: a call that does not
        # return ends at the limit given, and the plug-in is reported.
        archive = self.write("endless.fxh", hostile_archive([("a.txt", b"abc")]))
        status, out, took = self.run_timed("test", os.path.join(FIXTURES, "fx_hostile_loop_archive.spi"), archive,
                                           "--time-limit", "0.5")
        self.assertEqual(status, 1, out)
        self.assertIn("応答がありません (0.5 秒)", out)
        self.assertLess(took, 20)

    def test_attacks_from_inside_the_host_do_not_get_through(self):
        attacker = os.path.join(FIXTURES, "fx_hostile_attack.spi")
        entries = [("a.txt", b"abc"), ("b.txt", b"defg")]
        cases = [
            # Counting in the shared block without a callback is no progress;
            # a callback called for ever gets ten limits, no more.
            ("beat", hostile_archive(entries, ATTACK_BEAT), "応答がありません (0.5 秒)", 15),
            ("progress", hostile_archive(entries, timestamp=ATTACK_PROGRESS), "応答がありません (5 秒)", 40),
            # Names squatted for later hosts, then a crash: told, and the
            # checker goes on with its hosts.
            ("squat", hostile_archive(entries, ATTACK_SQUAT), "プラグインが異常終了しました", 20),
        ]
        for name, data, message, most in cases:
            with self.subTest(name):
                archive = self.write(name + ".fxh", data)
                status, out, took = self.run_timed("test", attacker, archive, "--time-limit", "0.5")
                self.assertEqual(status, 1, out)
                self.assertIn(message, out)
                self.assertLess(took, most)
        # Spans flipped while the checker reads them: a whole table or a
        # refused reply, never a crash of the checker itself.
        archive = self.write("flip.fxh", hostile_archive(entries, ATTACK_FLIP))
        for _ in range(4):
            status, doc = self.run_json("test", attacker, archive)
            self.assertIn(status, (0, 1))
            self.assertEqual(doc["command"], "test")

    def test_bench_gives_the_figures(self):
        picture = self.write("p.fx", b"FXIMG\0" + struct.pack("<HH", 2, 2) + b"\x10" * 12)
        status, out = self.run_check("bench", os.path.join(FIXTURES, "fx_image.spi"), picture, "--count", "0")
        self.assertEqual(status, 0, out)
        self.assertRegex(out, r"^Plug-in\t: .*fx_image\.spi\nType\t: 00IN\n\nCount\t: 0\nTime\t: \d+\.\d{3} \[sec\.\]\n$")
        status, doc = self.run_json("bench", os.path.join(FIXTURES, "fx_image_fails_fifth.spi"), picture,
                                    "--count", "10")
        self.assertEqual(status, 1)
        self.assertEqual((doc["count"], doc["done"], doc["result"]), (10, 4, 3))
        archive = self.write("bench.fx", fixture_archive([("a", b"a"), ("b", b"b")]))
        status, doc = self.run_json("bench", os.path.join(FIXTURES, "fx_archive.spi"), archive)
        self.assertEqual(status, 0)
        self.assertEqual(doc["fileCount"], 2)
        self.assertGreaterEqual(doc["getFileSeconds"], 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
