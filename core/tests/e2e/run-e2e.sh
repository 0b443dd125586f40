#!/usr/bin/env bash
# End-to-end check of the desktop shell: the real program (carrying the fixture page) in a
# WebKitGTK window under Xvfb, driven through WebKitWebDriver.
# Usage: run-e2e.sh <path to quorvantel-desktop-e2e> <output folder for screenshots>
set -euo pipefail
app=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# WebKit and Mesa write caches under the XDG folders; keep them out of the user's home.
export XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
# dbus-run-session: without it GLib starts a session bus that outlives the test.
xvfb-run -a -s "-screen 0 1920x1080x24" \
  dbus-run-session -- node "$here/shell_e2e.mjs" --app "$app" --out "$(realpath "$out")"
