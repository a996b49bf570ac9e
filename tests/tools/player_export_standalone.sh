#!/usr/bin/env bash
# The export to the companion player from the standalone program's template menu, on a desktop of
# its own (1600x1200, a window manager): "Export to VESK Player..." (the sixth item), the
# framework's save dialog answered with Return (its suggestion, "VESK Demo.veskpack" on the
# desktop), the "Exported to VESK Player" report closed with Escape; the package on the desktop
# is read by Python's own zip reader.
#
#   player_export_standalone.sh PROGRAM TEMPLATE [SHOTS_FOLDER]
#
# Screenshots (player_export_*.png) go to SHOTS_FOLDER.
set -u

program="$1"
template="$2"
shots="${3:-$PWD}"
failure_shot=player_export_failure
shot_prefix=player_export_
source "$(dirname "$0")/program_desktop.sh"
mkdir -p "$HOME/Desktop"

start_program "$template"
open_menu "$window" 99 52 # the template button
xdotool mousemove 1590 1190 key Down Down Down Down Down Return
take "Export to VESK Player as..." "save dialog"
shot dialog
xdotool key Return
take "Exported to VESK Player" "report" 60
shot report
xdotool key Escape
sleep 0.5

package="$HOME/Desktop/VESK Demo.veskpack"
[ -f "$package" ] || fail "no package at $package"
listing=$(/usr/bin/python3 "$tools/inspect_package.py" "$package" "$scratch/unpacked") || fail "the package is not a sound archive"
/usr/bin/python3 -c '
import json, sys
d = json.loads(sys.argv[1])
names = [e["name"] for e in d["entries"]]
m = d["manifest"]
print("entries:", names, "instruments listed:", len(m["instruments"]))
sys.exit(0 if names[0] == "manifest.json" and "Templates/VESK Demo/VESK Demo.vtp" in names
         and m["templateName"] == "VESK Demo" and m["numParts"] == 4 and len(m["instruments"]) == 4 else 1)' "$listing" \
    || fail "the package does not hold the demo template and its manifest: $listing"
echo "ok: the template menu's export writes \"VESK Demo.veskpack\" on the desktop, read back by Python's zip reader with the template and its four instruments listed"
echo ok
