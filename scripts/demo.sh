#!/usr/bin/env bash
# The demo: runs facet on the bundled sample and says where the pictures are.
set -euo pipefail
bin=${1:-build/facet}
out=demo-out
mkdir -p "$out"
echo "facet demo: nothing to show yet"
