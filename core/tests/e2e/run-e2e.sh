#!/usr/bin/env bash
# Runs one end-to-end scenario: the real program (carrying a test page) in a WebKitGTK
# window under Xvfb on a private session bus, driven through WebKitWebDriver.
# Usage: run-e2e.sh <scenario .mjs> <path to the program (quorvantel-desktop-e2e)> <output folder>
#
# The scenario finds its scratch folder in QV_E2E_SCRATCH: the XDG folders (WebKit and Mesa
# write caches there, the program its store, log and vault files) and bin/, first on PATH, with
# a stand-in xdg-open that only records the addresses it is given in bin/opened.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scenario=$here/$1
app=$(realpath "$2")
out=$3
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QV_E2E_SCRATCH=$scratch
export XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
mkdir -p "$scratch/bin"
cat >"$scratch/bin/xdg-open" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$1" >>"$(dirname "$0")/opened.txt"
SCRIPT
chmod +x "$scratch/bin/xdg-open"
export PATH=$scratch/bin:$PATH
# dbus-run-session: the hand-over needs a bus, and without one GLib starts a session bus that
# outlives the test. A keyring unlocked without a prompt (its file in the scratch data folder)
# gives the sign-in its Secret Service.
export QV_E2E_SCENARIO=$scenario QV_E2E_APP=$app QV_E2E_OUT=$(realpath "$out")
xvfb-run -a -s "-screen 0 1920x1080x24" \
  dbus-run-session -- bash -c '
    eval "$(printf %s e2e | gnome-keyring-daemon --unlock --components=secrets)"
    exec node "$QV_E2E_SCENARIO" --app "$QV_E2E_APP" --out "$QV_E2E_OUT"'
