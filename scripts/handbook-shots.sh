#!/usr/bin/env bash
# Photographs the program's windows for the handbook into build/stage/Handbuch/bilder.
# Fails when a window cannot be opened.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target handbook_shots
QT_QPA_PLATFORM=offscreen build/tests/handbook_shots build/stage
