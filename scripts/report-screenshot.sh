#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes docs/report-window.png: the report window under Xvfb with the full
# report of a Canon corpus picture, as "More Exif Infos" leaves it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/screenshot-run.sh
# A path relative to the repository, so the picture shows no machine's folders.
sortiva_screenshot sortiva-report-screenshot docs/report-window.png tests/corpus/Canon_PowerShot_S40.jpg
echo "Wrote docs/report-window.png"
