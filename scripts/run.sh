#!/usr/bin/env bash
# Installs what is missing, builds, and starts KranzlwettEx from the staged program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/stage/KranzlwettEx
