#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the strip under a real window manager (openbox by default, or the
# one named as the first argument): starts Sortiva on a virtual screen with
# two corpus pictures, prints what the strip asks of the manager and what the
# manager allows it, minimises the strip through the manager, unticks and
# ticks "View all picture", and fails unless the strip is then mapped and in
# the Normal state. Needs an existing build/ and: apt-get install xvfb
# x11-utils xdotool openbox
set -u
cd "$(dirname "$0")/.."
wm=${1:-openbox}
for tool in Xvfb xprop xwininfo xdotool "$wm"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
app=build/src/app/sortiva
[ -x "$app" ] || { echo "build $app first" >&2; exit 2; }

display=:$((90 + RANDOM % 100))
state=$(mktemp -d)
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display XDG_STATE_HOME=$state
cleanup() {
  kill "${app_pid:-}" "${wm_pid:-}" "$xvfb" 2>/dev/null
  rm -rf "$state"
}
trap cleanup EXIT
sleep 1
"$wm" >/dev/null 2>&1 &
wm_pid=$!
sleep 1
corpus=tests/corpus
"$app" "$corpus/Canon_40D.jpg" "$corpus/DSCN0010.jpg" >/dev/null 2>&1 &
app_pid=$!
sleep 5

strip=$(xdotool search --name '^All picture$' | head -1)
main=$(xdotool search --name '^Sortiva ' | head -1)
[ -n "$strip" ] && [ -n "$main" ] || { echo "the windows did not come up" >&2; exit 1; }
echo "== The strip as $wm manages it"
xprop -id "$strip" _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE _NET_WM_ALLOWED_ACTIONS WM_STATE

echo "== Minimised through $wm, then \"View all picture\" unticked and ticked"
xdotool windowminimize "$strip"
sleep 1
xprop -id "$strip" WM_STATE | grep 'window state'
xdotool windowactivate --sync "$main"
sleep 1
# The check box "View all picture" stands at 167, 36 (97 x 17) in the main window.
for _ in untick tick; do
  xdotool mousemove --window "$main" 175 44 click 1
  sleep 2
done
xprop -id "$strip" WM_STATE | grep 'window state'
if xwininfo -id "$strip" | grep -q 'Map State: IsViewable' &&
  xprop -id "$strip" WM_STATE | grep -q 'window state: Normal'; then
  echo "OK: the strip is mapped and Normal"
else
  echo "FAILED: the strip did not come back" >&2
  exit 1
fi
