#!/usr/bin/env bash
# Builds the benchmarks (optimised, without sanitizers) and runs every one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${MARROWEN_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWEN_SANITIZE=OFF \
  -DMARROWEN_TESTS=OFF -DMARROWEN_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"
status=0
for b in "$build"/bench/bin/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" || status=1
done
exit $status
