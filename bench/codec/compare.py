#!/usr/bin/env python3
"""Times the native reference encoders on the benchmark's BMP files and
prints their figures beside pixlode's, with every ratio.

    compare.py WORK_DIR PIXLODE_RESULTS REPEAT THREADS

References, each on the same BMP files, each time the median of REPEAT runs:
JPEG by libjpeg-turbo's cjpeg (same quality and chroma sampling, with and
without -optimize) and ImageMagick's convert; PNG by PIL at level 6 (in this
process: open the BMP, save the PNG), pnmtopng -compression 6 (from a PPM
made beforehand) and convert. Decoding: pixlode's GetPicture against the
platform decoder path it used before (both timed under Wine) on the same
files, and natively libjpeg-turbo's djpeg (to a PPM thrown away) or PIL.
"""
import concurrent.futures
import os
import statistics
import subprocess
import sys
import time

from PIL import Image

CONVERT = "/usr/bin/convert"  # ImageMagick's own, not a wrapper earlier on PATH


def median_time(repeat, work):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def run(command, stdout=subprocess.DEVNULL):
    subprocess.run(command, check=True, stdout=stdout)


def cjpeg_command(quality, optimized, source, target):
    # cjpeg's default sampling is 2x2; pixlode keeps chroma whole from 90 up.
    command = ["cjpeg", "-quality", str(quality), "-sample", "1x1" if quality >= 90 else "2x2"]
    if optimized:
        command.append("-optimize")
    return command + ["-outfile", target, source]


def read_pixlode(results):
    pictures, png, jpeg, pool, decodes, png_decodes = {}, {}, {}, {}, {}, {}
    with open(results, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            f = line.split()
            if not f:
                continue
            if f[0] == "picture" and len(f) == 5:
                pictures[int(f[1])] = (int(f[2]), int(f[3]), float(f[4]) / 1000)
            elif f[0] == "png" and len(f) == 4:
                png[int(f[1])] = (float(f[2]) / 1000, int(f[3]))
            elif f[0] == "jpeg" and len(f) == 6:
                jpeg[(int(f[1]), int(f[2]), int(f[3]))] = (float(f[4]) / 1000, int(f[5]))
            elif f[0] == "pool" and len(f) == 5:
                pool[f[1]] = (int(f[2]), float(f[3]) / 1000, float(f[4]) / 1000)
            elif f[0] == "pngdecode" and len(f) == 4:
                png_decodes[int(f[1])] = (float(f[2]) / 1000, float(f[3]) / 1000)
            elif f[0] == "jpegdecode" and len(f) == 6:
                name = f[3].replace("\\", "/").rsplit("/", 1)[-1]
                decodes[(int(f[1]), int(f[2]))] = (name, float(f[4]) / 1000, float(f[5]) / 1000)
    return pictures, png, jpeg, pool, decodes, png_decodes


def pil_png(source, warm_up=False):
    if not warm_up:
        Image.open(source).save(source + ".pool.png", compress_level=6)


class Row:
    """One comparison: pixlode (decode + writer) against one reference."""

    def __init__(self, label):
        self.label = label
        self.ours = self.writer = self.theirs = 0.0
        self.ours_bytes = self.their_bytes = 0

    def add(self, decode, ours, ours_bytes, theirs, their_bytes):
        self.ours += decode + ours
        self.writer += ours
        self.theirs += theirs
        self.ours_bytes += ours_bytes
        self.their_bytes += their_bytes


def main():
    work, results = sys.argv[1], sys.argv[2]
    repeat, threads = int(sys.argv[3]), int(sys.argv[4])
    pictures, png, jpeg, pool, decodes, png_decodes = read_pixlode(results)
    if not pictures:
        sys.exit("no figures from pixlode")
    jpeg_settings = sorted({(q, o) for (_, q, o) in jpeg}, key=lambda s: (-s[0], s[1]))

    rows = {}

    def row(key, label):
        return rows.setdefault(key, Row(label))

    for index in sorted(pictures):
        width, height, decode = pictures[index]
        source = os.path.join(work, f"photo{index}.bmp")
        ppm = os.path.join(work, f"photo{index}.ppm")
        Image.open(source).save(ppm)
        out = os.path.join(work, "ref")

        if index in png:
            ours, ours_bytes = png[index]
            def pil():
                Image.open(source).save(out + ".png", compress_level=6)
            t = median_time(repeat, pil)
            row("png-pil", "PNG vs PIL level 6").add(decode, ours, ours_bytes, t,
                                                     os.path.getsize(out + ".png"))
            with open(out + ".pnm.png", "wb") as target:
                t = median_time(repeat, lambda: run(["pnmtopng", "-compression", "6", ppm], target))
            row("png-pnm", "PNG vs pnmtopng -compression 6").add(
                decode, ours, ours_bytes, t, os.path.getsize(out + ".pnm.png"))
            t = median_time(repeat, lambda: run([CONVERT, source, out + ".im.png"]))
            row("png-im", "PNG vs ImageMagick").add(decode, ours, ours_bytes, t,
                                                    os.path.getsize(out + ".im.png"))

        for quality, optimized in jpeg_settings:
            if (index, quality, optimized) not in jpeg:
                continue
            ours, ours_bytes = jpeg[(index, quality, optimized)]
            sampling = "1x1" if quality >= 90 else "2x2"
            tables = "optimised tables" if optimized else "standard tables"
            for ref_optimized in sorted({0, optimized}):
                t = median_time(repeat, lambda: run(cjpeg_command(quality, ref_optimized, source,
                                                                  out + ".jpg")))
                label = (f"JPEG q{quality} {sampling}, {tables}, vs cjpeg"
                         + (" -optimize" if ref_optimized else ""))
                row(("cjpeg", quality, optimized, ref_optimized), label).add(
                    decode, ours, ours_bytes, t, os.path.getsize(out + ".jpg"))
            if quality == 90:
                t = median_time(repeat, lambda: run([CONVERT, source, "-quality", str(quality),
                                                     out + ".im.jpg"]))
                row(("im", quality, optimized), f"JPEG q{quality} {sampling}, {tables}, vs ImageMagick").add(
                    decode, ours, ours_bytes, t, os.path.getsize(out + ".im.jpg"))
        os.remove(ppm)

    sizes = [w * h / 1e6 for w, h, _ in pictures.values()]
    decode_total = sum(d for _, _, d in pictures.values())
    print()
    print(f"BMP file to PNG and to JPEG: {len(pictures)} pictures, {min(sizes):.1f} to "
          f"{max(sizes):.1f} MP, {sum(sizes):.1f} MP in all; times are sums of medians of "
          f"{repeat} runs")
    header = (f"{'':48}{'pixlode':>9}{'writer':>9}{'ref':>9}{'time':>7}{'writer':>8}"
              f"{'pixlode':>10}{'ref':>9}{'size':>7}")
    print(header)
    print(f"{'':48}{'s':>9}{'alone s':>9}{'s':>9}{'ratio':>7}{'ratio':>8}{'MB':>10}{'MB':>9}"
          f"{'ratio':>7}")
    for r in rows.values():
        print(f"{r.label:48}{r.ours:>9.2f}{r.writer:>9.2f}{r.theirs:>9.2f}"
              f"{r.ours / r.theirs:>7.2f}{r.writer / r.theirs:>8.2f}"
              f"{r.ours_bytes / 1e6:>10.2f}{r.their_bytes / 1e6:>9.2f}"
              f"{r.ours_bytes / r.their_bytes:>7.3f}")
    print(f"(pixlode: GetPicture on the BMP file ({decode_total:.2f} s in all) plus the writer, "
          f"under Wine; the references natively, reading the same BMP files, the command-line "
          f"ones including their start)")

    # The writers' goals: their time alone and their files against the
    # reference encoder's on the same BMP files.
    goals = [("JPEG writer q90 1x1 (optimised tables) vs cjpeg", ("cjpeg", 90, 1, 0), 1.0, 0.95),
             ("PNG writer vs PIL level 6", "png-pil", 0.9, 0.97)]
    print()
    print(f"{'goals':48}{'time':>7}{'goal':>7}{'size':>7}{'goal':>7}")
    for label, key, time_goal, size_goal in goals:
        if key not in rows:
            continue
        r = rows[key]
        time_ratio, size_ratio = r.writer / r.theirs, r.ours_bytes / r.their_bytes
        met = "met" if time_ratio <= time_goal and size_ratio <= size_goal else "missed"
        print(f"{label:48}{time_ratio:>7.2f}{time_goal:>7.2f}{size_ratio:>7.3f}{size_goal:>7.2f}  {met}")

    if decodes:
        print()
        print("File to picture (GetPicture from memory, under Wine; native: djpeg from the "
              "file to a PPM thrown away, including its start, or PIL's open and load)")
        print(f"{'':32}{'MP':>7}{'pixlode s':>11}{'platform s':>12}{'native s':>10}"
              f"{'vs platform':>13}{'vs native':>11}{'ns/pixel':>10}")
        for quality in sorted({q for (_, q) in decodes}, reverse=True):
            keys = [k for k in sorted(decodes) if k[1] == quality]
            mp = sum(pictures[i][0] * pictures[i][1] for i, _ in keys) / 1e6
            ours = sum(decodes[k][1] for k in keys)
            platform = sum(decodes[k][2] for k in keys)
            djpeg = 0.0
            for k in keys:
                path = os.path.join(work, decodes[k][0])
                djpeg += median_time(repeat, lambda: run(["djpeg", "-outfile", os.devnull, path]))
            label = f"JPEG q{quality} {'1x1' if quality >= 90 else '2x2'} vs djpeg"
            print(f"{label:32}{mp:>7.1f}{ours:>11.2f}{platform:>12.2f}{djpeg:>10.2f}"
                  f"{ours / platform:>13.2f}{ours / djpeg:>11.2f}{ours / mp * 1000:>10.1f}")
    if png_decodes:
        keys = sorted(png_decodes)
        mp = sum(pictures[i][0] * pictures[i][1] for i in keys) / 1e6
        ours = sum(png_decodes[i][0] for i in keys)
        platform = sum(png_decodes[i][1] for i in keys)
        pil = sum(median_time(repeat, lambda: Image.open(os.path.join(work, f"photo{i}.png")).load())
                  for i in keys)
        print(f"{'PNG vs PIL':32}{mp:>7.1f}{ours:>11.2f}{platform:>12.2f}{pil:>10.2f}"
              f"{ours / platform:>13.2f}{ours / pil:>11.2f}{ours / mp * 1000:>10.1f}")

    if pool:
        print()
        print(f"All pictures at once, {threads} threads (pixlode: one process, a pool of threads; "
              f"references: {threads} processes at a time)")
        print(f"{'':44}{'one by one s':>14}{'pool s':>9}{'speed-up':>10}{'ref pool s':>12}"
              f"{'pool ratio':>12}")
        sources = [os.path.join(work, f"photo{i}.bmp") for i in sorted(pictures)]

        def native_pool(make_command):
            def work_all():
                with concurrent.futures.ThreadPoolExecutor(threads) as executor:
                    list(executor.map(lambda s: run(make_command(s)), sources))
            return median_time(repeat, work_all)

        def pil_pool():
            # Worker processes started before the clock runs, as pixlode's
            # threads cost nothing to start either.
            with concurrent.futures.ProcessPoolExecutor(threads) as executor:
                list(executor.map(pil_png, [s + ".warm" for s in sources[:threads]], [True] * threads))
                return median_time(repeat, lambda: list(executor.map(pil_png, sources)))

        references = {
            "jpg": ("JPEG q90 1x1 optimised", "cjpeg -optimize",
                    lambda: native_pool(lambda s: cjpeg_command(90, 1, s, s + ".pool.jpg"))),
            "png": ("PNG", "PIL level 6", pil_pool),
        }
        for fmt, (n, serial, parallel) in pool.items():
            label, ref_label, measure = references[fmt]
            theirs = measure()
            print(f"{label + ' vs ' + ref_label:44}{serial:>14.2f}{parallel:>9.2f}"
                  f"{serial / parallel:>10.2f}{theirs:>12.2f}{parallel / theirs:>12.2f}")


if __name__ == "__main__":
    main()
