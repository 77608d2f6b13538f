#!/usr/bin/env bash
# Renders the editor's icon from its SVG into the PNG sizes that are installed beside it.
# Run after changing the SVG and commit the PNGs (needs rsvg-convert: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/linux/icons"
name=com.tarvo.MarrowenMK3Editor
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$name.svg" -o "${name}_${size}.png"
done
