#!/usr/bin/env bash
# Remakes docs/report-window.png: the report window under Xvfb with the full
# report of a Canon corpus picture, as "More Exif Infos" leaves it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
sortiva_setup
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target sortiva-report-screenshot
mkdir -p docs
# A path relative to the repository, so the picture shows no machine's folders.
xvfb-run -a -s "-screen 0 1280x800x24" build/src/app/sortiva-report-screenshot docs/report-window.png \
  tests/corpus/Canon_PowerShot_S40.jpg
echo "Wrote docs/report-window.png"
