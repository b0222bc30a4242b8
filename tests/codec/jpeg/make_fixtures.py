#!/usr/bin/env python3
"""Makes the JPEG files the decoder tests read (run from anywhere; writes
beside this script). The pictures are drawn here: gradients, sharp edges,
fine texture and noise, at sizes that are no multiple of a block or an
MCU; libjpeg-turbo's cjpeg (setup installs it) codes them in every way the
tests cover. The files are kept in the repository, so that the tests need
no encoder; run this again only to change the set.
"""
import math
import os
import random
import subprocess
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def picture(width, height, seed):
    rnd = random.Random(seed)
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            r = 40 + 180 * x / max(1, width - 1)
            g = 200 - 150 * y / max(1, height - 1)
            b = 128 + 90 * math.sin(x * 0.7) * math.cos(y * 0.45)
            if (x // 7 + y // 5) % 3 == 0:  # sharp-edged patches, saturated
                r, g, b = 250, 20, 240 - b / 2
            noise = rnd.randint(-12, 12)
            pixels[x, y] = tuple(max(0, min(255, int(v + noise))) for v in (r, g, b))
    return image


# name: (width, height, grey, cjpeg options)
CASES = {
    "s444": (61, 43, False, ["-sample", "1x1", "-quality", "92"]),
    "s422": (61, 43, False, ["-sample", "2x1"]),
    "s420": (61, 43, False, ["-sample", "2x2"]),
    "s411": (61, 43, False, ["-sample", "4x1"]),
    "s440": (61, 43, False, ["-sample", "1x2"]),
    "s311": (61, 43, False, ["-sample", "3x1"]),
    "s420_one_pixel": (1, 1, False, ["-sample", "2x2"]),
    "s420_one_mcu": (16, 16, False, ["-sample", "2x2"]),
    "s420_q100": (61, 43, False, ["-sample", "2x2", "-quality", "100"]),
    "s420_optimized": (61, 43, False, ["-sample", "2x2", "-optimize"]),
    "s420_restart_rows": (203, 77, False, ["-sample", "2x2", "-restart", "1"]),
    "s444_restart_blocks": (203, 77, False, ["-sample", "1x1", "-restart", "3B"]),
    "grey": (61, 43, True, []),
    "grey_restart": (203, 77, True, ["-restart", "5B"]),
    "progressive_420": (203, 77, False, ["-sample", "2x2", "-progressive"]),
    "progressive_444": (61, 43, False, ["-sample", "1x1", "-progressive"]),
    "progressive_422_restart": (203, 77, False, ["-sample", "2x1", "-progressive", "-restart", "2B"]),
    "progressive_grey": (61, 43, True, ["-progressive"]),
    # Left to the platform decoder.
    "arithmetic": (61, 43, False, ["-sample", "2x2", "-arithmetic"]),
    "rgb": (61, 43, False, ["-rgb"]),
    "quant16": (61, 43, False, ["-quality", "3"]),
}


def main():
    with tempfile.TemporaryDirectory() as work:
        for name, (width, height, grey, options) in CASES.items():
            image = picture(width, height, name)
            source = os.path.join(work, name + (".pgm" if grey else ".ppm"))
            (image.convert("L") if grey else image).save(source)
            target = os.path.join(HERE, name + ".jpg")
            subprocess.run(["cjpeg", *options, "-outfile", target, source], check=True)


if __name__ == "__main__":
    main()
