#!/usr/bin/env bash
# The exactness corpus: real objects among the assimp test models (the largest, the
# two-cylinder engine, of 121,000 triangles), each from the ring of views
# of build/exactcheck (eight around, above, below): as read with vertices on whole pixels, as
# read on the hard-copy device's grid of 1/16 pixel, and with coordinates rounded to 6
# significant digits on that grid. Prints a table (model, view, wrong %, wrong and interior
# pixels, ties left out) and the worst view; exit status 1 when a view is more than 0.1 % wrong.
# EXACT_DUMP=dir keeps the worst pictures of each model; EXACT_SIZE=WxH sets the picture size
# (default 800x600: dense meshes leave few interior pixels, check them larger too). The models
# of `owncamera` are checked from their own camera too (the view a render takes when no
# shot is named): that view is no view of the ring.
set -uo pipefail
build=${1:-build}
models=/usr/share/assimp/models
corpus=(
  "IFC/AC14-FZK-Haus.ifc"
  "Collada/duck.dae"
  "Collada/teapots.DAE"
  "Collada/teapot_instancenodes.DAE"
  "glTF/CesiumMilkTruck/CesiumMilkTruck.gltf"
  "MS3D/jeep1.ms3d"
  "MD2/faerie.md2"
  "MD2/sydney.md2"
  "OBJ/WusonOBJ.obj"
  "OBJ/spider.obj"
  "X/BCN_Epileptic.X"
  "COB/dwarf.cob"
  "COB/spider_4_3.cob"
  "SMD/WusonSMD.smd"
  "Q3D/E-AT-AT.q3o"
  "IQM/mrfixit.iqm"
  "BLEND/HUMAN.blend"
  "X3D/ComputerKeyboard.x3d"
  "PLY/Wuson.ply"
  "STL/Spider_binary.stl"
  "B3D/WusonBlitz.b3d"
  "BLEND/yxa_1.blend"
  "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"
)
owncamera=(
  "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"
)
[ -d "$models" ] || { echo "exact: $models is not installed (scripts/deps.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
worst=-1 worstat=""
printf '%-44s %-12s %10s %9s %9s %9s\n' model view "wrong %" wrong interior ties
for entry in "${corpus[@]/#/-ring:}" "${owncamera[@]/#/:}"; do
  ring=${entry%%:*} m=${entry#*:}
  [ -r "$models/$m" ] || { echo "exact: $m is missing, left out" >&2; continue; }
  printf 'mesh %s\n' "$models/$m" > "$work/model.drw"
  for variant in 0:1 0:16 6:16; do
    round=${variant%:*} grid=${variant#*:}
    args=(${ring:+"$ring"} -grid "$grid" -size "${EXACT_SIZE:-800x600}")
    tag=$m
    [ -n "$ring" ] || tag="$m (own camera)"
    [ "$round" = 0 ] || { args+=(-round "$round"); tag="$tag (6 digits)"; }
    [ "$grid" = 1 ] || tag="$tag (1/$grid px)"
    [ -n "${EXACT_DUMP:-}" ] && { mkdir -p "$EXACT_DUMP/${m//\//_}$ring-$round-$grid"; args+=(-dump "$EXACT_DUMP/${m//\//_}$ring-$round-$grid"); }
    out=$("$build/exactcheck" "${args[@]}" "$work/model.drw" 2>"$work/err")
    rc=$?
    if [ $rc -ge 2 ]; then
      echo "exact: $tag failed: $(head -c 300 "$work/err")" >&2
      status=1
      continue
    fi
    [ $rc = 1 ] && status=1
    while read -r view share wrong interior ties; do
      printf '%-44s %-12s %10s %9s %9s %9s\n' "$tag" "$view" "$share" "$wrong" "$interior" "$ties"
      if awk -v a="$share" -v b="$worst" 'BEGIN { exit !(a > b) }'; then
        worst=$share worstat="$tag $view ($wrong of $interior interior pixels)"
      fi
    done < <(printf '%s\n' "$out" | awk '/% wrong/ { sub(/\(/, "", $5); print $1, $2, $5, $7, $10 }')
  done
done
echo "worst: $worstat $worst %"
exit $status
