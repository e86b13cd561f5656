#!/usr/bin/env bash
# Installs the Debian packages facet needs; quiet when all are there.
#   deps.sh          what building needs
#   deps.sh test     that and what the tests and benchmarks need (make test, make bench; the
#                    benchmarks' peers, OSMesa and gl2ps, are linked into a benchmark alone)
#   deps.sh package  that and what the Debian package needs (make package)
#   deps.sh fuzz     that and clang with its libFuzzer, for the fuzz targets' engine build
set -euo pipefail
packages=(
  cmake ninja-build g++ make pkg-config
  libsdl2-dev
  libpng-dev zlib1g-dev
  libpolyclipping-dev
  libassimp-dev
  unifont
)
case "${1:-}" in
  "") ;;
  test) packages+=(libgtest-dev assimp-testmodels xvfb xauth xdotool imagemagick
                   librsvg2-bin poppler-utils parallel man-db libosmesa6-dev libgl2ps-dev) ;;
  package) packages+=(dpkg-dev file) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  *) echo "deps.sh: unknown set $1 (test, package or fuzz)" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "facet: installing ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
