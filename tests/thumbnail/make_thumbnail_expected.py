#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes thumbnail_expected.tsv: the JPEG thumbnail exiftool finds in each
corpus file (its ThumbnailImage).

One line per file that has one: file name, the thumbnail's length in bytes,
its CRC-32 (as zlib computes it, eight hex digits), and the width and height
exiftool reads from the thumbnail itself, separated by tabs.
Run it again when the corpus changes:  tests/thumbnail/make_thumbnail_expected.py
"""
import json
import os
import subprocess
import sys
import zlib

sys.dont_write_bytecode = True  # no __pycache__ beside the tests
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "metadata"))
from exiftool_expected import CORPUS, corpus_files, write_tsv

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "thumbnail_expected.tsv")


def main():
    lines = []
    for f in corpus_files((".jpg", ".jpeg", ".tif", ".tiff", ".nef")):
        thumbnail = subprocess.run(["exiftool", "-b", "-q", "-q", "-ThumbnailImage", f], cwd=CORPUS,
                                   capture_output=True).stdout
        if not thumbnail:
            continue
        size = subprocess.run(["exiftool", "-j", "-q", "-q", "-n", "-ImageWidth", "-ImageHeight", "-"],
                              input=thumbnail, check=True, capture_output=True).stdout
        record = json.loads(size)[0]
        lines.append("%s\t%d\t%08x\t%d\t%d" % (f, len(thumbnail), zlib.crc32(thumbnail),
                                               record["ImageWidth"], record["ImageHeight"]))
    write_tsv(OUT, __file__, lines)


if __name__ == "__main__":
    main()
