#!/usr/bin/env bash
# Builds every libFuzzer target with clang-14 and runs each for a bounded time (seconds, default 30)
# with its dictionary, starting from its kept corpus. New crashers are written to .fuzz/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DLUMORA_FUZZ=ON -DLUMORA_SANITIZE=ON \
  -DLUMORA_PYTHON=OFF -DLUMORA_BENCH=OFF -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
mapfile -t targets < <(find . -path ./build\* -prune -o -name '*_fuzz.cpp' -print | xargs -rn1 basename | sed 's/\.cpp$//' | sort -u)
if ((${#targets[@]} == 0)); then echo "no fuzz targets"; exit 0; fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  src=$(find . -path ./build\* -prune -o -name "$t.cpp" -print | head -n1)
  dir=$(dirname "$src")
  work=.fuzz/$t; mkdir -p "$work/new"
  dict=(); [ -f "$dir/$t.dict" ] && dict=(-dict="$dir/$t.dict")
  corpus=(); [ -d "$dir/${t}_corpus" ] && corpus=("$dir/${t}_corpus")
  echo "== fuzz $t for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 build-fuzz/bin/"$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=10 -artifact_prefix="$work/" "${dict[@]}" "$work/new" "${corpus[@]}" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "fuzz target $t failed; the input is in $work/ (add it to ${dir}/${t}_corpus once fixed)"
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$work/log" || tail -n 1 "$work/log"
done
