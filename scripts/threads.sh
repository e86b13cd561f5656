#!/usr/bin/env bash
# The same files on any number of threads: every shot of the town and, when the assimp test
# models are installed, of the IFC house, rendered full to PNG, SVG and PDF and recorded to a
# render file on 1, 2, 3, 8 and all threads, compared byte for byte with one thread's; then
# the house's full render to PNG timed on one thread and on all, and a turntable of it with one
# job and with four (whole processes, best of three).
# Exit status 1 when a file differs or a run fails.
set -uo pipefail
build=${1:-build}
facet=$(realpath "$build/facet")
root=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
all=$(nproc)
house=/usr/share/assimp/models/IFC/AC14-FZK-Haus.ifc
drawings=("$root/samples/town")
if [ -r "$house" ]; then
  printf 'mesh %s up y\ncamera MAIN target 5 5 3 eye -20 -25 15\nlight SUN distant from -20 -25 40 to 5 5 0\nshot MAIN MAIN SUN\n' \
    "$house" > "$work/house.drw"
  drawings+=("$work/house")
fi
bad=0
for d in "${drawings[@]}"; do
  name=$(basename "$d")
  shots=$("$facet" --list-shots "$d" | cut -d' ' -f1)
  for t in 1 2 3 8 "$all"; do
    out="$work/$name-$t"
    mkdir -p "$out"
    {
      echo "tofile on"
      for s in $shots; do printf 'shot %s\nfull %s/%s\n' "$s" "$out" "$s"; done
      echo "tofile off"
      echo "hardcopy on"
      for s in $shots; do
        echo "shot $s"
        for ext in png svg pdf; do echo "full $out/$s.$ext"; done
      done
    } > "$work/job.fsc"
    if ! (cd "$work" && FACET_HEADLESS=1 FACET_THREADS=$t "$facet" -B -S"$work/job" "$d" > /dev/null 2>&1); then
      echo "$name on $t threads: the run failed"
      bad=1
    fi
  done
  for t in 2 3 8 "$all"; do
    if diff -r "$work/$name-1" "$work/$name-$t" > /dev/null; then
      echo "$name: $(ls "$work/$name-1" | wc -l) files on $t threads the same as on one"
    else
      echo "$name: the files on $t threads differ from one thread's"
      bad=1
    fi
  done
done
if [ -r "$house" ]; then
  best() {   # threads, then more arguments: the best wall time of three runs, in seconds
    local b= t=$1
    shift
    for k in 1 2 3; do
      local t0 t1
      rm -rf "$work/time"
      mkdir -p "$work/time"
      t0=$(date +%s.%N)
      FACET_THREADS=$t "$facet" --render "$work/house" --quiet "$@" > /dev/null 2>&1
      t1=$(date +%s.%N)
      b=$(echo "$t0 $t1 $b" | awk '{ d = $2 - $1; print ($3 == "" || d < $3) ? d : $3 }')
    done
    echo "$b"
  }
  ratio() { echo "$1 $2" | awk '{ printf "%.2f", $1 / $2 }'; }
  one=$(best 1 -o "$work/time.png") many=$(best "$all" -o "$work/time.png")
  echo "house full render to PNG: $one s on 1 thread, $many s on $all threads ($(ratio "$one" "$many")x)"
  # A turntable of eight frames: one job on one thread, one job on every thread, four jobs.
  turn=(--turntable 8 -o "$work/time/")
  j1=$(best 1 "${turn[@]}" --jobs 1) jall=$(best "$all" "${turn[@]}" --jobs 1) j4=$(best "$all" "${turn[@]}" --jobs 4)
  echo "house turntable of 8 frames: --jobs 1 on 1 thread $j1 s, on $all threads $jall s, --jobs 4 $j4 s" \
    "($(ratio "$j1" "$j4")x and $(ratio "$jall" "$j4")x faster)"
fi
exit $bad
