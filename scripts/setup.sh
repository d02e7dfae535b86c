#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones), then
# configures and builds the given build directory incrementally.
#   scripts/setup.sh BUILD_DIR [extra cmake arguments...]
# ZEM_BUILD_TARGETS (space-separated) builds only those targets instead of everything.
# Build output goes to BUILD_DIR/build.log; it is shown only when the build fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:?build directory}
shift

missing=()
while read -r pkg; do
    case "$pkg" in '' | '#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed'; then
        missing+=("$pkg")
    fi
done <"$here/scripts/packages.txt"

if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing Debian packages: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq >&2
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

mkdir -p "$build_dir"
log="$build_dir/build.log"
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    if ! cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
fi
targets=()
for t in ${ZEM_BUILD_TARGETS:-}; do
    targets+=(--target "$t")
done
if ! cmake --build "$build_dir" -j "$jobs" "${targets[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
