#include "editor/EditorHelpers.h"
#include "editor/VeskSamplerAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <climits>

TEST (EditorHelpers, ArrangementPlaySpans)
{
    struct Case { int enter, playFor, restFor, measures; std::vector<PlaySpan> spans; };
    const Case cases[] = {
        { 3, 2, 1, 10, { { 3, 4, false }, { 6, 7, false }, { 9, 10, true } } },
        { 1, 0, 0, 4, { { 1, 4, true } } },
        { 2, 2, 0, 8, { { 2, 3, false } } },
        { 5, 0, 3, 6, { { 5, 6, true } } },           // from the entry on, always
        { 0, 0, 0, 0, {} },                           // nothing counted
        { 1, 1, 1, 5, { { 1, 1, false }, { 3, 3, false }, { 5, 5, true } } },
        { INT_MAX, 2, 1, 3, {} },                     // never entered
        { 1, INT_MAX, INT_MAX, 3, { { 1, 3, true } } }, // no overflow in the cycle length
        { 1, -4, 2, 2, { { 1, 2, true } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (arrangementPlaySpans (c.enter, c.playFor, c.restFor, c.measures), c.spans)
            << c.enter << " " << c.playFor << " " << c.restFor << " " << c.measures;
}

TEST (EditorHelpers, InstrumentCategories)
{
    struct Case { const char* name; int category; };
    const Case cases[] = {
        { "Drum Kit", percussion }, { "Kit Bass", percussion }, { "Bass Guitar", guitarsAndBass },
        { "Grand Piano", pianoAndKeys }, { "Cello Ensemble", strings }, { "Untitled 3", otherInstruments },
        { "Contrabass Section", strings }, { "Bassoon", woodwinds }, { "Drum Bass", percussion },
        { "String Machine Synth", strings }, { "Church ORGAN", organs }, { "Demo Pad", synthsAndPads },
        { "Demo Bell", percussion }, { "Demo Bass", guitarsAndBass }, { "Demo Kit", percussion }, { "", otherInstruments },
        { "Tomato", percussion }, // keywords are found anywhere in the name
    };
    for (const auto& c : cases)
        EXPECT_EQ (instrumentCategoryFromName (c.name), c.category) << c.name;
    EXPECT_EQ (instrumentCategoryHeading (pianoAndKeys), "Piano & Keys");
    EXPECT_EQ (instrumentCategoryHeading (otherInstruments), "Other");
}

TEST (EditorHelpers, MoodFilterKeepsOrderAndMatchesExactly)
{
    const std::vector<MoodBrowserEntry> entries = {
        { "A", "/a.vtp", { "Calm", "Horror" } }, { "B", "/b.vtp", {} }, { "C", "/c.vtp", { "Calm" } }, { "D", "/d.vtp", { "Tense" } },
    };
    const auto calm = filterTemplatesByMood (entries, "Calm");
    ASSERT_EQ (calm.size(), 2u);
    EXPECT_EQ (calm[0].displayName, "A");
    EXPECT_EQ (calm[1].displayName, "C");
    EXPECT_TRUE (filterTemplatesByMood (entries, "calm").empty());
    EXPECT_TRUE (filterTemplatesByMood (entries, "").empty());
}

TEST (EditorHelpers, ChooserTitlesAndPatterns)
{
    struct Case { ChooserKind kind; const char* title; const char* patterns; };
    const Case cases[] = {
        { ChooserKind::instrumentMapping, "Select an instrument mapping (.json or .sfz)", "*.json;*.sfz" },
        { ChooserKind::templateOpen, "Select a Generative Template (.vtp)", "*.vtp;*.json" },
        { ChooserKind::templateSave, "Save Generative Template as...", "*.vtp" },
        { ChooserKind::importMidi, "Select a MIDI file to import", "*.mid;*.midi" },
        { ChooserKind::replaceMidi, "Replace this part's MIDI file", "*.mid;*.midi" },
    };
    for (const auto& c : cases)
    {
        const auto texts = chooserTexts (c.kind, "Save Generative Template as...");
        EXPECT_EQ (texts.title, c.title);
        EXPECT_EQ (texts.patterns, c.patterns) << c.title;
    }
    EXPECT_NE (makeTemplateSaveChooser ("Save Generative Template as...", juce::File ("/tmp")), nullptr);
}

TEST (EditorHelpers, ScrollWheelIsOffForEverySliderOfATree)
{
    juce::Component root, middle;
    juce::Slider top, deep, deeper;
    juce::Label label;
    root.addAndMakeVisible (top);
    root.addAndMakeVisible (middle);
    middle.addAndMakeVisible (deep);
    middle.addAndMakeVisible (label);
    deep.addAndMakeVisible (deeper);
    VeskSamplerAudioProcessorEditor::disableScrollWheelRecursively (root);
    for (auto* s : { &top, &deep, &deeper })
        EXPECT_FALSE (s->isScrollWheelEnabled());
}
