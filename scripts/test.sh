#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test twice: in build/
# with warnings as errors, and in build-sanitize/ under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh

bash scripts/build.sh build -DKW_WERROR=ON
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

# A memory fault, a leak or undefined behaviour fails the test that ran into it. Leaks inside
# third-party libraries are suppressed by the library's name in tests/lsan.supp. The test programs
# also run while building, to list their tests, so the options hold for both steps.
(
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  bash scripts/build.sh build-sanitize -DKW_SANITIZE=ON -DKW_BENCHMARKS=OFF
  cd build-sanitize
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
)
