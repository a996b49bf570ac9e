#!/usr/bin/env bash
# Ardour 7's own VST3 scanner reads the bundle, as Ardour does before it lists a plug-in, and must
# find one instrument in it. The scanner runs in a home of its own, so that its cache of the scan
# is this run's. Without the scanner (Debian's ardour package) the test is skipped: exit 77.
# Usage: ardour_vst3_scan.sh BUNDLE.vst3
set -u
bundle=$1
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
    echo "skipped: $scanner is not installed (Debian's ardour package)"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME"

LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -v -f "$bundle" > "$scratch/scan.txt" 2>&1
status=$?
cat "$scratch/scan.txt"
fail() { echo "FAILED: $*"; exit 1; }
[ "$status" -eq 0 ] || fail "the scanner ended with status $status"

# The scanner writes what it found to a cache file, one <VST3Info> element per plug-in.
cache=$(find "$scratch" -name '*.v3i' | head -n 1)
[ -n "$cache" ] || fail "the scanner wrote no cache file"
echo "--- $cache"
cat "$cache"
[ "$(grep -c '<VST3Info ' "$cache")" -eq 1 ] || fail "not exactly one plug-in in the cache file"
grep -q 'name="VESK Sampler"' "$cache" || fail "the plug-in is not named VESK Sampler"
grep -q 'category="Instrument' "$cache" || fail "the plug-in is not an instrument"
echo ok
