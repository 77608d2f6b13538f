#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan, runs each for a bounded
# time, one after another, and prints a summary: executions and findings per target.
#   scripts/fuzz.sh [seconds per target (default 60)] [target ...]
# The seed corpus in tests/fuzz/corpus/ is read, never written: new inputs go to the
# run's own folder (MARROWEN_FUZZ_OUT, default build-fuzz/runs), findings beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh fuzz
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reply_decoder state_readout hex_headers preset_file version
                                     bootloader_frames link_readers settings_file cli_arguments
                                     update_signature http_rules)
build=${MARROWEN_FUZZ_BUILD_DIR:-build-fuzz}
out=${MARROWEN_FUZZ_OUT:-$build/runs}
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARROWEN_FUZZ=ON >/dev/null
cmake --build "$build" --parallel 2 --target "${targets[@]/#/fuzz_}"

summary=()
status=0
for t in "${targets[@]}"; do
  dir="$out/$t"
  mkdir -p "$dir/corpus" "$dir/findings"
  log="$dir/log.txt"
  echo "== fuzz_$t for ${seconds}s"
  set +e
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
    nice "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  findings=$(find "$dir/findings" -type f | wc -l)
  [ $rc -eq 0 ] && [ "$findings" -eq 0 ] || status=1
  summary+=("$(printf '%-20s %12s executions %4d findings (exit %d)' "$t" "${runs:-?}" "$findings" "$rc")")
done
echo
echo "fuzz summary (${seconds}s per target):"
printf '  %s\n' "${summary[@]}"
exit $status
