#!/usr/bin/env bash
# Builds what is missing or changed, then runs every test through ctest.
#   ./test.sh [ctest arguments...]
# BUILD_DIR and CMAKE_ARGS select another build (the sanitizer run uses them).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_dir=${BUILD_DIR:-$here/build}
# shellcheck disable=SC2086
"$here/scripts/setup.sh" "$build_dir" ${CMAKE_ARGS:-}
cd "$build_dir"
exec ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
