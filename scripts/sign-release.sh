#!/usr/bin/env bash
# Signs a release's two programs with minisign and writes the files the update server
# serves, laid out as the server's paths:
#   download/marrowen-editor-version.php                   the editor's version, e.g. 1.6
#   download/update/Marrowen_Editor_Update(.minisig)       the editor and its signature
#   download/update/Marrowen_Win_Updater_Version.php       the updater's version
#   download/update/Marrowen_Win_Updater(.minisig)         the updater and its signature
# Each version is read from the version record inside the program itself, and the
# signature's trusted comment is "file:NAME version:VERSION", which the programs check.
#
# Usage: scripts/sign-release.sh SECRET_KEY EDITOR UPDATER OUTPUT_FOLDER
#   SECRET_KEY     the release's minisign secret key (minisign asks for its password)
#   EDITOR         the built Marrowen_Editor (build/editor/Marrowen_Editor)
#   UPDATER        the built Marrowen_Win_Updater (build/updater/Marrowen_Win_Updater)
#   OUTPUT_FOLDER  receives the download/ tree to upload to the server
set -euo pipefail
if [ $# -ne 4 ]; then
  sed -n '2,17p' "$0" >&2
  exit 2
fi
key=$1 editor=$2 updater=$3 out=$4
command -v minisign >/dev/null || { echo "minisign is needed (apt-get install minisign)" >&2; exit 1; }

# "major.minor" of the record "\x7fMarrowenFileVersion:a.b.c.d" in a program file.
version_of() {
  local record
  record=$(grep -a -o $'\x7f''MarrowenFileVersion:[0-9]*\.[0-9]*\.[0-9]*\.[0-9]*' "$1" | head -n 1) || true
  [ -n "$record" ] || { echo "no version record in $1" >&2; exit 1; }
  record=${record#*:}
  echo "${record%.*.*}"
}

mkdir -p "$out/download/update"
publish() {  # program file, name on the server, version file
  local program=$1 name=$2 version_file=$3 version
  version=$(version_of "$program")
  install -m 0644 "$program" "$out/download/update/$name"
  printf '%s' "$version" > "$version_file"
  minisign -S -s "$key" -m "$out/download/update/$name" -x "$out/download/update/$name.minisig" \
    -t "file:$name version:$version"
  echo "$name $version signed"
}
publish "$editor" Marrowen_Editor_Update "$out/download/marrowen-editor-version.php"
publish "$updater" Marrowen_Win_Updater "$out/download/update/Marrowen_Win_Updater_Version.php"
