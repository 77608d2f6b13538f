#!/usr/bin/env bash
# Installs what the project needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test with ctest. Any sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${MARROWEN_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARROWEN_SANITIZE=ON \
  -DMARROWEN_TESTS=ON -DMARROWEN_BENCH=ON  # the benchmarks are built (not run) so they keep compiling
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
