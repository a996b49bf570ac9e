/*
 * Runs free helper functions of the editor on tables of input and expected output, and one static
 * editor method on a small component tree, without opening an editor window. The play spans of an
 * arrangement are checked twice: against spans written out by hand, then against a slow walk over
 * each measure that serves as the reference for calls starting late in a song. The tests share no
 * state and can run in any order.
 */
#include "editor/EditorHelpers.h"
#include "editor/VeskSamplerAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <climits>

TEST (EditorHelpers, ArrangementPlaySpans)
{
    struct Case { int enter, playFor, restFor, measures; std::vector<PlaySpan> spans; };
    // Enter 3, play 2, rest 1 over 10 measures is a cycle of 3: it plays 3-4, 6-7 and 9-10, and
    // the last run is flagged because it touches measure 10. A rest of 0 gives a single run, a
    // play length of 0 or less plays on to the end.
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

// The runs from a measure on, at the start of a song, a while into it and a day into it, against
// a walk over every measure from 1; with how many runs the walk finds before them.
TEST (EditorHelpers, ArrangementPlaySpansFromAMeasureMatchTheWalkFromOne)
{
    // The arguments are 64 bit, so INT_MAX + INT_MAX as a cycle length and i - INT_MIN as a
    // distance stay exact here.
    const auto walk = [] (juce::int64 enter, juce::int64 playFor, juce::int64 restFor, int measures)
    {
        std::vector<PlaySpan> spans;
        bool open = false;
        for (juce::int64 i = 1; i <= measures; ++i)
        {
            const auto since = i - enter;
            // An entry before measure 1 starts inside a cycle: enter -6, play 3, rest 4 puts
            // measure 1 at distance 7, and 7 % 7 = 0, so it plays 1-3. Enter 0, play 3, rest 2 has
            // used up one measure already and plays only 1-2 first.
            const auto plays = (enter <= 1 && playFor == 0) || (i >= enter && (playFor <= 0 || (restFor <= 0 ? since < playFor
                                                                                           : since % (playFor + restFor) < playFor)));
            if (plays && ! open)
                spans.push_back ({ (int) i, (int) i, false });
            if (plays)
                spans.back().lastMeasure = (int) i;
            open = plays;
        }
        if (open)
            spans.back().reachesEnd = true;
        return spans;
    };

    struct Arrangement { int enter, playFor, restFor; };
    const Arrangement arrangements[] = {
        { 1, 0, 0 }, { 5, 4, 0 }, { 3, 2, 1 }, { 1, 1, 1 }, { 256, 256, 256 }, { 7, 3, 250 }, { 40001, 2, 2 },
        { 5, 0, 3 }, { 0, 3, 2 }, { -6, 3, 4 }, { 1, -4, 2 }, { 2, 2, -1 }, { INT_MAX, 2, 1 }, { 1, INT_MAX, INT_MAX },
        { INT_MIN, 5, 3 },
    };
    const int froms[] = { 1, 2000, 40000 };
    for (const auto& a : arrangements)
        for (const auto from : froms)
            for (const auto width : { 1, 40, 400 })
            {
                const auto measures = from + width;
                const auto all = walk (a.enter, a.playFor, a.restFor, measures);
                std::vector<PlaySpan> wanted;
                int before = 0;
                // A run that straddles the start is kept whole, not cut. With 256, 256, 256 from
                // 2000 to 2040, the runs from 256, 768 and 1280 are over and count as before,
                // while the wanted one is 1792 to 2040, reaching the end.
                for (const auto& span : all)
                    if (span.lastMeasure >= from)
                        wanted.push_back (span);
                    else
                        ++before;
                // No count is negative, so a call that leaves this untouched fails the comparison
                // below.
                int runsBefore = -1;
                EXPECT_EQ (arrangementPlaySpans (a.enter, a.playFor, a.restFor, measures, from, &runsBefore), wanted)
                    << a.enter << " " << a.playFor << " " << a.restFor << " from " << from << " to " << measures;
                EXPECT_EQ (runsBefore, before) << a.enter << " " << a.playFor << " " << a.restFor << " from " << from;
                if (from == 1)
                    EXPECT_EQ (arrangementPlaySpans (a.enter, a.playFor, a.restFor, measures), all);
            }
    EXPECT_TRUE (arrangementPlaySpans (3, 2, 1, 10, 11).empty()) << "from beyond the last measure";
}

TEST (EditorHelpers, InstrumentCategories)
{
    struct Case { const char* name; int category; };
    // Names with two keywords fix which one wins: percussion beats bass in "Kit Bass", strings
    // beat synth in "String Machine Synth", and "Contrabass" and "Bassoon" must not fall to the
    // bass they contain. Case is ignored, as "ORGAN" shows.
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
    // Case counts here, and an empty mood matches nothing, not even the entry without moods.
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
        // The save title is passed for each kind, but only templateSave may show it; the others
        // must keep their own.
        const auto texts = chooserTexts (c.kind, "Save Generative Template as...");
        EXPECT_EQ (texts.title, c.title);
        EXPECT_EQ (texts.patterns, c.patterns) << c.title;
    }
    EXPECT_NE (makeTemplateSaveChooser ("Save Generative Template as...", juce::File ("/tmp")), nullptr);
}

TEST (EditorHelpers, ScrollWheelIsOffForEverySliderOfATree)
{
    juce::Component root, middle;
    // One slider sits directly in the root, one below a plain component and one inside another
    // slider, so the walk must go on past a slider it has found.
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
