#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every .ts file of translations/ is up to date with the sources and
# translates every text: lupdate run over the sources changes nothing, and no
# entry is left unfinished. A new or changed text without its translation
# fails here.
# Usage: translations_check.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
# The windows' sources and the Qt-free rooms that mark texts with SORTIVA_TEXT.
sources=("$src"/src/app/*.cpp "$src"/src/app/*.h "$src"/src/app/windows/*.cpp "$src"/src/app/windows/*.h
         "$src"/src/files/*.cpp "$src"/src/imaging/*.cpp "$src"/src/workspace/*.cpp)
ts_files=("$src"/translations/sortiva_*.ts)
[ ${#ts_files[@]} -gt 0 ] || { echo "no translations/sortiva_*.ts"; exit 1; }

status=0
for ts in "${ts_files[@]}"; do
  name=$(basename "$ts")
  cp "$ts" "$work/$name"
  # The options of the update_translations target (src/app/CMakeLists.txt).
  "$lupdate" -no-obsolete -locations none -silent -tr-function-alias QT_TRANSLATE_NOOP+=SORTIVA_TEXT \
    "${sources[@]}" -ts "$work/$name"
  if ! cmp -s "$ts" "$work/$name"; then
    echo "$name is not up to date with the sources; run: cmake --build build --target update_translations"
    diff -u "$ts" "$work/$name" | head -40 || true
    status=1
  fi
  if grep -q 'type="unfinished"' "$work/$name"; then
    echo "$name leaves these texts untranslated:"
    grep -B2 'type="unfinished"' "$work/$name" | grep -o '<source>.*' || true
    status=1
  fi
done
exit $status
