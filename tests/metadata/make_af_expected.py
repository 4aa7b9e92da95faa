#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes af_expected.tsv: the AF areas of the corpus files, made from the
values exiftool decodes from their maker notes.

One line per file whose maker note has an AF record this reader knows:
file name, maker, the frame the coordinates count in (width, height), the
AF area mode as exiftool prints it ("" where the record has none), the
stored picture's size (exiftool's File:ImageWidth and ImageHeight), then the
areas used in that frame, "x,y,width,height,inFocus" joined by ";"
(inFocus 1, 0 or - where not recorded).

The areas are placed here from exiftool's numbers by the rules the reader
documents (makernotes/af_area.h and the maker files); what this checks is
that the reader finds the same records, items, byte orders and masks.
Run it again when the corpus changes:  tests/metadata/make_af_expected.py
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the tests
from exiftool_expected import HERE, corpus_files, exiftool_json, write_tsv

OUT = os.path.join(HERE, "af_expected.tsv")

CANON = ["NumAFPoints", "ValidAFPoints", "AFImageWidth", "AFImageHeight", "AFAreaWidth", "AFAreaHeight",
         "AFAreaWidths", "AFAreaHeights", "AFAreaXPositions", "AFAreaYPositions", "AFPointsInFocus",
         "AFPointsSelected", "AFAreaMode"]
NIKON = ["AFAreaMode", "AFPoint", "AFPointsInFocus", "ContrastDetectAF", "PhaseDetectAF", "AFImageWidth",
         "AFImageHeight", "AFAreaXPosition", "AFAreaYPosition", "AFAreaWidth", "AFAreaHeight"]
OTHER = ["FujiFilm:FocusPixel", "Olympus:AFAreas", "ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight",
         "IFD0:Model", "File:ImageWidth", "File:ImageHeight"]

# Nikon's named points (AFPoint number and AFPointsInFocus bit): centres in
# 10000ths of the frame, boxes of 400 x 600 of them.
NIKON_POINTS = [(5000, 5000), (5000, 3300), (5000, 6700), (3500, 5000), (6500, 5000), (3500, 3700),
                (6500, 3700), (3500, 6300), (6500, 6300), (2200, 5000), (7800, 5000)]


def numbers(value):
    return [int(v) for v in str(value).split()]


def area(x, y, w, h, focus):
    return "%d,%d,%d,%d,%s" % (x, y, w, h, "-" if focus is None else int(focus))


def canon(r, printed):
    n = r["Canon:NumAFPoints"]
    valid = min(r["Canon:ValidAFPoints"], n)
    fw, fh = r["Canon:AFImageWidth"], r["Canon:AFImageHeight"]
    widths = numbers(r["Canon:AFAreaWidths"]) if "Canon:AFAreaWidths" in r else [r["Canon:AFAreaWidth"]] * n
    heights = numbers(r["Canon:AFAreaHeights"]) if "Canon:AFAreaHeights" in r else [r["Canon:AFAreaHeight"]] * n
    xs, ys = numbers(r["Canon:AFAreaXPositions"]), numbers(r["Canon:AFAreaYPositions"])
    focus = int(r.get("Canon:AFPointsInFocus", 0))
    selected = int(r.get("Canon:AFPointsSelected", 0)) if "EOS" in r["IFD0:Model"] else 0
    y_up = "EOS" in r["IFD0:Model"]
    mode = printed.get("Canon:AFAreaMode", "")
    used, every = [], []
    for i in range(valid):
        w, h = widths[i], heights[i]
        if w <= 0 or h <= 0:
            continue
        x = fw // 2 + xs[i] - w // 2
        y = fh // 2 + (-ys[i] if y_up else ys[i]) - h // 2
        a = area(x, y, w, h, focus >> i & 1)
        every.append(a)
        if focus >> i & 1 or selected >> i & 1:
            used.append(a)
    if not used and len(every) == 1:
        used = every
    if "Canon:AFAreaMode" in r and r["Canon:AFAreaMode"] == 0:
        used = []
    return "Canon", fw, fh, mode, used


def nikon(r, printed):
    if r.get("Nikon:ContrastDetectAF") == 1:
        w, h = r["Nikon:AFAreaWidth"], r["Nikon:AFAreaHeight"]
        x, y = r["Nikon:AFAreaXPosition"] - w // 2, r["Nikon:AFAreaYPosition"] - h // 2
        return ("Nikon", r["Nikon:AFImageWidth"], r["Nikon:AFImageHeight"], printed["Nikon:AFAreaMode"],
                [area(x, y, w, h, None)])
    chosen, focus = r["Nikon:AFPoint"], int(r["Nikon:AFPointsInFocus"])
    used = []
    for i, (cx, cy) in enumerate(NIKON_POINTS):
        if i == chosen or focus >> i & 1:
            used.append(area(cx - 200, cy - 300, 400, 600, focus >> i & 1))
    return "Nikon", 10000, 10000, printed["Nikon:AFAreaMode"], used


def fujifilm(r):
    x, y = numbers(r["FujiFilm:FocusPixel"])
    return "Fujifilm", r.get("ExifIFD:ExifImageWidth", 0), r.get("ExifIFD:ExifImageHeight", 0), "", \
        [area(x, y, 0, 0, None)]


def olympus(r):
    used = []
    for v in numbers(r["Olympus:AFAreas"]):
        if v:
            left, top, right, bottom = v >> 24, v >> 16 & 255, v >> 8 & 255, v & 255
            used.append(area(left, top, right - left, bottom - top, None))
    return "Olympus", 255, 255, "", used


def main():
    files = corpus_files((".jpg", ".nef", ".tif"))
    tags = ["-Canon:" + t for t in CANON] + ["-Nikon:" + t for t in NIKON] + ["-" + t for t in OTHER]
    raw = exiftool_json(["-n", "-G1", "-a"] + tags, files, check=False)
    printed = exiftool_json(["-G1", "-a", "-Canon:AFAreaMode", "-Nikon:AFAreaMode"], files, check=False)
    lines = []
    for name in files:
        r, p = raw.get(name, {}), printed.get(name, {})
        if "Canon:NumAFPoints" in r:
            found = canon(r, p)
        elif "Nikon:AFPoint" in r or r.get("Nikon:ContrastDetectAF") == 1:
            found = nikon(r, p)
        elif "FujiFilm:FocusPixel" in r:
            found = fujifilm(r)
        elif "Olympus:AFAreas" in r:
            found = olympus(r)
        else:
            continue
        maker, fw, fh, mode, used = found
        lines.append("\t".join([name, maker, str(fw), str(fh), mode, str(r.get("File:ImageWidth", "-")),
                                str(r.get("File:ImageHeight", "-")), ";".join(used)]))
    write_tsv(OUT, __file__, lines)


if __name__ == "__main__":
    main()
