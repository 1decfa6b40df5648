#!/usr/bin/env bash
# Builds both programs and packs them into build/kranzlwettex_<version>_amd64.deb, then checks the
# package with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target KranzlwettEx Vorlagenwerk package_files
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/kranzlwettex_*_amd64.deb)
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb"
fi
echo "$deb"
