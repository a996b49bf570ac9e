/*
 * Checks the processor's parameters from the host's side: their order, names, ranges, defaults and
 * types, how plain values map to the normalised 0 to 1 scale, which bus layouts are accepted, and
 * how typed text is read. Each test builds its own processor, so no value set in one reaches
 * another. The table test compares position by position with expectedParameters() and
 * ParamIds::layoutOrder(), while the later parameter tests look up single parameters by ID or walk
 * the whole list. For typed text the reference is a second parameter built from the framework's
 * own classes.
 */
#include "processor/ParameterIds.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ExpectedParameters.h"

#include <gtest/gtest.h>

namespace
{
// Throws on an unknown ID, so a mistyped one ends the test with the ID in the message instead of a
// null dereference. The reference is valid as long as the processor lives.
juce::RangedAudioParameter& parameter (VeskSamplerAudioProcessor& p, const juce::String& id)
{
    auto* param = p.parameters.getParameter (id);
    if (param == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *param;
}
} // namespace

// Order counts as well as content: a parameter inserted in the middle shifts those behind it, and
// their IDs then fail at each index from there on.
TEST (HostParameters, EightyTwoInTableOrderWithTheirNamesRangesDefaultsAndLabels)
{
    VeskSamplerAudioProcessor processor;
    const auto& params = processor.getParameters();
    const auto& expected = expectedParameters();
    // Fatal, because the loop indexes both lists up to 81.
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
        // The default is stored normalised, so it comes back with float rounding. The tolerance
        // grows with the value and keeps a floor for zero: a default of 1000 may be off by
        // 0.00101, a default of 0 by 0.00001.
        EXPECT_NEAR (r.convertFrom0to1 (p->getDefaultValue()), e.defaultValue, std::abs (e.defaultValue) * 1.0e-6 + 1.0e-5);

        // The kind letter picks the concrete class that must be found. Floats must also have
        // interval 0, which means their values do not snap to steps.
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
        // Holds because each ID contains at least one lower-case letter, so its upper-case form is
        // a different string.
        EXPECT_EQ (processor.parameters.getParameter (id.toUpperCase()), nullptr) << id;
    }
}

TEST (HostParameters, SkewedRangesAndChoiceItems)
{
    VeskSamplerAudioProcessor processor;
    struct Case { const char* id; double value; double normalised; double tolerance; };
    // With the range ends fixed by the table test, the value found at 0.5 settles a plain skew.
    // The second attack and cutoff rows check another point on the same curve.
    const Case cases[] = {
        { "attack", 0.01, 0.1502, 0.0005 },
        { "attack", 0.497, 0.5, 0.001 },
        { "generativeFilterCutoff", 3600.0, 0.597, 0.001 },
        { "generativeFilterCutoff", 2002.0, 0.5, 0.001 },
        { "generativeMidiArticulation", 1.0, 0.5, 1.0e-5 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (parameter (processor, c.id).convertTo0to1 ((float) c.value), c.normalised, c.tolerance) << c.id << " " << c.value;

    // A parameter of another class makes the reference cast throw. The list is returned by copy.
    auto choiceItems = [&] (const char* id) { return dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, id)).choices; };
    // The two part lists are offset by one: here index 0 is already "Part 1", while the pause list
    // has "None" at 0 and so "Part 15" at index 15.
    EXPECT_EQ (choiceItems ("generativeLookAheadWatchPart").size(), 15);
    EXPECT_EQ (choiceItems ("generativeLookAheadWatchPart")[0], "Part 1");
    EXPECT_EQ (choiceItems ("generativePauseTargetPart").size(), 16);
    EXPECT_EQ (choiceItems ("generativePauseTargetPart")[0], "None");
    EXPECT_EQ (choiceItems ("generativePauseTargetPart")[15], "Part 15");
    EXPECT_EQ (choiceItems ("generativeClockDiv")[1], "/2 (Cut Time)");
    EXPECT_EQ (choiceItems ("generativeKeyMode")[31], "In Sen");
    EXPECT_EQ (choiceItems ("generativeChorusType")[3], "Tremolo (Bowing)");
    // Identical lists, so a stored index means the same note length for delay and chorus.
    EXPECT_EQ (choiceItems ("generativeDelaySyncDivision"), choiceItems ("generativeChorusSyncDivision"));
    EXPECT_EQ (choiceItems ("generativeDelaySyncDivision")[4], "1/16.");

    for (const auto* id : { "generativeMidiOctaveShift", "generativeArrangeLength", "generativeArrangeEnter" })
    {
        auto& p = dynamic_cast<juce::AudioParameterInt&> (parameter (processor, id));
        // Takes a normalised value, so 0 and 1 must land exactly on the first and last integer,
        // with no end lost to rounding.
        p.setValueNotifyingHost (0.0f);
        EXPECT_EQ (p.get(), p.getRange().getStart()) << id;
        p.setValueNotifyingHost (1.0f);
        EXPECT_EQ (p.get(), p.getRange().getEnd()) << id;
    }
}

TEST (HostParameters, BusLayouts)
{
    VeskSamplerAudioProcessor processor;
    // Describes one output bus and no input bus. The framework compares bus counts with the
    // processor's before asking about channel sets, so the empty layout below fails for having no
    // output at all.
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

namespace
{
// A parameter of the same kind and range as `p`, built with the framework's default text
// functions: what a host's typed text would have given without this program's own reading.
std::unique_ptr<juce::AudioProcessorParameter> frameworkTwin (juce::RangedAudioParameter& p)
{
    const juce::ParameterID id { p.getParameterID(), 1 };
    const auto& r = p.getNormalisableRange();
    // The cast finds the concrete class, since the base class does not tell it. The start values
    // given to the twins, such as false or 0, do not matter, because the test asks them just to
    // read text.
    if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (&p))
        return std::make_unique<juce::AudioParameterFloat> (id, "twin", r, f->get());
    if (auto* i = dynamic_cast<juce::AudioParameterInt*> (&p))
        return std::make_unique<juce::AudioParameterInt> (id, "twin", (int) r.start, (int) r.end, i->get());
    if (dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr)
        return std::make_unique<juce::AudioParameterBool> (id, "twin", false);
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (&p))
        return std::make_unique<juce::AudioParameterChoice> (id, "twin", c->choices, 0);
    // Reached for a class not handled above; the caller asserts on it.
    return nullptr;
}
} // namespace

// Hosts hand typed text to a parameter's text-to-value function; a NaN from it would pass every
// range clamp behind it.
TEST (HostParameters, NonFiniteTextLeavesEveryParameterWhereItIsAndOtherTextReadsAsBefore)
{
    VeskSamplerAudioProcessor processor;
    // "1e999" overflows even a double. "-1e40" is a finite double but lies beyond the float limit
    // of about 3.4e38, so it becomes infinite when narrowed. "1e30" in the next list still fits a
    // float and must read as usual.
    const char* const nonFinite[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", " +INF", "1e999", "-1e40" };
    const char* const finite[] = { "0", "1", "0.5", "-3", "12.5", "1000", "1e30", "On", "off", "Yes", "no", "TRUE",
                                   "abc", "", "4/4", "Part 3", "C#", "None", "x1" };

    for (auto* p : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
        SCOPED_TRACE (ranged.getParameterID().toStdString());

        // Away from the default and from both ends, so that a reading that falls back to 0 or
        // to an end shows.
        ranged.setValueNotifyingHost (ranged.getNumSteps() == 2 ? 1.0f : 0.6f);
        // Read back because stepped parameters snap: with three choices 0.6 becomes index 1, which
        // is 0.5. A two-step parameter has no middle and is held at 1.
        const auto held = ranged.getValue();
        ASSERT_NE (held, ranged.convertTo0to1 (ranged.getNormalisableRange().start));

        for (const auto* text : nonFinite)
            EXPECT_EQ (p->getValueForText (text), held) << text;

        // Agreement with the twin is what counts, so "abc" or an empty text may read as whatever
        // the framework makes of it.
        const auto twin = frameworkTwin (ranged);
        ASSERT_NE (twin, nullptr);
        // The parameter's own display texts join the fixed ones, so what a host shows and hands
        // back is covered too.
        juce::StringArray texts (finite, (int) std::size (finite));
        for (const auto v : { 0.0f, 0.25f, 0.6f, 1.0f })
            texts.add (p->getText (v, 100));
        for (const auto& text : texts)
            EXPECT_EQ (p->getValueForText (text), twin->getValueForText (text)) << text;
    }
}
