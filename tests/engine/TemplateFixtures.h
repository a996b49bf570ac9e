/*
 * Builds one template filled with non-default settings and turns JSON text into templates, so that
 * tests can compare what goes into a file with what comes out. The fixture is assembled in
 * dependency order: the mode first, then the rules made from it, then three parts, then states
 * whose entries are taken from those finished parts. Text goes through two stages, the JSON parser
 * and then GenerativeTemplate::fromJson, and a failure in either ends up in the caller's error
 * string. The read helper wraps that path for tests in which loading is expected to succeed.
 */
#pragma once

#include "engine/GenerativeTemplate.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Test helpers for the template model: a template that uses every feature the files carry, and
// reading template JSON given as text.
namespace TemplateFixtures
{
// Every value is chosen so that it survives the text form exactly (floats that widen and narrow
// back, doubles with short decimal forms) and differs from its default.
inline GenerativeTemplate everyFeature (const juce::File& folder)
{
    GenerativeTemplate t;
    t.name = "Everything";
    t.key = 2;
    t.mode = 7;
    t.tempoBpm = 96.5;
    t.meterNumerator = 6;
    t.meterDenominator = 8;
    t.keyScaleInnerLoopEnabled = true;
    t.keyScaleLoopBackToMeasure = 3;
    t.keyScaleLoopBackToBeat = 2.5;
    t.keyScaleLoopRepeatCount = 2;
    t.keyScaleLoopBodyEndMeasure = 9;
    t.keyScaleLoopBodyEndBeat = 1.5;
    t.keyScaleLoopFirstPassEndMeasure = 12;
    t.keyScaleLoopFirstPassEndBeat = 3.0;
    // The values run measure, beat, root, mode, section, section number. The entries are already
    // in measure order because the reader sorts changes by position, and a fixture in another
    // order would not compare equal after a round trip.
    t.keyScaleChanges = { { 1, 1.0, 2, 7, 1, 0 }, { 5, 2.5, 7, 0, 3, 2 }, { 9, 1.0, 11, 31, 0, 0 } };
    t.keyScaleScheduleEnd = 2;
    t.keyScaleOuterDurationMeasures = 16.0;
    t.keyScaleScheduleEnabled = true;
    t.drumsInformHarmony = true;
    t.gameAudio = true;
    t.loudnessTrimDb = -3.5f;
    // Spelled and ordered as the reader returns them: it matches moods without regard to case and
    // gives back Calm before Horror whatever the order in the file.
    t.moods = { "Calm", "Horror" };

    t.masterReverbEnabled = true;
    t.masterReverbType = 2;
    t.masterReverbRoomSize = 0.75f;
    t.masterReverbDamping = 0.25f;
    t.masterReverbMix = 0.5f;
    t.masterReverbDiffuseSharp = true;
    t.masterReverbBeforeDelay = true;
    t.masterDelayEnabled = true;
    t.masterDelayType = 2;
    t.masterDelayTimeMs = 450.0f;
    t.masterDelayFeedback = 0.5f;
    t.masterDelayMix = 0.125f;
    t.masterDelaySyncEnabled = true;
    t.masterDelaySyncDivision = 4;
    t.masterChorusEnabled = true;
    t.masterChorusType = 3;
    t.masterChorusRate = 2.5f;
    t.masterChorusDepth = 0.5f;
    t.masterChorusMix = 0.75f;
    t.masterChorusSyncEnabled = true;
    t.masterChorusSyncDivision = 12;

    // Needs t.mode to be set already. All three parts take these same rules, and the lead then
    // overrides some of them.
    const auto rules = makeStockPartRules (t.mode);

    GenerativePart lead;
    lead.setRules (rules);
    lead.name = "Lead";
    lead.midiChannel = 1;
    lead.instrument = folder.getChildFile ("Instruments/Piano.vin");
    lead.pitchRangeLow = 50;
    lead.pitchRangeHigh = 90;
    lead.rangeFollowsInstrument = false;
    lead.muted = true;
    lead.restProbability = 0.25;
    lead.phraseLength = 5;
    lead.phraseLengthRange = 7;
    lead.runProbability = 0.5f;
    lead.runNoteLength = 1;
    lead.randomizeRunNoteLength = true;
    lead.runRoundRobinCount = 4;
    lead.arrangeEnterMeasure = 3;
    lead.arrangeLengthMeasures = 8;
    lead.arrangeRestMeasures = 4;
    // A hand-made scale goes with a cleared default flag, which is also what the reader sets when
    // a part gives a scaleRule without saying whether it is the default.
    lead.scaleRule = { 90, 0, 40, 0, 60, 50, 0, 80, 0, 50, 0, 30 };
    lead.scaleRuleIsDefault = false;
    // Single entries are changed so that the rest of each table keeps its stock weights; a reader
    // that lost or shifted one element would show up against them.
    lead.nextNoteRule[3] = 11;
    lead.harmonyRule[7] = 99;
    lead.rhythmRule[8] = 1;
    lead.articulation = 0.5f;
    lead.microDelayMs = 12.5f;
    lead.attack = 0.25f;
    lead.decay = 0.5f;
    lead.sustain = 0.75f;
    lead.release = 1.5f;
    lead.gainDb = -6.0f;
    lead.pan = -0.5f;
    lead.velocityMin = 40;
    lead.velocityMax = 110;
    lead.filterCutoff = 1200.0f;
    lead.filterResonance = 2.5f;
    lead.glideAmount = 25.0f;
    lead.tempoMultiplier = 2.0f;
    // Has to be on for the next two lines to survive. With chord mode off the reader clears
    // chordArpeggiate and sets its probability to 0, so the lead would come back different.
    lead.chordMode = true;
    lead.chordArpeggiate = true;
    lead.chordArpeggiateProbability = 0.75f;
    lead.chordType = 14;
    lead.arpStyle = 1;
    lead.voicing = 3;
    lead.chordRate = 0.5f;
    lead.lookAheadEnabled = true;
    lead.lookAheadWatchPart = 2;
    lead.lookAheadSyncEnabled = true;
    lead.lookAheadMode = 1;
    lead.lookAheadMeasures = 4.0f;
    lead.lookAheadProbability = 0.5f;
    lead.pauseTargetPart = 1;
    lead.reverbEnabled = true;
    lead.reverbType = 1;
    lead.reverbRoomSize = 0.25f;
    lead.reverbDamping = 0.75f;
    lead.reverbMix = 0.5f;
    lead.reverbDiffuseSharp = true;
    lead.reverbBeforeDelay = true;
    lead.delayEnabled = true;
    lead.delayType = 1;
    lead.delayTimeMs = 250.0f;
    lead.delayFeedback = 0.5f;
    lead.delayMix = 0.25f;
    lead.delaySyncEnabled = true;
    lead.delaySyncDivision = 11;
    lead.chorusEnabled = true;
    lead.chorusType = 2;
    lead.chorusRate = 4.0f;
    lead.chorusDepth = 0.5f;
    lead.chorusMix = 0.5f;
    lead.chorusSyncEnabled = true;
    lead.chorusSyncDivision = 0;

    // Lanes in each mode: a snapping loop, a gliding loop, a timeline lane, and an off lane that
    // still carries points.
    lead.automation[0] = { AutomationLane::loop, 2.0f, 0.5f, true, { { 0.0f, 0.25f }, { 1.0f, 0.75f }, { 2.0f, 0.5f } } };
    lead.automation[1] = { AutomationLane::loop, 1.0f, 1.0f, false, { { 0.0f, 0.0f }, { 0.5f, 1.0f } } };
    lead.automation[2] = { AutomationLane::timeline, 1.0f, 1.0f, false, { { 1.0f, 0.5f }, { 4.0f, 0.25f } } };
    lead.automation[3] = { AutomationLane::off, 1.0f, 1.0f, false, { { 0.5f, 0.125f } } };

    GenerativePart midi;
    midi.setRules (rules);
    midi.name = "Theme";
    midi.midiChannel = 2;
    midi.kind = PartKind::Midi;
    midi.importedMidi = folder.getChildFile ("Midi/theme.mid");
    midi.midiPlayPercent = 0.75f;
    midi.midiArticulation = 1.5f;
    midi.midiNoteLengthQuantize = 3;
    midi.midiSnapTriplets = true;
    midi.midiMelodyOnly = true;
    midi.midiSnapToScale = true;
    midi.midiOctaveShift = -2;
    midi.midiVelocityMin = 20;
    midi.midiVelocityMax = 100;
    midi.automation[3] = { AutomationLane::loop, 4.0f, 0.25f, false, { { 0.0f, 0.0f }, { 4.0f, 1.0f } } };

    GenerativePart drums;
    drums.setRules (rules);
    drums.name = "Kit";
    drums.midiChannel = 3;
    drums.kind = PartKind::Drum;
    drums.instrument = folder.getChildFile ("Instruments/Kit.vin");
    drums.drumSteps = 12;
    drums.drumResolution = 4;
    drums.drumSwing = 0.25f;
    drums.drumSwingUnit = 2;
    DrumLane kick;
    // The lane's step arrays hold 32 entries whatever drumSteps says. Steps 0 and 8 both lie
    // inside this part's 12, and the ratchet count of 3 is below the reader's limit of 4, so
    // nothing here is clamped on reading.
    kick.key = 36;
    kick.velocities[0] = 127;
    kick.velocities[8] = 90;
    kick.probabilities[8] = 50;
    kick.ratchets[8] = 3;
    kick.volume = 1.5f;
    kick.velocityLevel = 100;
    DrumLane hat;
    hat.key = 42;
    hat.euclidean = true;
    hat.euclideanSteps = 12;
    hat.euclideanPulses = 5;
    hat.euclideanRotation = 2;
    hat.euclideanVelocity = 80;
    hat.muted = true;
    hat.solo = true;
    drums.drumLanes = { kick, hat };

    // Without chord mode the reader normalises the arpeggio chance to 0; the fixture starts there.
    midi.chordArpeggiateProbability = 0.0f;
    drums.chordArpeggiateProbability = 0.0f;
    // The parts are copied in here, so later changes to the locals would not reach the template.
    // The states below read t.parts, which therefore has to be filled first.
    t.parts = { lead, midi, drums };

    TemplateState calm;
    calm.name = "Calm";
    calm.key = 5;
    calm.mode = 1;
    calm.tempoBpm = 80.0f;
    calm.restartAtMeasure = 5;
    calm.arrangement.changes = { { 1, 1.0, 5, 1, 2, 1 }, { 3, 1.5, 0, 0, 0, 0 } };
    calm.arrangement.end = 1;
    calm.arrangement.enabled = true;
    calm.arrangement.innerLoop = true;
    calm.arrangement.loopBackMeasure = 2;
    calm.arrangement.loopBackBeat = 1.5;
    calm.arrangement.loopRepeat = 3;
    calm.arrangement.bodyEndMeasure = 4;
    calm.arrangement.bodyEndBeat = 2.0;
    calm.arrangement.firstPassEndMeasure = 6;
    calm.arrangement.firstPassEndBeat = 1.25;
    calm.arrangement.outerDuration = 8.0;
    for (const auto& part : t.parts)
    {
        TemplateState::PartEntry entry;
        // Compares addresses, which works because the loop takes its elements by reference. The
        // drum part is last, so its entry is muted and the other two are not.
        entry.muted = &part == &t.parts.back();
        entry.volumeDb = -4.5f;
        // Stores each listed setting of the part as a double under the field's key. A float
        // setting is widened on the way, which is why the round-trip test allows a tiny tolerance
        // for these values.
        for (const auto& field : GenerativeTemplate::stateFields())
            entry.values[field.key] = field.getter (part);
        calm.parts.push_back (entry);
    }

    TemplateState tense;
    tense.name = "Tense";
    tense.key = 11;
    tense.mode = 23;
    tense.tempoBpm = 140.0f;
    // One entry against the template's three parts, with a single value in it and no arrangement:
    // a sparse state has to come back just as sparse, next to the fully filled one.
    tense.parts.resize (1);
    tense.parts[0].values["pitchRangeHigh"] = 100.0;
    t.states = { calm, tense };
    return t;
}

// Parses JSON text and reads it as a template stored in `folder` under the name "Fixture".
inline std::optional<GenerativeTemplate> fromText (const juce::String& json, juce::String& error,
                                                   const juce::File& folder = juce::File::getSpecialLocation (juce::File::tempDirectory))
{
    juce::var parsed;
    const auto result = juce::JSON::parse (json, parsed);
    // A syntax error stops here with the parser's own message. Text that parses but isn't a usable
    // template is refused by fromJson below, which reports through the same string.
    if (result.failed())
    {
        error = result.getErrorMessage();
        return std::nullopt;
    }
    return GenerativeTemplate::fromJson (parsed, folder, "Fixture", error);
}

// As fromText, for a template that must load; a failure shows its message.
inline GenerativeTemplate read (const juce::String& json, const juce::File& folder = juce::File::getSpecialLocation (juce::File::tempDirectory))
{
    juce::String error;
    auto t = fromText (json, error, folder);
    // ADD_FAILURE marks the test as failed without leaving it, so the caller carries on with the
    // default template returned below. That one has no parts, so a size check before indexing
    // keeps a failed load from reading past the end.
    if (! t.has_value())
        ADD_FAILURE() << "template did not load: " << error;
    return t.value_or (GenerativeTemplate {});
}
} // namespace TemplateFixtures
