#!/usr/bin/env bash
# Makes a small demo folder of our own to browse with the program:
#   DEST/demo.zip            pictures (PNG, JPEG, BMP), text files, a nested ZIP
#   DEST/pictures/           pictures and an archive
#   DEST/pictures/old/       a GIF and a TIFF, one folder deeper
#   DEST/readme.txt
# The pictures come from ImageMagick's built-in images and patterns, the
# archives from Python's zipfile with fixed time stamps, so running it again
# gives the same files. Only these files are written; nothing else in DEST
# is touched.
#   scripts/make-demo.sh DEST
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 DEST" >&2
  exit 2
fi
dest=$1
convert=/usr/bin/convert  # ImageMagick's own, not a wrapper found first on PATH
[ -x "$convert" ] || { echo "ImageMagick's $convert is missing (scripts/setup.sh installs it)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# convert ARGS... OUTPUT; PNG files carry their creation time unless told
# not to.
picture() { "$convert" "${@:1:$#-1}" -define png:exclude-chunk=date,time,tIME "${@: -1}"; }
mkdir -p "$stage/zip/pictures" "$stage/nested/inner" "$stage/folder/old" "$stage/more"
picture -size 320x200 gradient:'#ffb347-#6a0dad' "$stage/zip/pictures/sunset.png"
picture rose: -resize 200% "$stage/zip/pictures/rose.jpg"
picture logo: -resize 50% -type TrueColor BMP3:"$stage/zip/pictures/logo.bmp"
picture granite: "$stage/nested/inner/granite.png"
picture -size 240x160 pattern:checkerboard "$stage/folder/checks.png"
picture wizard: -resize 50% "$stage/folder/wizard.jpg"
picture rose: -type TrueColor BMP3:"$stage/folder/rose.bmp"
picture netscape: "$stage/folder/old/netscape.gif"
picture -size 200x120 gradient:navy-skyblue -compress None "$stage/folder/old/sky.tif"
picture -size 64x48 xc:'#2e8b57' "$stage/more/green.png"
picture -size 48x64 pattern:hexagons "$stage/more/hexagons.png"

python3 - "$stage" <<'PY'
import os
import sys
import zipfile

stage = sys.argv[1]
STAMP = (2009, 3, 5, 7, 4, 0)


def add_bytes(archive, name, data):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    archive.writestr(info, data)


def add_file(archive, name, path):
    with open(path, "rb") as source:
        add_bytes(archive, name, source.read())


def folder(archive, name):
    info = zipfile.ZipInfo(name, STAMP)
    info.external_attr = (0o755 << 16) | 0x10
    archive.writestr(info, b"")


def text(words):
    # Windows text in code page 932, as the program's users write it.
    return ("\r\n".join(words) + "\r\n").encode("cp932")


nested = os.path.join(stage, "nested.zip")
with zipfile.ZipFile(nested, "w") as archive:
    folder(archive, "inner/")
    add_file(archive, "inner/granite.png", os.path.join(stage, "nested/inner/granite.png"))
    add_bytes(archive, "inner/note.txt", text(["An archive inside an archive.", "ダブルクリックで開きます。"]))

with zipfile.ZipFile(os.path.join(stage, "demo.zip"), "w") as archive:
    add_bytes(archive, "readme.txt", text(["Tarnwick demo archive.",
                                           "Double-click a picture to view it, or nested.zip to list it;",
                                           "Backspace goes back."]))
    add_bytes(archive, "説明.txt", text(["デモ用のアーカイブです。", "画像をダブルクリックすると表示します。"]))
    folder(archive, "pictures/")
    for name in ("sunset.png", "rose.jpg", "logo.bmp"):
        add_file(archive, "pictures/" + name, os.path.join(stage, "zip/pictures", name))
    add_file(archive, "nested.zip", nested)

with zipfile.ZipFile(os.path.join(stage, "folder", "more.zip"), "w") as archive:
    for name in ("green.png", "hexagons.png"):
        add_file(archive, name, os.path.join(stage, "more", name))

with open(os.path.join(stage, "readme.txt"), "wb") as out:
    out.write(text(["Tarnwick demo folder: open demo.zip, or this folder, with the program."]))
PY

mkdir -p "$dest/pictures/old"
cp "$stage/demo.zip" "$stage/readme.txt" "$dest/"
cp "$stage/folder/checks.png" "$stage/folder/wizard.jpg" "$stage/folder/rose.bmp" "$stage/folder/more.zip" \
   "$dest/pictures/"
cp "$stage/folder/old/netscape.gif" "$stage/folder/old/sky.tif" "$dest/pictures/old/"
echo "demo folder: $dest"
