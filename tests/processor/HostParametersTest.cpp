#include "processor/ParameterIds.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct Expected
{
    const char* id;
    const char* name;
    char kind; // F float, I int, B bool, C choice
    double minimum, maximum, defaultValue;
    const char* label;
};

// The host-facing description of every parameter, in the order hosts list them.
const std::vector<Expected>& expectedParameters()
{
    static const std::vector<Expected> table {
        { "attack", "Attack", 'F', 0.001, 5, 0.01, "s" },
        { "decay", "Decay", 'F', 0.001, 5, 0.1, "s" },
        { "sustain", "Sustain", 'F', 0, 1, 1, "" },
        { "release", "Release", 'F', 0.001, 5, 0.3, "s" },
        { "masterGain", "Master Gain", 'F', -100, 12, 0, "dB" },
        { "generativePitchRangeLow", "Gen. Pitch Low", 'I', 0, 127, 48, "" },
        { "generativePitchRangeHigh", "Gen. Pitch High", 'I', 0, 127, 84, "" },
        { "generativeRest", "Gen. Rest", 'F', 0, 1, 0.5, "" },
        { "generativePhraseLength", "Gen. Phrase Length", 'I', 1, 16, 3, "" },
        { "generativePhraseLengthRange", "Gen. Phrase Length Range", 'I', 0, 16, 4, "" },
        { "generativeRunProbability", "Gen. Run Chance", 'F', 0, 1, 0, "" },
        { "generativeRunRoundRobinCount", "Gen. Run Round Robin", 'I', 1, 6, 2, "" },
        { "generativeArrangeEnter", "Gen. Arrange Enter", 'I', 1, 256, 1, "" },
        { "generativeArrangeLength", "Gen. Arrange Length", 'I', 0, 256, 0, "" },
        { "generativeArrangeRest", "Gen. Arrange Rest", 'I', 0, 256, 0, "" },
        { "generativeArticulation", "Gen. Articulation", 'F', 0, 1, 0.7, "" },
        { "generativeMicroDelay", "Gen. Micro Delay", 'F', 0, 100, 0, "ms" },
        { "generativePartGain", "Gen. Part Gain", 'F', -100, 12, 0, "dB" },
        { "generativePartPan", "Gen. Part Pan", 'F', -1, 1, 0, "" },
        { "generativeVelocityMin", "Gen. Velocity Min", 'I', 1, 127, 60, "" },
        { "generativeVelocityMax", "Gen. Velocity Max", 'I', 1, 127, 99, "" },
        { "generativeFilterCutoff", "Gen. Filter Cutoff", 'F', 20, 20000, 3600, "Hz" },
        { "generativeFilterResonance", "Gen. Filter Resonance", 'F', 0.1, 10, 0.7071, "" },
        { "generativeFilterCutoffAutomationChance", "Gen. Filter Cutoff Automation %", 'F', 0, 1, 0, "" },
        { "generativeFilterResonanceAutomationChance", "Gen. Filter Resonance Automation %", 'F', 0, 1, 0, "" },
        { "generativeVolumeAutomationChance", "Gen. Volume Automation %", 'F', 0, 1, 0, "" },
        { "generativePanAutomationChance", "Gen. Pan Automation %", 'F', 0, 1, 0, "" },
        { "generativeRunNoteLength", "Gen. Run Note Length", 'C', 0, 2, 1, "" },
        { "generativeRandomizeRunNoteLength", "Gen. Randomize Run Note Length", 'B', 0, 1, 0, "" },
        { "generativeMidiPlayPercent", "Gen. Midi Play %", 'F', 0, 1, 1, "" },
        { "generativeMidiArticulation", "Gen. Midi Articulation", 'F', 0.1, 4, 1, "" },
        { "generativeMidiNoteLengthQuantize", "Gen. Midi Snap To", 'C', 0, 4, 0, "" },
        { "generativeMidiSnapTriplets", "Gen. Midi Snap Triplets", 'B', 0, 1, 0, "" },
        { "generativeMidiSnapToScale", "Gen. Midi Snap To Scale", 'B', 0, 1, 0, "" },
        { "generativeMidiMelodyOnly", "Gen. Midi Melody Only", 'B', 0, 1, 0, "" },
        { "generativeMidiOctaveShift", "Gen. Midi Octave Shift", 'I', -4, 4, 0, "" },
        { "generativeMidiVelocityMin", "Gen. Midi Velocity Min", 'I', 1, 127, 1, "" },
        { "generativeMidiVelocityMax", "Gen. Midi Velocity Max", 'I', 1, 127, 127, "" },
        { "generativeSelectedPart", "Gen. Selected Part", 'I', 1, 15, 1, "" },
        { "generativeKeyRoot", "Gen. Key Root", 'C', 0, 11, 0, "" },
        { "generativeKeyMode", "Gen. Key Mode", 'C', 0, 31, 0, "" },
        { "generativeTempo", "Gen. Tempo", 'F', 20, 300, 120, "BPM" },
        { "generativeMeter", "Gen. Meter", 'C', 0, 6, 2, "" },
        { "generativeClockDiv", "Gen. Clock Div", 'C', 0, 4, 2, "" },
        { "generativeChordMode", "Gen. Chord Mode", 'B', 0, 1, 0, "" },
        { "generativeChordArpProbability", "Gen. Chord Arp %", 'F', 0, 1, 1, "" },
        { "generativeChordType", "Gen. Chord Type", 'C', 0, 14, 0, "" },
        { "generativeArpStyle", "Gen. Arp Style", 'C', 0, 1, 0, "" },
        { "generativeVoicing", "Gen. Voicing", 'C', 0, 3, 0, "" },
        { "generativeChordRate", "Gen. Chord Rate", 'C', 0, 4, 2, "" },
        { "generativeLookAheadWatchPart", "Gen. Look Ahead Watch", 'C', 0, 14, 0, "" },
        { "generativePauseTargetPart", "Gen. Pause Target Part", 'C', 0, 15, 0, "" },
        { "generativeLookAheadSync", "Gen. Look Ahead Sync", 'B', 0, 1, 0, "" },
        { "generativeLookAheadMode", "Gen. Look Ahead Mode", 'C', 0, 1, 0, "" },
        { "generativeLookAheadMeasures", "Gen. Look Ahead Measures", 'C', 0, 3, 0, "" },
        { "generativeLookAheadProbability", "Gen. Look Ahead %", 'F', 0, 1, 0, "" },
        { "glideTimeMs", "Glide", 'F', 0, 100, 0, "" },
        { "metronomeEnabled", "Metronome", 'B', 0, 1, 0, "" },
        { "syncToHostTransport", "Start/Stop With DAW", 'B', 0, 1, 0, "" },
        { "metronomeGain", "Metronome Volume", 'F', -100, 12, 0, "dB" },
        { "generativeChorusEnabled", "Chorus On", 'B', 0, 1, 0, "" },
        { "generativeChorusType", "Chorus Type", 'C', 0, 3, 0, "" },
        { "generativeChorusRate", "Chorus Rate", 'F', 0.05, 20, 1, "Hz" },
        { "generativeChorusDepth", "Chorus Depth", 'F', 0, 1, 0.25, "" },
        { "generativeChorusMix", "Chorus Mix", 'F', 0, 1, 0.5, "" },
        { "generativeChorusSyncEnabled", "Chorus Sync", 'B', 0, 1, 0, "" },
        { "generativeChorusSyncDivision", "Chorus Sync Division", 'C', 0, 12, 8, "" },
        { "generativeDelayEnabled", "Delay On", 'B', 0, 1, 0, "" },
        { "generativeDelayType", "Delay Type", 'C', 0, 2, 1, "" },
        { "generativeDelayTime", "Delay Time", 'F', 12, 2000, 300, "ms" },
        { "generativeDelayFeedback", "Delay Feedback", 'F', 0, 1, 0.35, "" },
        { "generativeDelayMix", "Delay Mix", 'F', 0, 1, 0.3, "" },
        { "generativeDelaySyncEnabled", "Delay Sync", 'B', 0, 1, 0, "" },
        { "generativeDelaySyncDivision", "Delay Sync Division", 'C', 0, 12, 8, "" },
        { "generativeReverbEnabled", "Reverb On", 'B', 0, 1, 0, "" },
        { "generativeReverbType", "Reverb Type", 'C', 0, 2, 0, "" },
        { "generativeReverbRoomSize", "Reverb Room Size", 'F', 0.01, 1, 0.5, "" },
        { "generativeReverbDamping", "Reverb Damping", 'F', 0, 1, 0.5, "" },
        { "generativeReverbMix", "Reverb Mix", 'F', 0, 1, 0.33, "" },
        { "generativeReverbDiffuseSharp", "Reverb Diffuse Sharp", 'B', 0, 1, 0, "" },
        { "generativeReverbBeforeDelay", "Reverb Before Delay", 'B', 0, 1, 0, "" },
        { "generativeReverbFreeze", "Reverb Freeze", 'B', 0, 1, 0, "" },
    };
    return table;
}

juce::RangedAudioParameter& parameter (VeskSamplerAudioProcessor& p, const juce::String& id)
{
    auto* param = p.parameters.getParameter (id);
    if (param == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *param;
}
} // namespace

TEST (HostParameters, EightyTwoInTableOrderWithTheirNamesRangesDefaultsAndLabels)
{
    VeskSamplerAudioProcessor processor;
    const auto& params = processor.getParameters();
    const auto& expected = expectedParameters();
    ASSERT_EQ (params.size(), 82);
    ASSERT_EQ (expected.size(), 82u);

    for (int i = 0; i < 82; ++i)
    {
        const auto& e = expected[(size_t) i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getParameterID(), ParamIds::layoutOrder()[(size_t) i]);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());

        const auto& r = p->getNormalisableRange();
        EXPECT_NEAR (r.start, e.minimum, 1.0e-6);
        EXPECT_NEAR (r.end, e.maximum, 1.0e-6);
        EXPECT_NEAR (r.convertFrom0to1 (p->getDefaultValue()), e.defaultValue, std::abs (e.defaultValue) * 1.0e-6 + 1.0e-5);

        switch (e.kind)
        {
            case 'F': EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); EXPECT_EQ (r.interval, 0.0f); break;
            case 'I': EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr); break;
            case 'B': EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
            case 'C': EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); break;
            default: FAIL();
        }
    }

    // Found by ID, and only by the ID's exact letters.
    for (const auto& id : ParamIds::layoutOrder())
    {
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
        EXPECT_EQ (processor.parameters.getParameter (id.toUpperCase()), nullptr) << id;
    }
}

TEST (HostParameters, SkewedRangesAndChoiceItems)
{
    VeskSamplerAudioProcessor processor;
    struct Case { const char* id; double value; double normalised; double tolerance; };
    const Case cases[] = {
        { "attack", 0.01, 0.1502, 0.0005 },
        { "attack", 0.497, 0.5, 0.001 },
        { "generativeFilterCutoff", 3600.0, 0.597, 0.001 },
        { "generativeFilterCutoff", 2002.0, 0.5, 0.001 },
        { "generativeMidiArticulation", 1.0, 0.5, 1.0e-5 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (parameter (processor, c.id).convertTo0to1 ((float) c.value), c.normalised, c.tolerance) << c.id << " " << c.value;

    auto choiceItems = [&] (const char* id) { return dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, id)).choices; };
    EXPECT_EQ (choiceItems ("generativeLookAheadWatchPart").size(), 15);
    EXPECT_EQ (choiceItems ("generativeLookAheadWatchPart")[0], "Part 1");
    EXPECT_EQ (choiceItems ("generativePauseTargetPart").size(), 16);
    EXPECT_EQ (choiceItems ("generativePauseTargetPart")[0], "None");
    EXPECT_EQ (choiceItems ("generativePauseTargetPart")[15], "Part 15");
    EXPECT_EQ (choiceItems ("generativeClockDiv")[1], "/2 (Cut Time)");
    EXPECT_EQ (choiceItems ("generativeKeyMode")[31], "In Sen");
    EXPECT_EQ (choiceItems ("generativeChorusType")[3], "Tremolo (Bowing)");
    EXPECT_EQ (choiceItems ("generativeDelaySyncDivision"), choiceItems ("generativeChorusSyncDivision"));
    EXPECT_EQ (choiceItems ("generativeDelaySyncDivision")[4], "1/16.");

    for (const auto* id : { "generativeMidiOctaveShift", "generativeArrangeLength", "generativeArrangeEnter" })
    {
        auto& p = dynamic_cast<juce::AudioParameterInt&> (parameter (processor, id));
        p.setValueNotifyingHost (0.0f);
        EXPECT_EQ (p.get(), p.getRange().getStart()) << id;
        p.setValueNotifyingHost (1.0f);
        EXPECT_EQ (p.get(), p.getRange().getEnd()) << id;
    }
}

TEST (HostParameters, BusLayouts)
{
    VeskSamplerAudioProcessor processor;
    auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}));
}
