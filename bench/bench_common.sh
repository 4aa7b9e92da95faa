# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts, from the repository's top folder: the
# corpus files, the checks for the tools, and timing a command.

# bench_require TOOL...: stops with exit code 2 where a program is missing.
bench_require() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool: build it first" >&2; exit 2; }
  done
  command -v exiv2 >/dev/null || { echo "exiv2 is not installed" >&2; exit 2; }
}

# bench_corpus PASSES: corpus holds the corpus JPEGs, files them taken PASSES
# times, n the number of files.
bench_corpus() {
  local p
  corpus=(tests/corpus/*.jpg)
  files=()
  for ((p = 0; p < $1; p++)); do files+=("${corpus[@]}"); done
  n=${#files[@]}
}

# bench_time COMMAND...: prints "wall cpu" in seconds for one run of the
# command, cpu being user + system time, children included; its output is
# dropped.
bench_time() {
  local TIMEFORMAT='%3R %3U %3S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%s %.3f\n", $1, $2 + $3 }'
}

# bench_add NAME "wall cpu": adds the times to wall[NAME] and cpu[NAME] (the
# caller's associative arrays).
bench_add() {
  local w c
  read -r w c <<<"$2"
  wall[$1]=$(awk -v a="${wall[$1]}" -v b="$w" 'BEGIN { print a + b }')
  cpu[$1]=$(awk -v a="${cpu[$1]}" -v b="$c" 'BEGIN { print a + b }')
}
