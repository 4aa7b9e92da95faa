#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes makernote_expected.tsv: maker-note values as exiftool reads them.

One line per value: file name, the maker table's tag name, exiftool's value
(-n: numbers as stored, texts with their trailing blanks). Bytes below 0x20,
above 0x7E and the backslash are written as \\xHH. "Compression Rate" is the
Canon camera-settings quality code that the info text shows.
Run it again when the corpus changes:  tests/metadata/make_makernote_expected.py
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the tests
from exiftool_expected import HERE, corpus_files, escape, exiftool_json, write_tsv

OUT = os.path.join(HERE, "makernote_expected.tsv")

# exiftool group:tag -> name in the maker table
TAGS = {
    "Canon:CanonImageType": "ImageType",
    "Canon:CanonFirmwareVersion": "FirmwareVersion",
    "Canon:OwnerName": "OwnerName",
    "Canon:Quality": "Compression Rate",
    "Nikon:Quality": "Quality",
    "Nikon:WhiteBalance": "WhiteBalance",
    "Olympus:SpecialMode": "SpecialMode",
    "Olympus:Quality": "JpegQual",
    "FujiFilm:Quality": "Quality",
    "FujiFilm:Sharpness": "Sharpness",
    "Casio:RecordingMode": "RecordingMode",
    "Casio:Quality": "Quality",
}


def main():
    files = corpus_files((".jpg", ".nef", ".tif"))
    # Texts in Latin-1, so that every byte stays one character; the run goes
    # on where exiftool reports an error for a file.
    records = exiftool_json(["-n", "-G1", "-a", "-charset", "Latin"] + ["-" + t for t in TAGS], files,
                            encoding="latin-1", check=False)
    lines = []
    for name, record in records.items():
        for key, tag in TAGS.items():
            if key in record:
                lines.append("%s\t%s\t%s" % (name, tag, escape(str(record[key]).encode("latin-1", "replace"))))
    write_tsv(OUT, __file__, lines)


if __name__ == "__main__":
    main()
