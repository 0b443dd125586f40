#!/usr/bin/env bash
# Threads and memory of the app's UI process beside the minimal WebKitGTK shell
# (../shared/bench/minimal-shell), both started the same way: one Xvfb, a private session bus
# each, empty data folders. Each program runs until its numbers settle, then is sampled.
# Usage: core/bench/shell/run-footprint-bench.sh [rounds]   (after a dev build of the app and
# `npm run build`; QV_BENCH_APP picks another build of the app)
set -euo pipefail
cd "$(dirname "$0")/../../.."
rounds=${1:-3}
app=$(realpath "${QV_BENCH_APP:-build/dev/core/quorvantel-desktop}")
shell_source=${QV_MINIMAL_SHELL:-../shared/bench/minimal-shell}

cmake -S "$shell_source" -B build/minimal-shell -G Ninja >/dev/null
cmake --build build/minimal-shell >/dev/null
shell=$(realpath build/minimal-shell/spike-shell)

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
read -r -t 15 display_number <"$scratch/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display_number

descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# Prints "threads ui_rss_kib tree_rss_kib" for program once its thread count and memory have
# held still for three seconds with its web process up (or after 45 s).
measure() {
  local program=$1 home=$scratch/home-$RANDOM
  mkdir -p "$home"
  XDG_CACHE_HOME=$home/cache XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config \
    dbus-run-session -- "$program" >"$home/out.log" 2>&1 &
  local session=$! pid= candidate
  for _ in $(seq 100); do
    for candidate in $(pgrep -P "$session"); do
      [ "$(readlink "/proc/$candidate/exe")" = "$program" ] && pid=$candidate
    done
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "$program did not start" >&2; exit 1; }
  local history=() threads rss tree sample
  for _ in $(seq 90); do
    sleep 0.5
    threads=$(ls "/proc/$pid/task" | wc -l)
    rss=$(rss_kib "$pid")
    tree=$rss
    for candidate in $(descendants "$pid"); do
      tree=$((tree + $(rss_kib "$candidate")))
    done
    [ "$tree" -gt "$rss" ] || continue  # the web process is not up yet
    history+=("$threads $rss")
    [ ${#history[@]} -ge 6 ] || continue
    sample=$(printf '%s\n' "${history[@]: -6}" | awk '
      NR == 1 {t = $1; lo = $2; hi = $2}
      {if ($1 != t) moved = 1; if ($2 < lo) lo = $2; if ($2 > hi) hi = $2}
      END {print (moved || hi > lo * 1.01) ? "moving" : "still"}')
    [ "$sample" = still ] && break
  done
  kill "$pid" 2>/dev/null || true
  wait "$session" 2>/dev/null || true
  echo "$threads $rss $tree"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$scratch/app" && : >"$scratch/shell"
for round in $(seq "$rounds"); do
  read -r at ar atree < <(measure "$app")
  read -r st sr stree < <(measure "$shell")
  echo "$at $ar $atree" >>"$scratch/app"
  echo "$st $sr $stree" >>"$scratch/shell"
  printf 'round %d: app %d threads, UI RSS %d MiB, tree %d MiB | minimal shell %d threads, UI RSS %d MiB, tree %d MiB\n' \
    "$round" "$at" $((ar / 1024)) $((atree / 1024)) "$st" $((sr / 1024)) $((stree / 1024))
done

column_median() { cut -d' ' -f"$2" "$scratch/$1" | median; }
report() {
  local label=$1 field=$2 unit=$3 a s
  a=$(column_median app "$field")
  s=$(column_median shell "$field")
  awk -v l="$label" -v a="$a" -v s="$s" -v u="$unit" 'BEGIN {
    d = (u == "MiB") ? 1024 : 1
    printf "%-22s app %8.1f %s   minimal shell %8.1f %s   ratio %.2f\n", l, a / d, u, s / d, u, a / s }'
}
echo "median of $rounds rounds:"
report "UI process threads" 1 ""
report "UI process RSS" 2 MiB
report "process tree RSS" 3 MiB
