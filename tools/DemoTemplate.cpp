#include "DemoTemplate.h"

#include "DemoInstruments.h"
#include "engine/TemplateContainer.h"
#include "sampler/InstrumentContainer.h"

namespace DemoTemplate
{
namespace
{
    constexpr int keyD = 2;
    constexpr int modeMinor = 1;
    constexpr double tempo = 96.0;

    // A part of the demo: it plays from the first measure on its own channel, keeps the pitch
    // range chosen for it here and watches no other part.
    GenerativePart basePart (int index, const juce::String& name, const juce::File& instrument)
    {
        GenerativePart p;
        p.name = name;
        p.midiChannel = index + 1;
        p.instrument = instrument;
        p.setRules (makeStockPartRules (modeMinor));
        p.rangeFollowsInstrument = false;
        p.arrangeEnterMeasure = 1;
        p.lookAheadWatchPart = -1;
        p.pauseTargetPart = -1;
        return p;
    }

    GenerativePart melody (const juce::File& folder)
    {
        auto p = basePart (0, "Bell", folder.getChildFile (DemoInstruments::bellFile));
        p.pitchRangeLow = 62;  // D4
        p.pitchRangeHigh = 81; // A5
        p.restProbability = 0.12;
        // Mostly quarters and eighths with some halves: a singable line, not a flurry.
        p.rhythmRule = { 0, 0, 25, 15, 70, 10, 45, 0, 0 };
        p.runProbability = 0.1f;
        p.phraseLength = 3;
        p.phraseLengthRange = 2;
        p.runNoteLength = 1; // eighths
        p.articulation = 0.75f;
        p.velocityMin = 64;
        p.velocityMax = 104;
        // The bell decays by itself; the envelope only rounds off the release.
        p.attack = 0.002f;
        p.decay = 0.5f;
        p.sustain = 1.0f;
        p.release = 0.9f;
        p.filterCutoff = 9000.0f;
        p.gainDb = -2.0f;
        p.pan = 0.15f;

        // A dotted-eighth echo; the time is that of the division at the demo's tempo.
        p.delayEnabled = true;
        p.delayType = 0;
        p.delaySyncEnabled = true;
        p.delaySyncDivision = 7; // "1/8."
        p.delayTimeMs = (float) (syncDivisionBeats (p.delaySyncDivision) * 60000.0 / tempo);
        p.delayFeedback = 0.28f;
        p.delayMix = 0.16f;
        return p;
    }

    GenerativePart chords (const juce::File& folder)
    {
        auto p = basePart (1, "Pad", folder.getChildFile (DemoInstruments::padFile));
        p.pitchRangeLow = 50;  // D3
        p.pitchRangeHigh = 72; // C5
        p.chordMode = true;
        // The minor scale, with the second degree kept for chord tones but almost never taken as
        // a root: its triad is the diminished one.
        p.scaleRule = { 100, 0, 1, 70, 0, 60, 0, 75, 60, 0, 50, 0 };
        p.scaleRuleIsDefault = false;
        p.chordType = 0; // triads: every tone taken from the scale
        p.voicing = 0;
        p.chordRate = 2.0f; // a chord every two measures
        p.articulation = 1.0f;
        p.velocityMin = 58;
        p.velocityMax = 76;
        p.attack = 0.6f;
        p.decay = 1.0f;
        p.sustain = 0.85f;
        p.release = 1.5f;
        p.filterCutoff = 2400.0f;
        p.gainDb = -7.0f;
        p.pan = -0.1f;
        return p;
    }

    DrumLane lane (int key, std::initializer_list<std::pair<int, int>> hits)
    {
        DrumLane l;
        l.key = key;

        for (const auto& [step, velocity] : hits)
            l.velocities[(size_t) step] = (std::uint8_t) velocity;

        return l;
    }

    GenerativePart drums (const juce::File& folder)
    {
        auto p = basePart (2, "Drums", folder.getChildFile (DemoInstruments::kitFile));
        p.kind = PartKind::Drum;
        p.drumSteps = 16;
        p.drumResolution = 2; // sixteenths
        p.drumSwing = 0.08f;
        p.drumSwingUnit = 1;

        // The full velocity range, so that the steps' own velocities (accents, ghost notes) carry.
        p.velocityMin = 1;
        p.velocityMax = 127;

        auto hat = lane (DemoInstruments::closedHatKey, { { 0, 84 }, { 2, 56 }, { 4, 80 }, { 6, 56 }, { 8, 84 },
                                                          { 10, 56 }, { 12, 80 }, { 14, 60 }, { 15, 36 } });
        hat.probabilities[15] = 50;

        p.drumLanes = { lane (DemoInstruments::kickKey, { { 0, 115 }, { 8, 105 }, { 10, 72 } }),
                        lane (DemoInstruments::snareKey, { { 4, 100 }, { 7, 30 }, { 12, 104 } }),
                        hat };

        // Each drum plays out its own sample; the envelope must not shorten it. The attack is the
        // knob's lowest value: below it, selecting the part would move it there and mark the
        // template changed.
        p.attack = 0.001f;
        p.decay = 0.1f;
        p.sustain = 1.0f;
        p.release = 0.08f;
        p.filterCutoff = 18000.0f;
        p.gainDb = -3.0f;
        return p;
    }

    GenerativePart bassLine (const juce::File& folder)
    {
        auto p = basePart (3, "Bass", folder.getChildFile (DemoInstruments::bassFile));
        p.pitchRangeLow = 38;  // D2
        p.pitchRangeHigh = 50; // D3
        // Root and fifth first, then the third: a bass that holds the harmony down.
        p.scaleRule = { 100, 0, 25, 55, 0, 45, 0, 90, 35, 0, 35, 0 };
        p.scaleRuleIsDefault = false;
        p.rhythmRule = { 0, 5, 45, 20, 55, 0, 15, 0, 0 };
        p.restProbability = 0.1;
        p.articulation = 0.85f;
        p.velocityMin = 78;
        p.velocityMax = 100;
        p.attack = 0.003f;
        p.decay = 0.3f;
        p.sustain = 1.0f;
        p.release = 0.12f;
        p.filterCutoff = 1800.0f;
        p.gainDb = -4.0f;
        return p;
    }
} // namespace

GenerativeTemplate build (const juce::File& folder)
{
    GenerativeTemplate t;
    t.name = "VESK Demo";
    t.key = keyD;
    t.mode = modeMinor;
    t.tempoBpm = tempo;
    t.meterNumerator = 4;
    t.meterDenominator = 4;
    t.moods = { "Calm" };

    t.masterReverbEnabled = true;
    t.masterReverbType = 1; // Hall
    t.masterReverbRoomSize = 0.55f;
    t.masterReverbDamping = 0.45f;
    t.masterReverbMix = 0.18f;

    t.parts = { melody (folder), chords (folder), drums (folder), bassLine (folder) };
    return t;
}

bool write (const juce::File& folder, juce::String& error)
{
    auto json = GenerativeTemplate::toJson (build (folder));

    // The template writer stores full paths, which would tie the demo to the folder it was built
    // in; a bare file name is read relative to the template's own folder.
    if (auto* parts = json.getProperty ("parts", {}).getArray())
        for (auto& part : *parts)
            if (auto* o = part.getDynamicObject(); o != nullptr && o->hasProperty ("instrument"))
                o->setProperty ("instrument", juce::File (o->getProperty ("instrument").toString()).getFileName());

    error.clear();
    return TemplateContainer::writeFile (folder.getChildFile (fileName), juce::JSON::toString (json, false, 15), error);
}

bool verify (const juce::File& folder, juce::String& error)
{
    const auto file = folder.getChildFile (fileName);
    const auto t = GenerativeTemplate::loadFromFile (file, error);

    if (! t.has_value())
        return false;

    for (const auto& part : t->parts)
    {
        if (part.instrument.getParentDirectory() != folder)
        {
            error = "Part " + part.name + " of " + file.getFullPathName() + " doesn't name an instrument beside it";
            return false;
        }

        if (InstrumentContainer::read (part.instrument, error) == nullptr)
            return false;
    }

    return true;
}
}
