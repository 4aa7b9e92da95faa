#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reading metadata: whole-process times over the corpus JPEGs taken PASSES
# times (default 8, that is 320 files), all in one run, the tools taking turns:
#   sortiva-cli info FILE...      the info text of every file
#   sortiva-cli report FILE...    the full report of every file
#   exiv2 -pa FILE...             exiv2's listing of all EXIF, IPTC and XMP tags
#   reader_floor FILE...          opens each file, reads its segments up to the
#                                 start of scan, closes it; nothing more
# Times are CPU time (user + system) summed over ROUNDS rounds; wall time is
# shown too. Targets: report at least 5 times faster than exiv2 -pa, info
# within 2 times and report within 4 times the floor, and report's peak
# memory (maximum resident set) over all files below 20 MiB.
#
# usage: bench/reader_bench.sh BUILD_DIR [PASSES] [ROUNDS]
#   BUILD_DIR configured with -DSORTIVA_BUILD_BENCH=ON, with sortiva-cli and
#   reader_floor built.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
build=${1:?usage: bench/reader_bench.sh BUILD_DIR [PASSES] [ROUNDS]}
passes=${2:-8}
rounds=${3:-10}
cli="$build/src/cli/sortiva-cli"
floor="$build/bench/reader_floor"
bench_require "$cli" "$floor"
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (package time)" >&2; exit 2; }
bench_corpus "$passes"

declare -A command=(
  [floor]="$floor"
  [info]="$cli info"
  [report]="$cli report"
  [exiv2_pa]="exiv2 -pa"
)
names=(floor info report exiv2_pa)

# Prints "wall cpu" in seconds for one run of the tool named $1 over all files.
measure() {
  # shellcheck disable=SC2086
  bench_time ${command[$1]} "${files[@]}"
}
# Prints the peak resident set in KiB of one run of the tool named $1.
peak() {
  local out
  out=$(mktemp)
  # shellcheck disable=SC2086
  /usr/bin/time -f '%M' -o "$out" ${command[$1]} "${files[@]}" >/dev/null 2>&1 || true
  cat "$out"
  rm -f "$out"
}
declare -A wall cpu rss
for name in "${names[@]}"; do wall[$name]=0; cpu[$name]=0; rss[$name]=$(peak "$name"); done
for ((r = 0; r < rounds; r++)); do
  for name in "${names[@]}"; do
    bench_add "$name" "$(measure "$name" || true)"
  done
done

echo "$n files, $rounds rounds (CPU and wall seconds summed over the rounds; peak RSS of one run)"
printf '%-10s %9s %9s %10s\n' tool cpu_s wall_s peak_MiB
for name in "${names[@]}"; do
  printf '%-10s %9.3f %9.3f %10.1f\n' "$name" "${cpu[$name]}" "${wall[$name]}" \
    "$(awk -v k="${rss[$name]}" 'BEGIN { print k / 1024 }')"
done
ratio() { awk -v a="${cpu[$1]}" -v b="${cpu[$2]}" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "inf" }'; }
echo
echo "exiv2 -pa / report: $(ratio exiv2_pa report)  (target >= 5)"
echo "info / floor:       $(ratio info floor)  (target <= 2)"
echo "report / floor:     $(ratio report floor)  (target <= 4)"
echo "report peak memory: $(awk -v k="${rss[report]}" 'BEGIN { printf "%.1f", k / 1024 }') MiB  (target < 20)"
