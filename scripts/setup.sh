#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones), then
# configures and builds the given build directory incrementally.
#   scripts/setup.sh BUILD_DIR [extra cmake arguments...]
# ZEM_BUILD_TARGETS (space-separated) builds only those targets instead of everything.
# Package and build output go to BUILD_DIR/setup.log and BUILD_DIR/build.log; they are
# shown only when a step fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:?build directory}
shift

mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

# Runs a command with its output in a log file; prints the log and fails when it fails.
quietly() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        echo "failed: $*" >&2
        cat "$log" >&2
        return 1
    fi
}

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
    export DEBIAN_FRONTEND=noninteractive
    started=$(date +%s)
    echo "Installing ${#missing[@]} Debian packages: ${missing[*]}" >&2
    echo "  reading the package lists" >&2
    quietly "$build_dir/setup.log" "${sudo[@]}" apt-get update -q
    echo "  downloading and installing" >&2
    quietly "$build_dir/setup.log" "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        -o Dpkg::Use-Pty=0 "${missing[@]}"
    echo "  installed in $(($(date +%s) - started)) s" >&2
fi

# Configure on the first run, and again whenever the extra arguments change, so that an
# option asked for later (benchmarks, sanitizers) reaches an existing build folder.
args_file="$build_dir/.zem-cmake-args"
wanted="$*"
if [ ! -f "$build_dir/CMakeCache.txt" ] || [ "$(cat "$args_file" 2>/dev/null)" != "$wanted" ]; then
    quietly "$build_dir/configure.log" \
        cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    printf '%s' "$wanted" >"$args_file"
fi

targets=()
for t in ${ZEM_BUILD_TARGETS:-}; do
    targets+=(--target "$t")
done
jobs=$(nproc 2>/dev/null || echo 2)
quietly "$build_dir/build.log" cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
