#!/usr/bin/env bash
# Builds what is missing or changed, then runs zemflash with the given arguments.
# Only what a run needs is built: the program with its libraries, the simulated producer
# and the sample update files (./test.sh builds the rest).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ZEM_BUILD_TARGETS="zemflash zemsim fwupdate_samples" "$here/scripts/setup.sh" "$here/build"

# Without a producer on the command line or in the environment, use the
# simulated cameras, with their state kept under build/.
use_sim=1
[ -n "${ZEMCAM_CTI:-}" ] && use_sim=0
for a in "$@"; do
    case "$a" in --cti-file | -t) use_sim=0 ;; esac
done
if [ $use_sim -eq 1 ] && [ -f "$here/build/sim/zemsim.cti" ]; then
    export ZEMCAM_CTI="$here/build/sim/zemsim.cti"
    export ZEMSIM_STATE="${ZEMSIM_STATE:-$here/build/sim-state}"
fi
exec "$here/build/zemflash" "$@"
