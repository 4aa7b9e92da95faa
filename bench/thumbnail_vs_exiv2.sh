#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Extracting the EXIF thumbnail: Sortiva against exiv2 -et, in one run, over
# the corpus JPEGs taken PASSES times (default 8, that is 320 files):
#   1. one process for all files:  thumbnail_bench --write-to DIR FILE...
#                                  vs  exiv2 -et -f -l DIR FILE...
#   2. one process per file:       sortiva-cli thumbnail FILE OUT
#                                  vs  exiv2 -et -f -l DIR FILE
# Both tools write every thumbnail they find to a file. They take turns, so
# that the noise of a shared machine falls on both. Times are CPU time (user +
# system, children included) and wall time; the ratio is taken on CPU time,
# which a busy machine disturbs least. Case 1 runs five rounds and keeps the
# fastest of each tool; case 2 adds up the passes. Target: Sortiva at least 3 times faster
# at extracting (1.); in 2. starting a process costs both tools more than the
# extraction itself, and the start of /bin/true is shown for scale.
# thumbnail_bench run alone reports the time per file of extracting plus
# decoding, and the bytes read per file.
#
# usage: bench/thumbnail_vs_exiv2.sh BUILD_DIR [PASSES]
#   BUILD_DIR configured with -DSORTIVA_BUILD_BENCH=ON, with sortiva-cli and
#   thumbnail_bench built.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
build=${1:?usage: bench/thumbnail_vs_exiv2.sh BUILD_DIR [PASSES]}
passes=${2:-8}
cli="$build/src/cli/sortiva-cli"
bench="$build/bench/thumbnail_bench"
bench_require "$cli" "$bench"
bench_corpus "$passes"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/sortiva" "$out/exiv2"

ours_all() { "$bench" --write-to "$out/sortiva" "${files[@]}"; }
theirs_all() { exiv2 -et -f -l "$out/exiv2" "${files[@]}"; }
ours_each() { for f in "${corpus[@]}"; do name=${f##*/}; "$cli" thumbnail "$f" "$out/sortiva/${name%.jpg}-thumb.jpg"; done; }
theirs_each() { for f in "${corpus[@]}"; do exiv2 -et -f -l "$out/exiv2" "$f"; done; }
true_each() { for f in "${corpus[@]}"; do /bin/true; done; }

measure() { bench_time "$1"; }  # one call of the function named $1
declare -A wall cpu
for name in ours_all theirs_all ours_each theirs_each true_each; do wall[$name]=0; cpu[$name]=0; done
keep_min() {  # name "wall cpu": the fastest round stands, the least disturbed one
  read -r w c <<<"$2"
  if [ "${cpu[$1]}" = 0 ] || awk -v a="$c" -v b="${cpu[$1]}" 'BEGIN { exit !(a < b) }'; then
    wall[$1]=$w
    cpu[$1]=$c
  fi
}
for ((r = 0; r < 5; r++)); do
  keep_min ours_all "$(measure ours_all || true)"
  keep_min theirs_all "$(measure theirs_all || true)"
done
for ((p = 0; p < passes; p++)); do
  bench_add ours_each "$(measure ours_each || true)"
  bench_add theirs_each "$(measure theirs_each || true)"
  bench_add true_each "$(measure true_each || true)"
done

report() {  # label ours theirs count
  awk -v label="$1" -v oc="${cpu[$2]}" -v ow="${wall[$2]}" -v tc="${cpu[$3]}" -v tw="${wall[$3]}" -v n="$4" 'BEGIN {
    printf "%-26s sortiva %7.3f ms/file cpu (%7.3f wall)   exiv2 -et %7.3f ms/file cpu (%7.3f wall)   %5.1fx\n",
      label, 1000 * oc / n, 1000 * ow / n, 1000 * tc / n, 1000 * tw / n, (oc > 0 ? tc / oc : 0) }'
}
echo "$n files: $passes passes over ${#corpus[@]} corpus JPEGs; Sortiva wrote $(ls "$out/sortiva" | wc -l) distinct thumbnails, exiv2 $(ls "$out/exiv2" | wc -l)"
report "one process for all files" ours_all theirs_all "$n"
report "one process per file" ours_each theirs_each "$n"
awk -v c="${cpu[true_each]}" -v w="${wall[true_each]}" -v n="$n" \
  'BEGIN { printf "%-26s /bin/true %5.3f ms/file cpu (%7.3f wall)\n", "  (process start alone)", 1000 * c / n, 1000 * w / n }'
