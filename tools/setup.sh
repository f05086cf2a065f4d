#!/usr/bin/env bash
# Installs the Debian packages Lumora builds and tests with (skipped when all are present), then
# configures and builds the project into build/. Sourced by demo.sh and test.sh.
set -euo pipefail

LUMORA_PACKAGES=(
  build-essential cmake pkg-config git
  libwxgtk3.2-dev libglib2.0-dev xvfb xauth libgl1-mesa-dri mesa-utils libosmesa6-dev
  libepoxy-dev libegl-dev libegl-mesa0
  libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libglu1-mesa-dev libstb-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  liblapack-dev libopenblas-dev libgtest-dev libbenchmark-dev
  python3-dev python3-numpy python3-pytest pybind11-dev python3-pybind11 libssl-dev
  clang-14 libclang-rt-14-dev
  libboost-dev nginx-light duktape-dev
  ffmpeg python3-pil
  # the world page's test loads it in a headless browser
  chromium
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

# The WebGL viewer of the world pages, pinned by resources/webviewer/package-lock.json; the build
# copies it into the main-page folder, so pages load it from our own server, with no internet.
lumora_install_webviewer() {
  if ! command -v npm >/dev/null; then
    echo "== npm not found: world pages will show no 3D view (install nodejs and npm)"
    return 0
  fi
  [ -d resources/webviewer/node_modules/x_ite/dist ] || npm ci --prefix resources/webviewer --ignore-scripts --no-audit --no-fund
}

# lumora_build <build dir> [cmake options...]
lumora_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DPython3_EXECUTABLE=/usr/bin/python3 -DPYTHON_EXECUTABLE=/usr/bin/python3 "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
