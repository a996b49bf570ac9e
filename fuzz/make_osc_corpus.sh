#!/usr/bin/env bash
# Writes the seed packets of fuzz_osc_packet with oscsend (liblo-tools): one message per type tag
# it offers and a few mixed ones; and the seed texts of fuzz_cc_mappings, saved mapping lists.
set -euo pipefail
here="$(dirname "$0")"
osc="$here/corpus/osc"
mkdir -p "$osc"

seed() { local name="$1"; shift; oscsend - "$@" > "$osc/$name.osc"; }
seed none /vesk/stop
seed int /vesk/part/1/gain i -6
seed int64 /vesk/position h 9223372036854775807
seed float /vesk/tempo f 120.5
seed double /vesk/tempo d 0.1
seed string /vesk/template/open s "Ambient Dawn"
seed symbol /vesk/key S minor
seed char /vesk/note c x
seed midi /vesk/midi m 90403c7f
seed flags /vesk/flags TFN
seed mixed /vesk/part/2/filter ifsTd 3 0.25 cutoff 1.5
seed state /vesk/state sf Calm 2.5
seed template-load /vesk/template/load si song 2
seed template-preload /vesk/template/preload s Song
seed template-unload /vesk/template/unload s Song
seed template-unload-all /vesk/template/unload_all

cc="$here/corpus/cc_mappings"
mkdir -p "$cc"
cat > "$cc/defaults.xml" <<'XML'
<ExternalControlMappings><Mapping kind="midiCC" midiChannel="0" ccNumber="7" oscAddress="" paramID="masterGain"/><Mapping kind="midiCC" midiChannel="0" ccNumber="10" oscAddress="" paramID="generativePartPan"/></ExternalControlMappings>
XML
cat > "$cc/learnt.xml" <<'XML'
<ExternalControlMappings><Mapping kind="midiCC" midiChannel="3" ccNumber="74" oscAddress="" paramID="attack"/><Mapping kind="osc" midiChannel="0" ccNumber="0" oscAddress="/vesk/gain" paramID="masterGain"/><Mapping kind="OSC" ccNumber="300" paramID="nothing"/></ExternalControlMappings>
XML
printf 'not xml at all' > "$cc/text.txt"
# Two that the framework's own XML handling fails on: text before an element with children (its
# single-line writer writes through a null pointer) and a processing instruction followed by text
# inside an element (its reader never returns).
printf '<ExternalControlMappings>note<Mapping kind="midiCC" ccNumber="9" paramID="decay"><x/></Mapping></ExternalControlMappings>' > "$cc/mixed-text.xml"
printf '<ExternalControlMappings><?pi?>text</ExternalControlMappings>' > "$cc/processing-instruction.xml"
