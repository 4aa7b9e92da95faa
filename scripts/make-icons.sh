#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the icon's PNGs from its SVG (needs rsvg-convert: apt-get install librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" org.sortiva.Sortiva.svg -o "${size}x${size}/org.sortiva.Sortiva.png"
done
