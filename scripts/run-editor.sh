#!/usr/bin/env bash
# Installs what the project needs, builds the editor and starts it. Pass --demo to use
# the emulated pedal when no pedal is attached.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWEN_TESTS=OFF
cmake --build build --parallel "$(nproc)"
exec build/editor/Marrowen_Editor "$@"
