#!/usr/bin/env bash
# End-to-end check of the single-instance hand-over and deep links: the real program in a
# WebKitGTK window under Xvfb on a private session bus, launched a second time beside it.
# Usage: plugins-b-e2e.sh <path to quorvantel-desktop-e2e> <output folder for screenshots>
set -euo pipefail
app=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
# The hand-over runs over the session bus: dbus-run-session gives the test a bus of its own.
xvfb-run -a -s "-screen 0 1920x1080x24" \
  dbus-run-session -- node "$here/plugins_b_e2e.mjs" --app "$app" --out "$(realpath "$out")"
