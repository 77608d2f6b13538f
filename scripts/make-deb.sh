#!/usr/bin/env bash
# Builds the Debian package: an optimised build configured for /usr, then cpack.
# Prints the package's path; install it with `apt-get install ./<path>` (as root, or with sudo).
# Arguments go to cmake, e.g. -DMARROWEN_PACKAGE_MAINTAINER="Name <address>" for a
# published package, with the update server and key of the release.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${MARROWEN_DEB_BUILD_DIR:-build-deb}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DMARROWEN_UPDATER_INSTALLED_PATH=/usr/bin/Marrowen_Win_Updater \
  -DMARROWEN_TESTS=OFF -DMARROWEN_BENCH=OFF "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
# The build folder may be given relative to the source tree or as an absolute path.
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
ls "$build"/marrowen-mk3-editor_*.deb
