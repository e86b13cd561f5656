#!/usr/bin/env bash
# The demo: runs facet headless on the sample town with an input script that opens each menu,
# renders the shot DAY, saves every screen as a PNG picture and quits, then says where the
# pictures are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/facet}
out=$(pwd)/demo-out
mkdir -p "$out"
input="$out/menus.input"
cell() { echo "$(( $1 * 8 + 4 )) $(( $2 * 16 + 8 ))"; }
{
    echo "screen $out/start.png"
    for m in "file 2" "view 9" "render 16"; do
        set -- $m
        echo "click $(cell "$2" 0)"
        echo "move $(cell "$2" 3)"
        echo "screen $out/menu-$1.png"
        echo "key Esc"
    done
    printf 'key F5\ntext DAY\nkey Enter\nkey F2\nscreen %s\nkey Esc\n' "$out/wire-day.png"
    printf 'key F4\nscreen %s\nkey Esc\nkey Esc\n' "$out/render-day.png"
    echo "key F10"
} > "$input"
FACET_HEADLESS=1 FACET_INPUT="$input" FACET_PAGE="$out/" FACET_SCENE="$out/" "$bin" "$root/samples/town.drw"
echo "facet demo: the pictures are in $out:"
ls -1 "$out"/*.png
