#!/usr/bin/env bash
# Takes the README's picture: the --demo editor's main window with the parameter panel,
# after Connect, choosing the first effect and Request, under a virtual X server.
#   scripts/screenshot.sh [look number, default 0]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
look=${1:-0}
build=${MARROWEN_SCREENSHOT_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWEN_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target look_gallery
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/tools/look_gallery" "$pictures" >/dev/null
mkdir -p docs
cp "$pictures/look$look-main-and-panel.png" docs/main-window-and-panel.png
echo "docs/main-window-and-panel.png"
