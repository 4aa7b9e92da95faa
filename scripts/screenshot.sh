#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes docs/main-window.png: the real windows under Xvfb with a few corpus
# pictures opened, the strip beside the main window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/screenshot-run.sh
corpus=tests/corpus
sortiva_screenshot sortiva-screenshot docs/main-window.png \
  "$PWD/$corpus/DSCN0010.jpg" "$PWD/$corpus/canon-ixus.jpg" "$PWD/$corpus/fujifilm-dx10.jpg" \
  "$PWD/$corpus/kodak-dc210.jpg" "$PWD/$corpus/olympus-c960.jpg" "$PWD/$corpus/sanyo-vpcg250.jpg" \
  "$PWD/$corpus/sony-cybershot.jpg" "$PWD/$corpus/Konica_Minolta_DiMAGE_Z3.jpg"
echo "Wrote docs/main-window.png"
