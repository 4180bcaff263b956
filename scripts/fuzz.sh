#!/usr/bin/env bash
# Builds the parser fuzz targets of fuzz/ (clang, libFuzzer, ASan and UBSan)
# in build-fuzz and runs each for a bounded time, several at once:
#   fuzz.sh [SECONDS]    (default 60 seconds a target)
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what it
# finds new in build-fuzz/corpus/<target>/ for the next run. A crash, leak,
# time-out (10 s for one input) or memory blow-up (2 GiB) fails the run: the
# input is written to build-fuzz/findings/<target>/ and printed in Base64
# with the fuzzer's report, since a CI log may be all there is.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: fuzz.sh [SECONDS]" >&2
  exit 2
fi
rss_limit_mb=2048
timeout_seconds=10
# Memory per fuzzer running: its RSS limit and the sanitizers' own.
run_mem_kb=$((3 * 1024 * 1024))
findings_base64_bytes=65536

./scripts/setup.sh
dir=build-fuzz
# -O1 keeps the targets fast without losing the sanitizers' stack traces.
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DKILN_BUILD_FUZZ=ON -DKILN_BUILD_TESTS=OFF -DKILN_BUILD_BENCH=OFF > /dev/null
cmake --build "$dir" -j "$(./scripts/build-jobs.sh)" --target fuzzers

mapfile -t targets < <(sed -n 's/^kiln_fuzzer(\([a-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt)
parallel=$(nproc)
mem_parallel=$(awk -v per="$run_mem_kb" '/MemAvailable/ { print int($2 / per) }' /proc/meminfo)
[ "${mem_parallel:-0}" -ge 1 ] || mem_parallel=1
[ "$mem_parallel" -lt "$parallel" ] && parallel=$mem_parallel
echo "fuzz: ${#targets[@]} targets, $seconds s each, $parallel at a time"

logs="$dir/logs"
mkdir -p "$logs"
run_target() {
  local name="$1"
  local findings="$dir/findings/$name"
  mkdir -p "$dir/corpus/$name" "$findings"
  rm -f "$findings"/*
  set +e
  "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb="$rss_limit_mb" -timeout="$timeout_seconds" \
    -print_final_stats=1 -artifact_prefix="$findings/" "$dir/corpus/$name" "fuzz/corpus/$name" \
    > "$logs/$name.log" 2>&1
  echo $? > "$logs/$name.rc"
}

running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  log="$logs/$name.log"
  rc=$(cat "$logs/$name.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  final=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' || true)
  echo "fuzz: $name: ${runs:-?} runs, ${final:-no coverage line}, exit code $rc"
  findings=("$dir/findings/$name"/*)
  if [ "$rc" != 0 ] || [ -e "${findings[0]}" ]; then
    failed+=("$name")
    echo "---- fuzz: $name failed; the end of its report ($log):"
    tail -n 80 "$log"
    for finding in "${findings[@]}"; do
      [ -e "$finding" ] || continue
      echo "---- fuzz: $name input $finding ($(stat -c %s "$finding") bytes), Base64:"
      head -c "$findings_base64_bytes" "$finding" | base64 -w 0
      echo
    done
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]}; the inputs are in $dir/findings/<target>/ (replay one: $dir/fuzz/fuzz_<target> FILE)" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
