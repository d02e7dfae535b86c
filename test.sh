#!/usr/bin/env bash
# Builds what is missing or changed, then runs every test through ctest.
#   ./test.sh [ctest arguments...]
# ZEM_BENCH=1 also builds the benchmarks and runs each once, briefly, as a test.
# BUILD_DIR and CMAKE_ARGS select another build (the sanitizer run uses them).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_dir=${BUILD_DIR:-$here/build}
cmake_args=${CMAKE_ARGS:-}
case "${ZEM_BENCH:-0}" in
1 | ON | on | yes) cmake_args="$cmake_args -DZEM_BENCH=ON" ;;
*) cmake_args="$cmake_args -DZEM_BENCH=OFF" ;;
esac
# shellcheck disable=SC2086
"$here/scripts/setup.sh" "$build_dir" $cmake_args
cd "$build_dir"
exec ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
