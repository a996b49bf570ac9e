/*
 * Defines the OSC vocabulary as three tables, each row joining an address to a parameter ID, a
 * unit, a help text and, for master and part rows, a setter that writes a plain float into the
 * engine's template. The setters come from small factories, onPart, onMaster, onLookAhead and
 * onLane, which wrap a one-field lambda in the common (engine, part, value) signature. The
 * dispatcher finds a row by its index, so a row's position matters as much as its content. Each
 * table is built on its first use and then handed out by const reference. Global rows have no
 * setter, because the dispatcher writes them through their parameter.
 */
#include "control/OscCommands.h"

#include "engine/GenerativeEngine.h"

#include <algorithm>
#include <array>

// The rows are the vocabulary: their order is the order of the help and of a pattern's matches.

namespace OscCommands
{
namespace
{
// Switches arrive as floats like everything else, so the halfway point decides: 0.5 and 1 are on,
// 0.49 is off.
bool asBool (float v) { return v >= 0.5f; }
int asInt (float v) { return (int) v; } // toward zero; the dispatcher hands whole numbers

// Turns a choice's index into the value it stands for. N comes from the array, so a table can grow
// or shrink without a second number to keep in step.
template <size_t N>
float lookup (const std::array<float, N>& table, float v)
{
    // An index past either end takes the nearest entry: with the five clock multipliers, 7 becomes
    // 4 and gives 4.0, and -3 becomes 0 and gives 0.25. The clamp is done as int because a
    // negative index turned into size_t first would become huge.
    return table[(size_t) std::clamp (asInt (v), 0, (int) N - 1)];
}

// The index is what a message carries, so the order is part of the vocabulary: index 2 is 1.0, the
// master tempo itself.
constexpr std::array<float, 5> clockMultipliers { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };
// Has the same numbers as the clock multipliers but is a table of its own, so either can change
// without moving the other.
constexpr std::array<float, 5> chordRates { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };
// Four entries, so index 3 is the last and gives 8 measures; anything higher gives 8 as well.
constexpr std::array<float, 4> lookAheadMeasureChoices { 1.0f, 2.0f, 4.0f, 8.0f };

// Without a template the count is 0, so a check of the form part >= count also covers the missing
// template and no separate test is needed.
int partCountOf (const GenerativeEngine& engine)
{
    return engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
}

// Rows 42 to 46: the part's six look-ahead settings, one or two of them replaced.
struct LookAhead
{
    // Written together with probability by the lookahead/chance row; the other look-ahead rows
    // carry it through unchanged.
    bool enabled;
    // Handed to the engine as the row received it. The subtraction that pause/target makes has no
    // counterpart here.
    int watch;
    bool sync;
    int mode;
    float measures;
    // Also decides enabled: a chance above 0 switches look-ahead on, exactly 0 switches it off.
    float probability;
};

// The engine takes the six look-ahead settings in one call, while an OSC row changes one or two.
// The setter built here therefore reads the current six, lets the row's change edit them, and
// sends them all back.
Apply onLookAhead (std::function<void (LookAhead&, float)> change)
{
    // Captured by value: the returned setter lives in a static table long after the argument is
    // gone.
    return [change] (GenerativeEngine& engine, int part, float v)
    {
        // Must come before the template is dereferenced, as a count of 0 is also how a missing
        // template shows up.
        if (part < 0 || part >= partCountOf (engine))
            return;
        const auto& p = engine.tmpl->parts[(size_t) part];
        // Filled by position, so the order here has to follow the order of the struct's members.
        // Two neighbours of like type, swapped, would still compile.
        LookAhead settings { p.lookAheadEnabled, p.lookAheadWatchPart, p.lookAheadSyncEnabled,
                             p.lookAheadMode,    p.lookAheadMeasures,  p.lookAheadProbability };
        // Edits only the local copy. The part itself is written by the engine call that follows,
        // which receives the five or four untouched settings with their present values.
        change (settings, v);
        engine.setPartLookAhead (part, settings.enabled, settings.watch, settings.sync, settings.mode,
                                 settings.measures, settings.probability);
    };
}

// Builds the setter for one automation lane's chance. The lane number is fixed when the table is
// built and must be a valid index into the part's automation.
Apply onLane (size_t lane)
{
    return onPart ([lane] (GenerativePart& p, float v) { p.automation[lane].chance = v; });
}
} // namespace

// Adapts a setter for one part to the common signature. It looks the part up without a check, so
// the caller must have a template loaded and pass an index within its parts; the dispatcher takes
// that index from an address list made for the current part count.
Apply onPart (PartSetter setter)
{
    return [setter] (GenerativeEngine& engine, int part, float v) { setter (engine.tmpl->parts[(size_t) part], v); };
}

// Adapts a setter for the whole template to the same signature. The part index is left unnamed
// because it is ignored; the dispatcher passes -1.
Apply onMaster (MasterSetter setter)
{
    return [setter] (GenerativeEngine& engine, int, float v)
    {
        // With no template loaded there is nothing to write to, and the value is dropped silently.
        if (engine.tmpl.has_value())
            setter (*engine.tmpl, v);
    };
}

// Controls that belong to neither a part nor the master effects. The last flag marks the rows the
// Key/Scale Arrangement owns, key and scale: while its schedule is enabled the dispatcher refuses
// them with an explanation.
const std::vector<GlobalControl>& globalControls()
{
    static const std::vector<GlobalControl> rows {
        { "tempo", "generativeTempo", "BPM", "Tempo", false },
        { "key", "generativeKeyRoot", "", "Key (flats work: Db Eb Gb Ab Bb)", true },
        { "scale", "generativeKeyMode", "", "Scale", true },
        { "meter", "generativeMeter", "", "Meter", false },
        { "master/gain", "masterGain", "dB", "Master gain", false },
        { "metronome/on", "metronomeEnabled", "", "Metronome on/off", false },
        { "metronome/volume", "metronomeGain", "dB", "Metronome volume", false },
    };
    return rows;
}

// A macro because the member's name has to be pasted into the lambda. VESK_MASTER
// (masterReverbMix, asFloat) becomes a setter that does t.masterReverbMix = asFloat (v), and the
// lambda needs no capture.
#define VESK_MASTER(field, conversion) onMaster ([] (GenerativeTemplate& t, float v) { t.field = conversion (v); })

namespace
{
// Changes nothing; it lets float fields go through the same macros as the bool and int ones, which
// need a real conversion.
float asFloat (float v) { return v; }
} // namespace

// Many parameter IDs here appear again in partControls(): generativeReverbMix, for one, serves
// both the master and the part row. One parameter edits either the master or the selected part, so
// the dispatcher has to check the master-FX mode before it writes through it.
const std::vector<Control>& masterControls()
{
    // The reverb/freeze row has an empty setter on purpose of its use: the dispatcher tests the
    // setter before calling it and sends an empty one's value to setMasterReverbFreeze instead.
    static const std::vector<Control> rows {
        { "reverb/on", "generativeReverbEnabled", "", "Master reverb on/off", VESK_MASTER (masterReverbEnabled, asBool) },
        { "reverb/type", "generativeReverbType", "", "Master reverb type", VESK_MASTER (masterReverbType, asInt) },
        { "reverb/size", "generativeReverbRoomSize", "", "Master reverb size", VESK_MASTER (masterReverbRoomSize, asFloat) },
        { "reverb/damping", "generativeReverbDamping", "", "Master reverb damping", VESK_MASTER (masterReverbDamping, asFloat) },
        { "reverb/mix", "generativeReverbMix", "", "Master reverb mix", VESK_MASTER (masterReverbMix, asFloat) },
        { "reverb/diffuse", "generativeReverbDiffuseSharp", "", "Master reverb diffuse/sharp switch", VESK_MASTER (masterReverbDiffuseSharp, asBool) },
        { "reverb/beforedelay", "generativeReverbBeforeDelay", "", "Master reverb before delay", VESK_MASTER (masterReverbBeforeDelay, asBool) },
        { "reverb/freeze", "generativeReverbFreeze", "", "Freeze the master reverb tail", {} },
        { "delay/on", "generativeDelayEnabled", "", "Master delay on/off", VESK_MASTER (masterDelayEnabled, asBool) },
        { "delay/type", "generativeDelayType", "", "Master delay type", VESK_MASTER (masterDelayType, asInt) },
        { "delay/time", "generativeDelayTime", "ms", "Master delay time", VESK_MASTER (masterDelayTimeMs, asFloat) },
        { "delay/feedback", "generativeDelayFeedback", "", "Master delay feedback", VESK_MASTER (masterDelayFeedback, asFloat) },
        { "delay/mix", "generativeDelayMix", "", "Master delay mix", VESK_MASTER (masterDelayMix, asFloat) },
        { "delay/sync", "generativeDelaySyncEnabled", "", "Master delay time follows the tempo", VESK_MASTER (masterDelaySyncEnabled, asBool) },
        { "delay/division", "generativeDelaySyncDivision", "", "Master delay tempo division", VESK_MASTER (masterDelaySyncDivision, asInt) },
        { "chorus/on", "generativeChorusEnabled", "", "Master chorus on/off", VESK_MASTER (masterChorusEnabled, asBool) },
        { "chorus/type", "generativeChorusType", "", "Master chorus type", VESK_MASTER (masterChorusType, asInt) },
        { "chorus/rate", "generativeChorusRate", "Hz", "Master chorus rate", VESK_MASTER (masterChorusRate, asFloat) },
        { "chorus/depth", "generativeChorusDepth", "", "Master chorus depth", VESK_MASTER (masterChorusDepth, asFloat) },
        { "chorus/mix", "generativeChorusMix", "", "Master chorus mix", VESK_MASTER (masterChorusMix, asFloat) },
        { "chorus/sync", "generativeChorusSyncEnabled", "", "Master chorus rate follows the tempo", VESK_MASTER (masterChorusSyncEnabled, asBool) },
        { "chorus/division", "generativeChorusSyncDivision", "", "Master chorus tempo division", VESK_MASTER (masterChorusSyncDivision, asInt) },
    };
    return rows;
}

#undef VESK_MASTER
// The part's counterpart of the macro above, so its setters share onPart's precondition: a loaded
// template and a valid part index.
#define VESK_PART(field, conversion) onPart ([] (GenerativePart& p, float v) { p.field = conversion (v); })

// The controls every part has, repeated for each part under its own number. Mute and solo are
// missing because the dispatcher adds them itself as separate kinds.
const std::vector<Control>& partControls()
{
    // Positions count. Counted from 0, the dispatcher's isEffectRow takes rows 47 (reverb/on) to
    // 68 (chorus/division) as the effect rows, so a row added or removed above or among them means
    // changing those bounds too. The look-ahead rows are 41 to 45 in the same count.
    static const std::vector<Control> rows {
        // Sound
        { "volume", "generativePartGain", "dB", "Volume. No effect while a Volume automation lane drives the part", VESK_PART (gainDb, asFloat) },
        { "pan", "generativePartPan", "", "Pan, -1 left to 1 right. No effect while a Pan lane drives the part", VESK_PART (pan, asFloat) },
        { "filter/cutoff", "generativeFilterCutoff", "Hz", "Filter cutoff", VESK_PART (filterCutoff, asFloat) },
        { "filter/resonance", "generativeFilterResonance", "", "Filter resonance", VESK_PART (filterResonance, asFloat) },
        { "envelope/attack", "attack", "s", "Envelope attack time", VESK_PART (attack, asFloat) },
        { "envelope/decay", "decay", "s", "Envelope decay time", VESK_PART (decay, asFloat) },
        { "envelope/sustain", "sustain", "", "Envelope sustain level", VESK_PART (sustain, asFloat) },
        { "envelope/release", "release", "s", "Envelope release time", VESK_PART (release, asFloat) },
        { "glide", "glideTimeMs", "", "Glide (portamento) amount, 0 = off", VESK_PART (glideAmount, asFloat) },
        { "pitch/low", "generativePitchRangeLow", "", "Lowest MIDI note the part may play", VESK_PART (pitchRangeLow, asInt) },
        { "pitch/high", "generativePitchRangeHigh", "", "Highest MIDI note the part may play", VESK_PART (pitchRangeHigh, asInt) },
        { "velocity/min", "generativeVelocityMin", "", "Quietest note velocity", VESK_PART (velocityMin, asInt) },
        { "velocity/max", "generativeVelocityMax", "", "Loudest note velocity", VESK_PART (velocityMax, asInt) },
        { "rest", "generativeRest", "", "Rest probability: how often the part is silent instead of playing",
          onPart ([] (GenerativePart& p, float v) { p.restProbability = (double) v; }) },
        { "articulation", "generativeArticulation", "", "Articulation: how much of each note's slot it sounds", VESK_PART (articulation, asFloat) },
        { "microdelay", "generativeMicroDelay", "ms", "Micro delay: loosens the timing a little", VESK_PART (microDelayMs, asFloat) },
        // Generation
        { "clock", "generativeClockDiv", "", "Part clock: a multiple of the master tempo",
          onPart ([] (GenerativePart& p, float v) { p.tempoMultiplier = lookup (clockMultipliers, v); }) },
        { "phrase/length", "generativePhraseLength", "", "Phrase length in notes", VESK_PART (phraseLength, asInt) },
        { "phrase/range", "generativePhraseLengthRange", "", "Phrase length variation", VESK_PART (phraseLengthRange, asInt) },
        { "run/probability", "generativeRunProbability", "", "Chance of a fast run of notes", VESK_PART (runProbability, asFloat) },
        { "run/notelength", "generativeRunNoteLength", "", "Note length inside a run", VESK_PART (runNoteLength, asInt) },
        { "run/randomize", "generativeRandomizeRunNoteLength", "", "Randomize the note length inside a run", VESK_PART (randomizeRunNoteLength, asBool) },
        { "run/roundrobin", "generativeRunRoundRobinCount", "", "Notes a run avoids repeating", VESK_PART (runRoundRobinCount, asInt) },
        // Arrangement
        { "arrange/enter", "generativeArrangeEnter", "", "Arrange: the measure the part comes in at", VESK_PART (arrangeEnterMeasure, asInt) },
        { "arrange/length", "generativeArrangeLength", "", "Arrange: how many measures it plays, 0 = forever", VESK_PART (arrangeLengthMeasures, asInt) },
        { "arrange/rest", "generativeArrangeRest", "", "Arrange: how many measures it rests before returning", VESK_PART (arrangeRestMeasures, asInt) },
        // MIDI parts
        { "midi/playpercent", "generativeMidiPlayPercent", "", "MIDI part: how often each pass through the file plays", VESK_PART (midiPlayPercent, asFloat) },
        { "midi/articulation", "generativeMidiArticulation", "", "MIDI part: note length as a multiple of the recorded length", VESK_PART (midiArticulation, asFloat) },
        { "midi/notelength", "generativeMidiNoteLengthQuantize", "", "MIDI part: note length quantize grid", VESK_PART (midiNoteLengthQuantize, asInt) },
        { "midi/snaptriplets", "generativeMidiSnapTriplets", "", "MIDI part: snap to triplets", VESK_PART (midiSnapTriplets, asBool) },
        { "midi/snaptoscale", "generativeMidiSnapToScale", "", "MIDI part: snap notes to the scale", VESK_PART (midiSnapToScale, asBool) },
        { "midi/melodyonly", "generativeMidiMelodyOnly", "", "MIDI part: melody only (top voice)", VESK_PART (midiMelodyOnly, asBool) },
        { "midi/octave", "generativeMidiOctaveShift", "", "MIDI part: octave shift", VESK_PART (midiOctaveShift, asInt) },
        { "midi/velocity/min", "generativeMidiVelocityMin", "", "MIDI part: quietest velocity", VESK_PART (midiVelocityMin, asInt) },
        { "midi/velocity/max", "generativeMidiVelocityMax", "", "MIDI part: loudest velocity", VESK_PART (midiVelocityMax, asInt) },
        // Chords
        { "chord/on", "generativeChordMode", "", "Chord mode: play chords instead of single notes", VESK_PART (chordMode, asBool) },
        { "chord/arp", "generativeChordArpProbability", "", "Arp %: chance a chord is strummed/spread; 0 = arp off",
          onPart ([] (GenerativePart& p, float v)
                  {
                      p.chordArpeggiateProbability = v;
                      // The switch follows the chance, so one message does both: 0.3 turns the arp
                      // on at 0.3, and 0 turns it off.
                      p.chordArpeggiate = v > 0.0f;
                  }) },
        { "chord/type", "generativeChordType", "", "Chord type", VESK_PART (chordType, asInt) },
        { "chord/arpstyle", "generativeArpStyle", "", "Arp style", VESK_PART (arpStyle, asInt) },
        { "chord/voicing", "generativeVoicing", "", "Chord voicing", VESK_PART (voicing, asInt) },
        { "chord/rate", "generativeChordRate", "", "Chord hold length",
          onPart ([] (GenerativePart& p, float v) { p.chordRate = lookup (chordRates, v); }) },
        // Look ahead and pause
        { "lookahead/watch", "generativeLookAheadWatchPart", "", "Look Ahead: the part number to follow",
          onLookAhead ([] (LookAhead& l, float v) { l.watch = asInt (v); }), true },
        { "lookahead/sync", "generativeLookAheadSync", "", "Look Ahead: borrow the watched part's rhythm too",
          onLookAhead ([] (LookAhead& l, float v) { l.sync = asBool (v); }) },
        { "lookahead/mode", "generativeLookAheadMode", "", "Look Ahead: Harmonize or Unison",
          onLookAhead ([] (LookAhead& l, float v) { l.mode = asInt (v); }) },
        { "lookahead/measures", "generativeLookAheadMeasures", "", "Look Ahead: how often it re-decides whether to follow",
          onLookAhead ([] (LookAhead& l, float v) { l.measures = lookup (lookAheadMeasureChoices, v); }) },
        { "lookahead/chance", "generativeLookAheadProbability", "", "Look Ahead: Watch %, the chance it follows; 0 = off",
          onLookAhead ([] (LookAhead& l, float v)
                       {
                           l.probability = v;
                           // As with the arp, the chance doubles as the switch; LookAhead then
                           // carries both to the engine in one call.
                           l.enabled = v > 0.0f;
                       }) },
        { "pause/target", "generativePauseTargetPart", "", "Pause Part #: silence this part number while this one plays; 0 = none",
          [] (GenerativeEngine& engine, int part, float v)
          {
              // Needed twice below: for the part being edited and for the part it silences.
              const auto count = partCountOf (engine);
              if (part < 0 || part >= count)
                  return;
              // Messages count parts from 1 and the template from 0, so 3 means index 2, and 0,
              // meaning none, becomes -1.
              const auto target = asInt (v) - 1;
              // A part cannot silence itself or one that does not exist. With four parts, part
              // index 1 given 4 stores 3, while 0, 2 (itself) and 5 all store -1, which clears an
              // earlier target.
              engine.tmpl->parts[(size_t) part].pauseTargetPart = (target >= 0 && target < count && target != part) ? target : -1;
          } },
        // Effects
        { "reverb/on", "generativeReverbEnabled", "", "Reverb on/off", VESK_PART (reverbEnabled, asBool) },
        { "reverb/type", "generativeReverbType", "", "Reverb type", VESK_PART (reverbType, asInt) },
        { "reverb/size", "generativeReverbRoomSize", "", "Reverb size", VESK_PART (reverbRoomSize, asFloat) },
        { "reverb/damping", "generativeReverbDamping", "", "Reverb damping", VESK_PART (reverbDamping, asFloat) },
        { "reverb/mix", "generativeReverbMix", "", "Reverb mix", VESK_PART (reverbMix, asFloat) },
        { "reverb/diffuse", "generativeReverbDiffuseSharp", "", "Reverb diffuse/sharp switch", VESK_PART (reverbDiffuseSharp, asBool) },
        { "reverb/beforedelay", "generativeReverbBeforeDelay", "", "Reverb before delay", VESK_PART (reverbBeforeDelay, asBool) },
        { "reverb/freeze", "generativeReverbFreeze", "", "Freeze the reverb tail",
          [] (GenerativeEngine& engine, int part, float v)
          {
              // The freeze flags sit in the engine, not in the template, so the bound is the size
              // of that array and no template is needed.
              if (part >= 0 && part < GenerativeEngine::flagCount)
                  engine.partReverbFreeze[(size_t) part] = asBool (v);
          } },
        { "delay/on", "generativeDelayEnabled", "", "Delay on/off", VESK_PART (delayEnabled, asBool) },
        { "delay/type", "generativeDelayType", "", "Delay type", VESK_PART (delayType, asInt) },
        { "delay/time", "generativeDelayTime", "ms", "Delay time", VESK_PART (delayTimeMs, asFloat) },
        { "delay/feedback", "generativeDelayFeedback", "", "Delay feedback", VESK_PART (delayFeedback, asFloat) },
        { "delay/mix", "generativeDelayMix", "", "Delay mix", VESK_PART (delayMix, asFloat) },
        { "delay/sync", "generativeDelaySyncEnabled", "", "Delay time follows the tempo", VESK_PART (delaySyncEnabled, asBool) },
        { "delay/division", "generativeDelaySyncDivision", "", "Delay tempo division", VESK_PART (delaySyncDivision, asInt) },
        { "chorus/on", "generativeChorusEnabled", "", "Modulation on/off", VESK_PART (chorusEnabled, asBool) },
        { "chorus/type", "generativeChorusType", "", "Modulation type", VESK_PART (chorusType, asInt) },
        { "chorus/rate", "generativeChorusRate", "Hz", "Modulation rate", VESK_PART (chorusRate, asFloat) },
        { "chorus/depth", "generativeChorusDepth", "", "Modulation depth", VESK_PART (chorusDepth, asFloat) },
        { "chorus/mix", "generativeChorusMix", "", "Modulation mix", VESK_PART (chorusMix, asFloat) },
        { "chorus/sync", "generativeChorusSyncEnabled", "", "Modulation rate follows the tempo", VESK_PART (chorusSyncEnabled, asBool) },
        { "chorus/division", "generativeChorusSyncDivision", "", "Modulation tempo division", VESK_PART (chorusSyncDivision, asInt) },
        // Automation lane chances, lanes in the order Cutoff, Resonance, Volume, Pan
        { "automation/cutoff", "generativeFilterCutoffAutomationChance", "", "Chance the recorded Cutoff lane plays", onLane (0) },
        { "automation/resonance", "generativeFilterResonanceAutomationChance", "", "Chance the recorded Resonance lane plays", onLane (1) },
        { "automation/volume", "generativeVolumeAutomationChance", "", "Chance the Volume lane plays", onLane (2) },
        { "automation/pan", "generativePanAutomationChance", "", "Chance the Pan lane plays", onLane (3) },
    };
    return rows;
}

#undef VESK_PART
} // namespace OscCommands
