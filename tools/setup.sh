#!/usr/bin/env bash
# Installs the Debian packages Lumora builds and tests with (skipped when all are present), then
# configures and builds the project into build/. Sourced by demo.sh and test.sh.
set -euo pipefail

LUMORA_PACKAGES=(
  build-essential cmake pkg-config git
  libwxgtk3.2-dev libglib2.0-dev xvfb xauth libgl1-mesa-dri mesa-utils libosmesa6-dev
  libepoxy-dev libegl-dev libegl-mesa0
  libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev libfontconfig-dev
  liblapack-dev libopenblas-dev libgtest-dev libbenchmark-dev
  python3-dev python3-numpy python3-pytest pybind11-dev python3-pybind11
  clang-14 libclang-rt-14-dev
  duktape-dev
)

lumora_install_packages() {
  local missing=()
  for p in "${LUMORA_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# lumora_build <build dir> [cmake options...]
lumora_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DPython3_EXECUTABLE=/usr/bin/python3 -DPYTHON_EXECUTABLE=/usr/bin/python3 "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
