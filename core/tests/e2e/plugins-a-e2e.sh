#!/usr/bin/env bash
# End-to-end checks of the logging, dialog, notification, store and opener plugins: the real
# program (carrying the fixture page) under Xvfb with a private session bus, driven through
# WebKitWebDriver, with a stand-in xdg-open first on PATH.
# Usage: plugins-a-e2e.sh <path to quorvantel-desktop-e2e> <output folder for screenshots>
set -euo pipefail
app=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
# The opener hands addresses to xdg-open from PATH: this one only records them.
mkdir -p "$scratch/bin"
cat >"$scratch/bin/xdg-open" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$1" >>"$(dirname "$0")/opened.txt"
SCRIPT
chmod +x "$scratch/bin/xdg-open"
export PATH=$scratch/bin:$PATH
xvfb-run -a -s "-screen 0 1920x1080x24" \
  dbus-run-session -- node "$here/plugins_a_e2e.mjs" --app "$app" --out "$(realpath "$out")" \
  --scratch "$scratch"
