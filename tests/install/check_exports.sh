#!/usr/bin/env bash
# check_exports.sh LIBRARY: the library exports its public interface in namespace ZemCam
# (with the type information and virtual tables of its classes) and nothing else.
set -euo pipefail
symbols=$(nm -D --defined-only "$1" | c++filt | cut -d' ' -f3-)
stray=$(echo "$symbols" | grep -v -E '^(ZemCam::|typeinfo for ZemCam::|typeinfo name for ZemCam::|vtable for ZemCam::)' || true)
internal=$(echo "$symbols" | grep -E 'ZemCam::Lib::' || true)
if [ -n "$stray$internal" ]; then
    echo "unexpected exports:"
    echo "$stray$internal"
    exit 1
fi
echo "$symbols" | grep -q '^ZemCam::Transport::Transport(char const\*, ZemCam::Result\*)$'
echo "$symbols" | grep -q '^typeinfo for ZemCam::Feature$'
echo "$(echo "$symbols" | wc -l) symbols, all of namespace ZemCam"
