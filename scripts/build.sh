#!/usr/bin/env bash
# Configures and builds everything into build/, or into the folder given first; further arguments
# are CMake options (-DKW_SANITIZE=ON, -DKW_WERROR=ON). The program folder is staged in <folder>/stage.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift $(($# > 0 ? 1 : 0))
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
