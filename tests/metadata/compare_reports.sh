#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Records or compares what `sortiva-cli report` and `sortiva-cli info` (plain
# and --json) print for every file of the given corpus folders, each file on
# its own: standard output, standard error and the exit status. A change to
# the metadata reader that must not change any report line is checked so:
#
#   tests/metadata/compare_reports.sh record  CLI OUTDIR CORPUS...
#   tests/metadata/compare_reports.sh compare CLI OUTDIR CORPUS...
#
# compare prints every file whose output differs from the recorded one and
# fails when there is any (or when a recorded file is missing).
set -euo pipefail
mode=$1 cli=$2 out=$3
shift 3
export LC_ALL=C
files=0 differ=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for corpus in "$@"; do
  tag=$(basename "$(dirname "$corpus")")-$(basename "$corpus")
  for file in "$corpus"/*; do
    [ -f "$file" ] || continue
    name=$tag--$(basename "$file")
    for command in "report" "report --json" "info" "info --json"; do
      key=$name--${command// /}
      target=$out/$key
      [ "$mode" = compare ] && target=$tmp/$key
      # shellcheck disable=SC2086
      set +e
      "$cli" $command "$file" >"$target.out" 2>"$target.err"
      echo $? >"$target.rc"
      set -e
      if [ "$mode" = compare ]; then
        for part in out err rc; do
          if ! cmp -s "$target.$part" "$out/$key.$part"; then
            echo "differs: $file ($command, $part)"
            differ=$((differ + 1))
          fi
        done
      fi
    done
    files=$((files + 1))
  done
done
echo "$mode: $files files, 4 outputs each; $differ differences"
[ "$differ" -eq 0 ]
