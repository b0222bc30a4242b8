#!/usr/bin/env python3
"""Puts the download for Windows users together, and unpacks it for a test.

make: tarnwick-VERSION-win32.zip with one folder, tarnwick-VERSION\\, that
holds the shipped programs and libraries (stripped of their debug
information), manual.html, the pictures the
manual shows (taken from the end-to-end tests' screenshots by name:
pictures/NAME.png is screenshots/NAME.png) and readme.txt in code page 932
with CRLF line ends, as Windows users expect of a text file.

Beside it, tarnwick-VERSION-win32-symbols.zip holds that debug information:
NAME.debug for every shipped NAME, in a folder of the same name, so that
unpacking it over the package puts each beside its program, where a
debugger looks (each stripped program names its .debug file and that file's
CRC-32 in its .gnu_debuglink section). A crash report from a user's machine
can so still be read, while the download stays a few megabytes.

In both texts @VERSION@ becomes the version; in the manual the comment
<!-- @FILES@ --> becomes the table of the package's files, in the readme the
line @FILES@ their list, so that a program added to the shipped list is
described wherever the files are.

unpack: the package into a fresh folder, given as a path of the Wine prefix
(C:\\...), which is WINEPREFIX or the prefix named.

split: one built program or library stripped in place as the package ships
it, its debug information beside it as NAME.debug; for the benchmarks that
print a working set, which under Wine holds every section of the image
read in, debug information too.
"""

import argparse
import html
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

MANUAL = "manual.html"
README = "readme.txt"
PICTURES = "pictures"


class Shipped:
    def __init__(self, path, description, objcopy=None):
        self.path = path
        self.name = os.path.basename(path)
        self.description = description
        self.objcopy = objcopy  # None: the toolchain's (--objcopy)


def read_shipped(list_path):
    """Lines of path TAB description, and TAB objcopy for a file of another
    processor's toolchain."""
    shipped = []
    with open(list_path, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line:
                shipped.append(Shipped(*line.split("\t", 2)))
    return shipped


class PictureReferences(html.parser.HTMLParser):
    """The pictures an HTML page shows: the src of every img."""

    def __init__(self):
        super().__init__()
        self.pictures = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            src = dict(attrs).get("src")
            if src and src not in self.pictures:
                self.pictures.append(src)


def symbols_path(package_path):
    root, extension = os.path.splitext(package_path)
    return root + "-symbols" + extension


def split_debug_information(objcopy, item, folder):
    """Copies item into folder as NAME stripped and NAME.debug with what was
    stripped; the paths of both."""
    stripped = os.path.join(folder, item.name)
    debug = stripped + ".debug"
    shutil.copyfile(item.path, stripped)
    subprocess.run([objcopy, "--only-keep-debug", stripped, debug], check=True)
    # The link is made from the folder of the .debug file, so that it names
    # the bare file name, as a debugger beside the program looks for it.
    subprocess.run([objcopy, "--strip-all", "--add-gnu-debuglink=" + os.path.basename(debug),
                    os.path.basename(stripped)], check=True, cwd=folder)
    return stripped, debug


def write_whole(output, fill):
    """Writes the ZIP output through fill(zipfile) beside it and renames it
    over output once complete, so that a failure leaves no half archive."""
    handle, partial = tempfile.mkstemp(prefix=".partial-", suffix=".zip", dir=os.path.dirname(output))
    os.close(handle)
    try:
        with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
            fill(archive)
        os.chmod(partial, 0o644)  # mkstemp makes it private
        os.replace(partial, output)
    finally:
        if os.path.exists(partial):
            os.remove(partial)


def file_rows(shipped, pictures):
    """(name, description) of every file of the package, in the order shown."""
    rows = [(item.name, item.description) for item in shipped]
    rows.append((MANUAL, "この説明書 (HTML)"))
    if pictures:
        rows.append((PICTURES + "\\", "説明書の画面写真 (PNG)"))
    rows.append((README, "はじめにお読みください (テキスト)"))
    return rows


def manual_text(source, version, rows):
    table = ['<table class="files">', "<tr><th>ファイル</th><th>内容</th></tr>"]
    for name, description in rows:
        table.append("<tr><td><code>%s</code></td><td>%s</td></tr>" % (html.escape(name), html.escape(description)))
    table.append("</table>")
    return source.replace("@VERSION@", version).replace("<!-- @FILES@ -->", "\n".join(table))


def readme_bytes(source, version, rows):
    width = max(len(name) for name, _ in rows)
    listed = "\n".join("  %s  %s" % (name.ljust(width), description) for name, description in rows)
    text = source.replace("@VERSION@", version).replace("@FILES@", listed)
    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    return text.encode("cp932")  # strict: a character without a code is a fault of the text


def make(args):
    shipped = read_shipped(args.shipped)
    with open(args.manual, encoding="utf-8") as source:
        manual_source = source.read()
    with open(args.readme, encoding="utf-8") as source:
        readme_source = source.read()

    references = PictureReferences()
    references.feed(manual_source)
    pictures = []
    for src in references.pictures:
        folder, _, name = src.partition("/")
        if folder != PICTURES or not name or "/" in name:
            sys.exit("%s: picture %s is not in %s/" % (args.manual, src, PICTURES))
        screenshot = os.path.join(args.pictures, name)
        if not os.path.isfile(screenshot):
            sys.exit("%s shows %s, but there is no screenshot %s: the end-to-end tests take it "
                     "(scripts/package.sh runs them first)" % (args.manual, src, screenshot))
        pictures.append((src, screenshot))
    for item in shipped:
        if not os.path.isfile(item.path):
            sys.exit("%s is not built" % item.path)

    rows = file_rows(shipped, pictures)
    folder = "tarnwick-%s/" % args.version
    output = os.path.abspath(args.output)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        split = [split_debug_information(item.objcopy or args.objcopy, item, scratch) for item in shipped]

        def fill_package(package):
            for item, (stripped, _) in zip(shipped, split):
                package.write(stripped, folder + item.name)
            package.writestr(folder + MANUAL, manual_text(manual_source, args.version, rows).encode("utf-8"))
            for src, screenshot in pictures:
                package.write(screenshot, folder + src)
            package.writestr(folder + README, readme_bytes(readme_source, args.version, rows))

        def fill_symbols(symbols):
            for item, (_, debug) in zip(shipped, split):
                symbols.write(debug, folder + item.name + ".debug")

        # The symbols first: a package is never there without the symbols
        # that match it.
        write_whole(symbols_path(output), fill_symbols)
        write_whole(output, fill_package)
    print(output)
    print(symbols_path(output))


def wine_path_to_unix(path, prefix):
    drive, sep, rest = path.partition(":\\")
    if not sep or len(drive) != 1:
        sys.exit("%s is not a full Windows path" % path)
    return os.path.join(prefix, "drive_" + drive.lower(), *[part for part in rest.split("\\") if part])


def unpack(args):
    prefix = os.environ.get("WINEPREFIX") or args.default_prefix
    destination = wine_path_to_unix(args.folder, prefix)
    shutil.rmtree(destination, ignore_errors=True)
    if args.remove:
        return
    os.makedirs(destination)
    with zipfile.ZipFile(args.zip) as package:
        package.extractall(destination)
    print(destination)


def split(args):
    path = os.path.abspath(args.file)
    with tempfile.TemporaryDirectory(dir=os.path.dirname(path)) as scratch:
        stripped, debug = split_debug_information(args.objcopy, Shipped(path, ""), scratch)
        shutil.copymode(path, stripped)
        os.replace(debug, path + ".debug")
        os.replace(stripped, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    made = commands.add_parser("make")
    made.add_argument("--version", required=True)
    made.add_argument("--shipped", required=True, help="lines of path TAB description")
    made.add_argument("--manual", required=True)
    made.add_argument("--readme", required=True)
    made.add_argument("--pictures", required=True, help="the screenshots folder")
    made.add_argument("--output", required=True, help="the package; the symbols go beside it as NAME-symbols.zip")
    made.add_argument("--objcopy", required=True, help="the toolchain's objcopy, which splits off the debug information")
    unpacked = commands.add_parser("unpack")
    unpacked.add_argument("zip")
    unpacked.add_argument("folder", help="a Windows path such as C:\\Program Files\\NAME")
    unpacked.add_argument("--default-prefix", required=True, help="the Wine prefix when WINEPREFIX is not set")
    unpacked.add_argument("--remove", action="store_true", help="only remove the folder")
    split_one = commands.add_parser("split")
    split_one.add_argument("file")
    split_one.add_argument("--objcopy", required=True, help="the toolchain's objcopy")
    args = parser.parse_args()
    {"make": make, "unpack": unpack, "split": split}[args.command](args)


if __name__ == "__main__":
    main()
