#!/usr/bin/python3
"""Peers measured beside the plugin, with Pillow and numpy; prints one JSON line.

  peers.py colour FILE   dominant exact colour: decode to RGB, count with a flat table
  peers.py params LIST   per file: open, size, embedded profile, EXIF Interoperability index
"""
import json
import sys
import time

import numpy
from PIL import Image


def colour(path):
    start = time.perf_counter()
    with Image.open(path) as image:
        pixels = numpy.asarray(image.convert("RGB"))
    keys = (pixels[..., 0].astype(numpy.uint32) << 16) | \
        (pixels[..., 1].astype(numpy.uint32) << 8) | pixels[..., 2]
    counts = numpy.bincount(keys.ravel(), minlength=1 << 24)
    best = int(counts.argmax())
    seconds = time.perf_counter() - start
    return {"seconds": seconds, "count": int(keys.size), "key": best}


def params(listing):
    with open(listing) as source:
        paths = [line.strip() for line in source if line.strip()]
    answered = 0
    start = time.perf_counter()
    for path in paths:
        try:
            with Image.open(path) as image:
                _ = image.size
                _ = image.info.get("icc_profile")
                _ = image.getexif().get_ifd(0xA005).get(1)
                answered += 1
        except Exception:  # a damaged file counts as read, as the plugin's -3 does
            pass
    seconds = time.perf_counter() - start
    return {"seconds": seconds, "count": len(paths), "answered": answered}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("colour", "params"):
        print(__doc__, file=sys.stderr)
        return 2
    result = colour(sys.argv[2]) if sys.argv[1] == "colour" else params(sys.argv[2])
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
