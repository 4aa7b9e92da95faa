#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Applies the naming rule of .clang-tidy (constants kName, private and
# protected members camelCase_, public fields PascalCase) to the whole tree:
# every source of the program, the tests, the benchmarks and the fuzzers.
# The tree is left changed, not committed; review the diff, build and test,
# commit it as one commit and list that commit in .git-blame-ignore-revs.
# The same tree gives the same result, and a second run changes nothing.
#
#   scripts/apply-naming.sh [BUILD_FOLDER]     (default: build-naming)
#
# Needs clang++, clang-tidy, clang-apply-replacements and clang-format of
# LLVM 14 (Debian: clang clang-tidy clang-tools clang-format), and jq.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-naming}
jobs=$(nproc 2>/dev/null || echo 2)
start=$SECONDS

for tool in clang++ clang-tidy clang-apply-replacements clang-format jq; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "apply-naming: $tool is missing (sudo apt-get install -y clang clang-tidy clang-tools clang-format jq)" >&2
    exit 1
  fi
done

# Every target, so that every source is seen with the flags it is built
# with: the fuzzers need clang, and clang-tidy reads clang's flags anyway.
echo "== Configuring $build (every target, clang)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      -DSORTIVA_BUILD_APP=ON -DSORTIVA_BUILD_TESTS=ON -DSORTIVA_BUILD_BENCH=ON -DSORTIVA_BUILD_FUZZ=ON >/dev/null

# Only what the sources include from the build folder has to exist: the
# files Qt's moc writes. Nothing is compiled.
mapfile -t autogen < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*_autogen\): .*/\1/p' | sort -u)
if [ "${#autogen[@]}" -gt 0 ]; then
  echo "== Running moc for ${#autogen[@]} targets"
  cmake --build "$build" -j "$jobs" --target "${autogen[@]}" >/dev/null
fi

# Each source once (the window tests share their fixture's sources), the
# build folder's generated sources left out, in a stable order.
database=$build/naming
mkdir -p "$database"
jq --arg root "$root/" '
  map(select(.file | startswith($root) and (ltrimstr($root) | test("^(src|tests|bench|fuzzers)/"))))
  | unique_by(.file)' "$build/compile_commands.json" >"$database/compile_commands.json"
count=$(jq length "$database/compile_commands.json")
echo "== clang-tidy over $count sources"

# Each source's fixes go into a file of their own; clang-apply-replacements
# then applies a change that several sources ask for in a shared header once,
# refuses fixes that disagree, and formats the changed lines with
# .clang-format. Nothing is changed unless every source was read.
fixes=$(mktemp -d)
trap 'rm -rf "$fixes"' EXIT
escaped_root=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
header_filter="^$escaped_root/(src|tests|bench|fuzzers)/"
jq -r '.[].file' "$database/compile_commands.json" | awk '{ printf "%d\t%s\n", NR, $0 }' >"$fixes/sources"
tidy_one() {
  local number=${1%%$'\t'*} file=${1#*$'\t'}
  if ! clang-tidy -quiet -p "$database" --header-filter "$header_filter" \
         --export-fixes "$fixes/$number.yaml" "$file" >"$fixes/$number.log" 2>&1; then
    echo "apply-naming: clang-tidy failed on $file:" >&2
    grep -E "error:" "$fixes/$number.log" | head -20 >&2
    return 1
  fi
}
export -f tidy_one
export fixes database header_filter
if ! tr '\n' '\0' <"$fixes/sources" | xargs -0 -P "$jobs" -I{} bash -c 'tidy_one "$1"' _ {}; then
  echo "apply-naming: nothing was changed" >&2
  exit 1
fi
if grep -qs "ReplacementText" "$fixes"/*.yaml; then
  echo "== Applying the renames and formatting the changed lines"
  clang-apply-replacements -format -style=file "$fixes"
else
  echo "== Nothing to rename"
fi

echo "== Done in $((SECONDS - start)) s"
git --no-pager diff --stat | tail -1
