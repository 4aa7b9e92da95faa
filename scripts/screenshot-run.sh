# Sourced by the screenshot scripts, from the repository's top folder:
# builds one of the README's screenshot programs and runs it on a virtual
# screen.
source scripts/setup.sh

# sortiva_screenshot TARGET ARG...: installs what is missing, builds TARGET
# in build/ and runs it under Xvfb with the arguments (docs/ made first).
sortiva_screenshot() {
  local target=$1
  shift
  sortiva_setup
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target "$target"
  mkdir -p docs
  xvfb-run -a -s "-screen 0 1280x800x24" "build/src/app/$target" "$@"
}
