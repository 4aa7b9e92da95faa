#!/usr/bin/env bash
# Remakes docs/preview-and-strip.png and docs/view-window.png: the real
# windows under Xvfb with a few corpus pictures opened, one previewed, one
# thumbnail of the strip clicked, one picture in the view window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
sortiva_setup
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target sortiva-viewers-screenshot
# Paths relative to the repository, so the pictures show no machine's folders.
corpus=tests/corpus
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x800x24" build/src/app/sortiva-viewers-screenshot \
  docs/preview-and-strip.png docs/view-window.png "$corpus/canon-ixus.jpg" "$corpus/DSCN0010.jpg" \
  "$corpus/DSCN0010.jpg" "$corpus/canon-ixus.jpg" "$corpus/fujifilm-dx10.jpg" "$corpus/kodak-dc210.jpg" \
  "$corpus/olympus-c960.jpg" "$corpus/sanyo-vpcg250.jpg" "$corpus/sony-cybershot.jpg"
echo "Wrote docs/preview-and-strip.png and docs/view-window.png"
