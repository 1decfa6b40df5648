#!/usr/bin/env bash
# Fails, listing them, when source files under src/, tests/ or bench/ differ from .clang-format.
# `clang-format -i <file>` mends a file.
set -euo pipefail
cd "$(dirname "$0")/.."
off=()
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    off+=("$file")
  fi
done < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ ${#off[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format asks:"
  printf '  %s\n' "${off[@]}"
  exit 1
fi
