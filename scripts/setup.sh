# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Sortiva needs to build, test and run; sourced by ./test and ./run.
# As root the Debian packages are installed with apt-get; otherwise the exact
# command is printed and the script stops.

SORTIVA_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  # Keeps the compilations of unchanged sources for ./test's next run.
  ccache
  qt6-base-dev libxcb1-dev libjpeg62-turbo-dev libjpeg-turbo-progs
  libgtest-dev libgmock-dev libbenchmark-dev
  libimage-exiftool-perl exiv2 libexiv2-dev
  # The numbers written into XMP sidecars: Exempi, Adobe's XMP toolkit.
  libexempi-dev
  xvfb xauth locales
  # A font whose characters are all one width, for the report window.
  fonts-dejavu-core
  clang libclang-rt-14-dev
  desktop-file-utils appstream man-db
  # The package check: lintian, and hardening-check from devscripts.
  lintian devscripts
  # sortiva-cli's JSON output, and the readers its tests check it with.
  nlohmann-json3-dev jq
  # The windows' translations: lupdate and lrelease with their CMake
  # functions, and Qt's own translations of its dialogs.
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
)
# A locale with a decimal comma, for the number-format tests.
SORTIVA_COMMA_LOCALE=de_DE.UTF-8

sortiva_missing_packages() {
  local p
  for p in "${SORTIVA_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

sortiva_have_comma_locale() {
  locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qx 'de_de.utf8'
}

sortiva_setup() {
  local missing
  missing=$(sortiva_missing_packages | tr '\n' ' ')
  if [ -n "${missing// /}" ]; then
    if [ "$(id -u)" -eq 0 ]; then
      echo "== Installing: $missing"
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq
      # shellcheck disable=SC2086
      apt-get install -y -qq --no-install-recommends $missing >/dev/null
    else
      echo "Missing packages. Install them with:" >&2
      echo "  sudo apt-get install -y $missing" >&2
      exit 1
    fi
  fi
  if ! sortiva_have_comma_locale; then
    if [ "$(id -u)" -eq 0 ]; then
      echo "== Generating the locale $SORTIVA_COMMA_LOCALE"
      grep -q "^$SORTIVA_COMMA_LOCALE UTF-8" /etc/locale.gen 2>/dev/null ||
        echo "$SORTIVA_COMMA_LOCALE UTF-8" >> /etc/locale.gen
      locale-gen >/dev/null
    else
      echo "The locale $SORTIVA_COMMA_LOCALE is missing. Generate it with:" >&2
      echo "  echo '$SORTIVA_COMMA_LOCALE UTF-8' | sudo tee -a /etc/locale.gen && sudo locale-gen" >&2
      exit 1
    fi
  fi
}
