# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the screenshot scripts, from the repository's top folder:
# builds one of the README's screenshot programs and runs it on a virtual
# screen.
source scripts/setup.sh

# sortiva_screenshot TARGET ARG...: installs what is missing, builds TARGET
# in build/ and runs it under Xvfb with the arguments (docs/ made first).
# With SORTIVA_SCREENSHOT_WM naming a window manager that is installed
# (openbox, say), it runs on the virtual screen too, so that the pictures
# show the windows' title bars with their captions.
sortiva_screenshot() {
  local target=$1
  shift
  sortiva_setup
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target "$target"
  mkdir -p docs
  local wm=${SORTIVA_SCREENSHOT_WM:-}
  if [ -n "$wm" ] && command -v "$wm" >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x800x24" \
      sh -c '"$1" >/dev/null 2>&1 & sleep 1; shift; exec "$@"' sh "$wm" "build/src/app/$target" "$@"
  else
    xvfb-run -a -s "-screen 0 1280x800x24" "build/src/app/$target" "$@"
  fi
}
