#!/usr/bin/env bash
# Configures and builds the Release tree in build/release with two jobs. PARLEVO_WERROR=ON makes
# every warning an error (.ci/run sets it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/packages.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release \
    -DPARLEVO_WERROR="${PARLEVO_WERROR:-OFF}" >/dev/null
cmake --build "$root/build/release" -j2
