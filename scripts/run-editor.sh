#!/usr/bin/env bash
# Installs what the project needs, builds the editor and starts it. Pass --demo to use
# the emulated pedal when no pedal is attached.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A window needs a display; on a machine without one, say how to get a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  case " $* " in *" --help "*|*" -h "*|*" --version "*|*" -v "*) ;; *)
    echo "No display to show the editor on. Run it under a virtual one:" >&2
    echo "  xvfb-run -a scripts/run-editor.sh $*" >&2
    exit 1 ;;
  esac
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWEN_TESTS=OFF
cmake --build build --parallel "$(nproc)"
exec build/editor/Marrowen_Editor "$@"
