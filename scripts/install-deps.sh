#!/usr/bin/env bash
# Installs what building, running and testing need from Debian's archive.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n qt6-l10n-tools
  qt6-svg-dev qt6-image-formats-plugins
  libgl-dev libxkbcommon-dev
  libgtest-dev libbenchmark-dev
  sqlite3
  poppler-utils xvfb xauth
  libqpdf-dev qpdf libxlsxwriter-dev libminizip-dev fonts-liberation2 fonts-lato unzip
  qt6-charts-dev libcurl4-openssl-dev libssl-dev openssl python3-aiosmtpd
  libqt6opengl6-dev
  libreoffice-calc-nogui libreoffice-writer-nogui
  librsvg2-bin desktop-file-utils appstream x11-utils
  qt6-httpserver-dev qt6-websockets-dev libqrencode-dev chromium python3-html5lib
  libpq-dev postgresql
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
