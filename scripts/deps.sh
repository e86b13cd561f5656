#!/usr/bin/env bash
# Installs the Debian packages facet needs to build, test and run; quiet when all are there.
set -euo pipefail
packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev
  libsdl2-dev
  libpng-dev zlib1g-dev
  libpolyclipping-dev
  libassimp-dev assimp-testmodels
  unifont
  xvfb xauth xdotool imagemagick
  librsvg2-bin poppler-utils
  parallel
  libosmesa6-dev libgl2ps-dev
)
# `deps.sh fuzz`: also clang with its libFuzzer, for the fuzz targets' engine build.
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-14-dev)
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
