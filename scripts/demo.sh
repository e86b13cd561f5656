#!/usr/bin/env bash
# The demo: runs the bundled script in batch mode on the sample town (no display needed),
# then lists the pictures and files it wrote.
set -euo pipefail
bin=$(realpath "${1:-build/facet}")
root=$(pwd)
out=$root/demo-out
rm -rf "$out"
mkdir -p "$out"
cd "$out"
FACET_HEADLESS=1 FACET_PAGE="$out/" FACET_SCENE="$out/" \
    "$bin" -B -S"$root/samples/demo" "$root/samples/town" < /dev/null > "$out/demo.log"
# the slide file as a picture, to look at
"$(dirname "$bin")/slideview" town-day.fsl town-day-slide.png >> "$out/demo.log"
echo "facet demo: the script's log is demo-out/demo.log; it wrote these files in demo-out/:"
ls -1 | grep -v '^demo.log$' | sed 's/^/  /'
echo "(facet-1.png is town-dusk.frn replayed on the image device: replays take the next free facet-N.png)"
