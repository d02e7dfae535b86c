#!/usr/bin/env bash
# check_install.sh BUILD_DIR CONSUMER_SOURCE CXX [SANITIZERS]
set -euo pipefail
build=$1 source=$2 cxx=$3
# A library built with sanitizers needs a program built with them too.
extra=()
[ -n "${4:-}" ] && extra=("-fsanitize=$4")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
"$cxx" -std=c++17 "${extra[@]}" "$source" -o "$prefix/consumer" $(pkg-config --cflags --libs zemcam)
out=$("$prefix/consumer")
[ "$out" = "1.0.3 AccessError" ] || { echo "consumer printed: $out"; exit 1; }
if ldd "$prefix/bin/zemflash" | grep -q 'not found'; then
    ldd "$prefix/bin/zemflash"
    exit 1
fi
# --help ends with status 1 by design; its first line shows the program runs.
usage=$("$prefix/bin/zemflash" --help || true)
[ "${usage%%$'\n'*}" = "ZEM GenICam firmupdate program Ver 0.9.3" ] || { echo "$usage"; exit 1; }
echo "installed library and program work"
