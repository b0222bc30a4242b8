#!/usr/bin/env python3
"""Times ImageMagick's own convert on the benchmark's BMP files, natively,
and prints its figures beside pixlode's with the ratios.

    compare.py WORK_DIR PIXLODE_RESULTS JPEG_QUALITY
"""
import os
import subprocess
import sys
import time

CONVERT = "/usr/bin/convert"  # ImageMagick's own, not a wrapper earlier on PATH


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    work, results, quality = sys.argv[1], sys.argv[2], int(sys.argv[3])
    pictures = []
    with open(results, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            fields = line.split()
            if len(fields) == 9 and fields[0] == "picture":
                index, width, height = (int(v) for v in fields[1:4])
                decode, png, jpeg = (float(v) / 1000 for v in fields[4:7])
                png_bytes, jpeg_bytes = int(fields[7]), int(fields[8])
                pictures.append((index, width, height, decode, png, jpeg, png_bytes, jpeg_bytes))
    if not pictures:
        sys.exit("no figures from pixlode")

    totals = {"p_png": 0.0, "p_jpeg": 0.0, "p_decode": 0.0, "p_png_b": 0, "p_jpeg_b": 0,
              "m_png": 0.0, "m_jpeg": 0.0, "m_png_b": 0, "m_jpeg_b": 0, "mp": 0.0}
    for index, width, height, decode, png, jpeg, png_bytes, jpeg_bytes in pictures:
        source = os.path.join(work, f"photo{index}.bmp")
        im_png = os.path.join(work, f"magick{index}.png")
        im_jpeg = os.path.join(work, f"magick{index}.jpg")
        totals["m_png"] += timed([CONVERT, source, im_png])
        totals["m_jpeg"] += timed([CONVERT, source, "-quality", str(quality), im_jpeg])
        totals["m_png_b"] += os.path.getsize(im_png)
        totals["m_jpeg_b"] += os.path.getsize(im_jpeg)
        # pixlode's conversion of a file is GetPicture plus the writer.
        totals["p_decode"] += decode
        totals["p_png"] += decode + png
        totals["p_jpeg"] += decode + jpeg
        totals["p_png_b"] += png_bytes
        totals["p_jpeg_b"] += jpeg_bytes
        totals["mp"] += width * height / 1e6
        os.remove(source)  # keeps the full run's disk use down

    sizes = [w * h / 1e6 for _, w, h, *_ in pictures]
    print()
    print(f"BMP file to PNG and to JPEG (quality {quality}): {len(pictures)} pictures, "
          f"{min(sizes):.1f} to {max(sizes):.1f} MP, {totals['mp']:.1f} MP in all")
    print(f"{'':12}{'pixlode (Wine)':>18}{'ImageMagick':>18}{'pixlode/IM':>12}")
    rows = [("PNG time", totals["p_png"], totals["m_png"], "s"),
            ("PNG size", totals["p_png_b"] / 1e6, totals["m_png_b"] / 1e6, "MB"),
            ("JPEG time", totals["p_jpeg"], totals["m_jpeg"], "s"),
            ("JPEG size", totals["p_jpeg_b"] / 1e6, totals["m_jpeg_b"] / 1e6, "MB")]
    for label, ours, theirs, unit in rows:
        print(f"{label:12}{ours:>15.2f} {unit:<2}{theirs:>15.2f} {unit:<2}{ours / theirs:>12.2f}")
    print(f"(pixlode's times include {totals['p_decode']:.2f} s of GetPicture on the BMP files; "
          f"ImageMagick's include starting convert and reading the BMP)")


if __name__ == "__main__":
    main()
