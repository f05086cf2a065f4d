#!/usr/bin/env bash
# Builds Lumora and runs the demo: a scripted session of the Python front end over example worlds.
# Without a display the session runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
lumora_install_packages
lumora_install_webviewer
lumora_build build
run=(/usr/bin/python3 examples/demo.py "$@")
if [ -z "${DISPLAY:-}" ]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
PYTHONPATH=build/python "${run[@]}"
