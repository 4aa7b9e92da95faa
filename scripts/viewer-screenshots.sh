#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes docs/preview-and-strip.png and docs/view-window.png: the real
# windows under Xvfb with a few corpus pictures opened, one previewed, one
# thumbnail of the strip clicked, one picture in the view window reached by
# numbering the one before it. Under openbox where it is installed, so that
# the view window's caption shows.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/screenshot-run.sh
# Paths relative to the repository, so the pictures show no machine's folders.
corpus=tests/corpus
SORTIVA_SCREENSHOT_WM=openbox sortiva_screenshot sortiva-viewers-screenshot docs/preview-and-strip.png docs/view-window.png \
  "$corpus/canon-ixus.jpg" "$corpus/DSCN0010.jpg" \
  "$corpus/DSCN0010.jpg" "$corpus/canon-ixus.jpg" "$corpus/fujifilm-dx10.jpg" "$corpus/kodak-dc210.jpg" \
  "$corpus/olympus-c960.jpg" "$corpus/sanyo-vpcg250.jpg" "$corpus/sony-cybershot.jpg"
echo "Wrote docs/preview-and-strip.png and docs/view-window.png"
