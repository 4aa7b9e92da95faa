#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch folder as a package would (prefix /usr)
# and checks what lands there: exactly the expected files, a desktop entry
# and AppStream data that their validators accept, manual pages that render
# without a warning, icons of the sizes their folders name, and programs that
# start from the installed place.
# Usage: install_check.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

id=org.sortiva.Sortiva
expected=$(sort <<EOF2
usr/bin/sortiva
usr/bin/sortiva-cli
usr/share/applications/$id.desktop
usr/share/doc/sortiva/changelog.gz
usr/share/doc/sortiva/copyright
usr/share/icons/hicolor/256x256/apps/$id.png
usr/share/icons/hicolor/48x48/apps/$id.png
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/man/man1/sortiva-cli.1.gz
usr/share/man/man1/sortiva.1.gz
usr/share/metainfo/$id.metainfo.xml
usr/share/sortiva/translations/sortiva_de.qm
EOF2
)
actual=$(cd "$root" && find . -type f -printf '%P\n' | sort)
if [ "$actual" != "$expected" ]; then
  fail "installed files differ from the expected layout:"
  diff <(echo "$expected") <(echo "$actual") >&2 || true
fi

share="$root/usr/share"
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=sortiva %F' "$share/applications/$id.desktop" || fail "the desktop entry does not start sortiva %F"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >&2; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream data has no release $version"

for page in sortiva sortiva-cli; do
  file="$share/man/man1/$page.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null) || fail "man $page"
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
  zcat "$file" | grep -q "Sortiva $version" || fail "man $page does not name release $version"
done

# The installed programs start from their place and name the release.
bin="$root/usr/bin"
[ "$("$bin/sortiva-cli" --version)" = "sortiva-cli $version" ] || fail "installed sortiva-cli --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/sortiva" --version)" = "sortiva $version" ] ||
  fail "installed sortiva --version"

# The manual page of sortiva-cli names every command and every option that
# the commands' own help gives.
page=$(zcat "$share/man/man1/sortiva-cli.1.gz")
commands=$("$bin/sortiva-cli" --help | sed -n '/^commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
[ -n "$commands" ] || fail "sortiva-cli --help lists no commands"
for command in $commands; do
  grep -q "^\.BI\? $command\b" <<<"$page" || fail "man sortiva-cli lacks the command $command"
  for option in $("$bin/sortiva-cli" "$command" --help | grep -o -- '--[a-z-]\+' | sort -u); do
    grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" <<<"$page" || fail "man sortiva-cli lacks $command $option"
  done
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for size in 48 256; do
  got=$(png_size "$share/icons/hicolor/${size}x${size}/apps/$id.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}px icon is $got"
done

exit $((failures > 0))
