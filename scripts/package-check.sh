#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package and checks it as a user would get it: its fields,
# its files, and, as root, that `apt-get install ./sortiva_*.deb` gives a
# working sortiva-cli on PATH and a menu entry; the package is removed again.
# CI runs it after ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

deb=$(./package | tail -n 1)
echo "== Checking $deb"
version=$(dpkg-deb --field "$deb" Version)
[ "$(basename "$deb")" = "sortiva_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $deb"
[ "$(dpkg-deb --field "$deb" Section)" = graphics ] || fail "section is not graphics"
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libstdc++6 libjpeg62-turbo libqt6widgets6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb --field "$deb" Description | wc -l)" -gt 3 ] || fail "the description is short"
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(dpkg-deb --field "$deb" Maintainer)" || fail "the maintainer has no address"
grep -q '\bxdg-utils\b' <<<"$(dpkg-deb --field "$deb" Recommends)" || fail "Recommends lacks xdg-utils"
grep -q '\bqt6-translations-l10n\b' <<<"$(dpkg-deb --field "$deb" Recommends)" ||
  fail "Recommends lacks qt6-translations-l10n"

id=org.sortiva.Sortiva
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for file in ./usr/bin/sortiva ./usr/bin/sortiva-cli ./usr/share/applications/$id.desktop \
            ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
            ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/icons/hicolor/256x256/apps/$id.png \
            ./usr/share/man/man1/sortiva.1.gz ./usr/share/man/man1/sortiva-cli.1.gz \
            ./usr/share/doc/sortiva/copyright ./usr/share/doc/sortiva/changelog.gz \
            ./usr/share/sortiva/translations/sortiva_de.qm; do
  grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done

# Both programs as packed carry Debian's hardening (stack protector,
# FORTIFY, RELRO, BIND_NOW, PIE). Control-flow protection is not among the
# flags Debian 12 builds its packages with (dpkg-buildflags, hardening=+all),
# so it is not asked for here; stack clash protection, also not among them,
# shows as "unknown", which passes.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in sortiva sortiva-cli; do
  hardening-check --nocfprotection "$unpacked/usr/bin/$program" >/dev/null ||
    { hardening-check "$unpacked/usr/bin/$program" >&2; fail "$program is not hardened"; }
done

# lintian: no error and no warning. What it still says is information only:
# binary-has-unneeded-section .comment (CPack strips the programs with plain
# `strip`, which keeps the compiler's note) and spelling-error-in-binary for
# "Comression", "Reponse", "surpressed" and "mor", texts the windows and the
# reports show exactly as written.
echo "== lintian"
lintian_status=0
tags=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
grep -v 'running with root privileges' <<<"$tags" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED installing the package: not root"
elif dpkg-query -W -f='${Status}' sortiva 2>/dev/null | grep -q 'install ok installed'; then
  echo "SKIPPED installing the package: a sortiva package is installed already and is left alone"
else
  echo "== Installing $deb"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null
  [ "$(command -v sortiva-cli)" = /usr/bin/sortiva-cli ] || fail "sortiva-cli is not /usr/bin/sortiva-cli on PATH"
  [ "$(sortiva-cli --version)" = "sortiva-cli $version" ] || fail "the installed sortiva-cli --version"
  picture="$PWD/tests/corpus/Canon_40D.jpg"
  out=$(cd / && sortiva-cli info "$picture") || fail "the installed sortiva-cli info failed"
  grep -q Canon <<<"$out" || fail "the installed sortiva-cli did not read the picture: $out"
  desktop-file-validate /usr/share/applications/$id.desktop || fail "the installed menu entry"
  dpkg -L sortiva | grep -qx /usr/share/sortiva/translations/sortiva_de.qm || fail "dpkg -L lacks the German translation"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq sortiva >/dev/null
  [ ! -e /usr/bin/sortiva-cli ] || fail "sortiva-cli stayed after removing the package"
fi

if [ "$failures" -gt 0 ]; then
  echo "== Package check: $failures failures" >&2
  exit 1
fi
echo "== Package check passed"
