#!/usr/bin/env bash
# Runs the page-bridge benchmark in a real window under Xvfb.
# Usage: run-shell-bench.sh <path to qv_shell_bench>
set -euo pipefail
bench=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$bench" 2>/dev/null
