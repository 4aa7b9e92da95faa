#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes docs/compare-view.png: the real sortiva under Xvfb and openbox,
# driven by xdotool as a user would: Enter in the list shows the first
# picture, C compares it with the next, a middle click on the left pane goes
# to 100 % at that point, Tab frames the right pane. The list is kept in a
# scratch folder, never the user's. Needs xvfb, xdotool, openbox, x11-apps
# (xwd) and imagemagick (convert).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/compare-view.png
corpus=tests/corpus

# On the virtual screen (the script runs itself there with --inside).
inside() {
  local scratch=$1
  export XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  openbox >/dev/null 2>&1 &
  sleep 1
  build/src/app/sortiva "$corpus/35-empty.jpg" "$corpus/canon_hdr_NO.jpg" "$corpus/30-type_error.jpg" \
    >/dev/null 2>&1 &
  local app=$!
  local main
  main=$(xdotool search --sync --name '^Sortiva' | head -1)
  xdotool windowactivate --sync "$main"
  sleep 1
  xdotool key Return
  local view
  view=$(xdotool search --sync --name '^View' | head -1)
  xdotool windowsize --sync "$view" 1100 640 windowmove --sync "$view" 60 40 windowactivate --sync "$view"
  sleep 4
  xdotool key c
  sleep 4
  # The pointer on the left pane, a third across and halfway down.
  eval "$(xdotool getwindowgeometry --shell "$view")"
  xdotool mousemove --sync $((X + WIDTH / 6)) $((Y + HEIGHT / 2 - 40)) click 2
  # Both pictures decoded at full size (slower on a busy machine).
  sleep 10
  xdotool key Tab
  sleep 1
  xwd -root -silent | convert xwd:- -crop 1120x720+50+0 +repage "$out"
  kill "$app"
}

if [ "${1:-}" = --inside ]; then
  inside "$2"
  exit
fi
source scripts/setup.sh
sortiva_setup
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target sortiva
mkdir -p docs
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$scratch"
echo "Wrote $out"
