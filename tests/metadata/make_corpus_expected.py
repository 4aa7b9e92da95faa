#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes corpus_expected.tsv: what exiftool reads from each corpus file.

One line per value: file name, key, value, separated by tabs. Bytes below
0x20, above 0x7E and the backslash are written as \\xHH. Numbers are
exiftool's numeric values (-n); GPS coordinates are degrees,minutes,seconds;
the comment is the COM segment's raw bytes; IPTC values are as stored.
Run it again when the corpus changes:  tests/metadata/make_corpus_expected.py
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the tests
from exiftool_expected import CORPUS, HERE, corpus_files, escape, exiftool_json, write_tsv

OUT = os.path.join(HERE, "corpus_expected.tsv")

NUMERIC = {
    "IFD0:Make": "Make",
    "IFD0:Model": "Model",
    "ExifIFD:DateTimeOriginal": "DateTimeOriginal",
    "ExifIFD:ExposureTime": "ExposureTime",
    "ExifIFD:FNumber": "FNumber",
    "ExifIFD:FocalLength": "FocalLength",
    "ExifIFD:ISO": "ISOSpeedRatings",
    "ExifIFD:Flash": "Flash",
    "ExifIFD:ExifImageWidth": "ExifImageWidth",
    "ExifIFD:ExifImageHeight": "ExifImageLength",
    "IFD0:XResolution": "XResolution",
    "IFD0:Orientation": "Orientation",
}
GPS = {"GPS:GPSLatitude": "GPSLatitude", "GPS:GPSLongitude": "GPSLongitude"}
IPTC = {"IPTC:Keywords": "Keywords", "IPTC:Caption-Abstract": "Caption"}


def exiftool(args, files):
    return exiftool_json(["-G1", "-m", "-q", "-q"] + args, files)


def main():
    files = corpus_files((".jpg", ".jpeg", ".tif", ".tiff", ".nef"))
    numeric = exiftool(["-n"] + ["-" + k for k in NUMERIC], files)
    gps = exiftool(["-c", "%d,%d,%.6f"] + ["-" + k for k in GPS], files)
    # IPTC strings as stored: exiftool reads them as Latin-1 and writes them back so.
    iptc = exiftool(["-charset", "iptc=Latin", "-L"] + ["-" + k for k in IPTC], files)
    lines = []
    for f in files:
        for table, keys in ((numeric, NUMERIC), (gps, GPS), (iptc, IPTC)):
            record = table.get(f, {})
            for tag, key in keys.items():
                if tag not in record:
                    continue
                values = record[tag] if isinstance(record[tag], list) else [record[tag]]
                for v in values:
                    raw = str(v).encode("latin-1", "replace") if table is iptc else str(v).encode("utf-8")
                    lines.append("%s\t%s\t%s" % (f, key, escape(raw)))
        # The COM segment as bytes (-b gives it without any conversion).
        comment = subprocess.run(["exiftool", "-b", "-m", "-q", "-q", "-File:Comment", f],
                                 cwd=CORPUS, check=True, capture_output=True).stdout
        if comment:
            lines.append("%s\tComment\t%s" % (f, escape(comment)))
    write_tsv(OUT, __file__, lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
