#!/usr/bin/env bash
# Builds Lumora and runs every test: the whole suite (C++ and Python) under a virtual X server, then
# the C++ tests again built with AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
lumora_install_packages
lumora_install_webviewer

XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24")

echo "== build"
lumora_build build
echo "== tests"
"${XVFB[@]}" ctest --test-dir build --output-on-failure -LE bench -j2

echo "== sanitizer build (address, undefined)"
lumora_build build-asan -DLUMORA_SANITIZE=ON -DLUMORA_PYTHON=OFF -DLUMORA_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"${XVFB[@]}" ctest --test-dir build-asan --output-on-failure -L cpp -j2

echo "== fuzz targets (bounded)"
bash tools/fuzz.sh "${LUMORA_FUZZ_SECONDS:-30}"
echo "== all tests passed"
