// The Check Template window's content: its summary and report texts, the once-a-second check
// following the template, the report left alone (with its scroll position) while it does not
// change, "Copy report" as another program reads the clipboard, its colours and layout.

#include "editor/tools/CheckTemplateDialogContent.h"
#include "editor/tools/ToolContentTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SineInstruments.h"
#include "processor/TemplateCheck.h"

#include <gtest/gtest.h>

using namespace ToolWindowTest;

namespace
{
const juce::String nothingFound = "Nothing found. Every value is inside its knob's range and every part has an instrument.";
const juce::String noInstrument = "It has no instrument loaded, so it is silent.";

struct CheckWindow : ShownContent<CheckTemplateDialogContent>
{
    // The base is built first, from the processor that p still owns; the move into the member then
    // hands over ownership, and the processor itself stays where it is.
    explicit CheckWindow (std::unique_ptr<VeskSamplerAudioProcessor> p) : ShownContent (*p), processor (std::move (p)) {}
    // Members are destroyed before the base, so without this line the processor would be deleted
    // while the base's content still exists.
    ~CheckWindow() { content = nullptr; }

    juce::String summary() { return find<juce::Label> ("summaryLabel").getText(); }
    juce::TextEditor& report() { return find<juce::TextEditor> ("reportBox"); }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
};

// Parts at 0 dB; the first `withInstrument` of them play the sine.
std::unique_ptr<VeskSamplerAudioProcessor> parts (int count, int withInstrument, const ProcessorTest::SineInstruments& sines)
{
    auto p = ProcessorTest::withParts (count);
    // At this gain a part gives no finding of its own, so the tests can count one problem for each
    // part without an instrument.
    for (int i = 0; i < count; ++i)
        ProcessorTest::part (*p, i).gainDb = 0.0f;
    // Channels count from 1 while part indices count from 0, hence i + 1; withInstrument may not
    // exceed count.
    for (int i = 0; i < withInstrument; ++i)
        EXPECT_TRUE (p->loadInstrumentPathOnChannel (sines.paths[0], i + 1));
    return p;
}
} // namespace

TEST (CheckTemplateDialogContent, SummaryAndReportTexts)
{
    using Items = std::vector<TemplateCheckItem>;
    // Each row hands its findings straight to the two text functions, without a window. A count of
    // 1 takes the singular and 0 the plural; findings stand a blank line apart, and white space at
    // the end of the report ("Quiet. ", "C\n") is cut.
    const struct
    {
        Items findings;
        bool hasParts;
        const char* summary;
        const char* report;
    } cases[] {
        { {}, false, "There are no parts to check.", "" },
        { {}, true, "Nothing found. Every value is inside its knob's range and every part has an instrument.", "" },
        { { { true, "Part 1", "Silent." } }, true, "1 problem and 0 notes found.", "PROBLEM  Part 1: Silent." },
        { { { false, "Part 2", "Quiet. " } }, true, "0 problems and 1 note found.", "Note  Part 2: Quiet." },
        { { { true, "Part 1", "A" }, { true, "Part 2 (Bass)", "B" }, { false, "Master", "C\n" } }, true,
          "2 problems and 1 note found.", "PROBLEM  Part 1: A\n\nPROBLEM  Part 2 (Bass): B\n\nNote  Master: C" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (CheckTemplateDialogContent::summaryFor (c.findings, c.hasParts), c.summary);
        EXPECT_EQ (CheckTemplateDialogContent::reportFor (c.findings), c.report);
    }
}

// Without a click, within a second: an instrument loaded removes its finding, the last part
// removed gives the no-parts summary.
TEST (CheckTemplateDialogContent, FollowsTheTemplateEverySecond)
{
    ProcessorTest::SineInstruments sines (1);
    CheckWindow window (parts (2, 0, sines));
    EXPECT_EQ (window.summary(), "2 problems and 0 notes found.");
    EXPECT_EQ (window.report().getText(), "PROBLEM  Part 1: " + noInstrument + "\n\nPROBLEM  Part 2: " + noInstrument);

    // "Check again" does not wait for the second.
    ASSERT_TRUE (window.processor->loadInstrumentPathOnChannel (sines.paths[0], 1));
    window.find<juce::Button> ("checkAgainButton").triggerClick();
    pumpPending();
    EXPECT_EQ (window.summary(), "1 problem and 0 notes found.");
    EXPECT_EQ (window.report().getText(), "PROBLEM  Part 2: " + noInstrument);

    ASSERT_TRUE (window.processor->loadInstrumentPathOnChannel (sines.paths[0], 2));
    // 1100 ms leaves 100 to spare over the one-second period; with no click, the timer alone has
    // to update both texts.
    pumpFor (1100);
    EXPECT_EQ (window.summary(), nothingFound);
    EXPECT_EQ (window.report().getText(), "");

    // Part 2 goes first, so the number 1 in the next call holds even if a removal renumbers the
    // parts.
    ASSERT_TRUE (window.processor->removePart (2));
    ASSERT_TRUE (window.processor->removePart (1));
    pumpFor (1100);
    EXPECT_EQ (window.summary(), "There are no parts to check.");
}

// The once-a-second check leaves an unchanged report where the user scrolled it; a changed one
// is shown from its top.
TEST (CheckTemplateDialogContent, AnUnchangedReportKeepsItsScrollPosition)
{
    ProcessorTest::SineInstruments sines (1);
    CheckWindow window (parts (15, 0, sines));
    window.content->setSize (460, 260);
    auto* viewport = findChildOfType<juce::Viewport> (window.report());
    ASSERT_NE (viewport, nullptr);
    // The extra 100 makes position 100 reachable; with a shorter report it would be clamped and
    // the test would prove nothing.
    ASSERT_GT (viewport->getViewedComponent()->getHeight(), viewport->getHeight() + 100) << "the report should scroll";

    viewport->setViewPosition (0, 100);
    pumpFor (1100);
    // A direct call follows the timer's check, so both ways in must leave the position alone.
    window.content->buildReport();
    EXPECT_EQ (viewport->getViewPositionY(), 100);

    // Just the last finding goes and the first fourteen read as before, yet the changed text sends
    // the view to the top.
    ASSERT_TRUE (window.processor->loadInstrumentPathOnChannel (sines.paths[0], 15));
    window.content->buildReport();
    EXPECT_EQ (viewport->getViewPositionY(), 0);
    EXPECT_EQ (window.summary(), "14 problems and 0 notes found.");
}

// What another program pastes: the summary, two line breaks and the report; with no findings,
// nothing after the line breaks.
TEST (CheckTemplateDialogContent, CopyReportPutsBothTextsOnTheClipboard)
{
    ProcessorTest::SineInstruments sines (1);
    {
        // Each case has its own scope, so the first window is closed before the second opens. Here
        // part 1 plays the sine and part 2 gives the one finding.
        CheckWindow window (parts (2, 1, sines));
        window.find<juce::Button> ("copyReportButton").triggerClick();
        pumpPending();
        EXPECT_EQ (clipboardAsOthersSeeIt(), "1 problem and 0 notes found.\n\nPROBLEM  Part 2: " + noInstrument);
    }
    {
        CheckWindow window (parts (1, 1, sines));
        window.find<juce::Button> ("copyReportButton").triggerClick();
        pumpPending();
        EXPECT_EQ (clipboardAsOthersSeeIt(), nothingFound + "\n\n");
    }
}

TEST (CheckTemplateDialogContent, ColoursAndLayout)
{
    ProcessorTest::SineInstruments sines (1);
    CheckWindow window (parts (1, 0, sines));
    auto& box = window.report();
    // Each channel is divided and its fraction dropped: 0x1c is 28, 28 / 1.3 is 21.5, so 21, which
    // is 0x15.
    EXPECT_EQ (box.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff15171b)); // 0xff1c1e24 / 1.3
    EXPECT_EQ (box.findColour (juce::TextEditor::textColourId), juce::Colour (0xffe7e9ee));
    EXPECT_EQ (box.findColour (juce::TextEditor::outlineColourId).getAlpha(), 0);
    EXPECT_TRUE (box.isReadOnly());
    EXPECT_TRUE (box.isMultiLine());
    EXPECT_FALSE (box.isCaretVisible());

    // At scale 1 a pixel is one component unit, so (600, 300) lies inside the report box, well
    // below its one finding. That shows the background colour is painted, not just set.
    const auto image = window.content->createComponentSnapshot (window.content->getLocalBounds(), true, 1.0f);
    keepSnapshot (image, "check-template.png");
    EXPECT_EQ (image.getPixelAt (600, 300), juce::Colour (0xff15171b));

    EXPECT_EQ (window.content->getBounds(), juce::Rectangle<int> (0, 0, 700, 460));
    // Margins are 16 at the sides and 14 at top and bottom, with gaps of 8: the box starts at 14 +
    // 26 + 8 = 48, the buttons at 48 + 360 + 8 = 416, and they end at 446 of 460.
    const std::pair<const char*, juce::Rectangle<int>> bounds[] {
        { "summaryLabel", { 16, 14, 668, 26 } },     { "reportBox", { 16, 48, 668, 360 } },
        { "checkAgainButton", { 16, 416, 120, 30 } }, { "copyReportButton", { 144, 416, 120, 30 } },
    };
    for (const auto& [id, expected] : bounds)
        EXPECT_EQ (window.find<juce::Component> (id).getBounds(), expected) << id;

    // All but the box takes 100 of the height (460 - 360), so at 40 plain subtraction would give
    // the box -60; sizes must stop at 0.
    window.content->setSize (100, 40);
    for (const auto& [id, expected] : bounds)
    {
        const auto b = window.find<juce::Component> (id).getBounds();
        EXPECT_GE (b.getWidth(), 0) << id;
        EXPECT_GE (b.getHeight(), 0) << id;
    }
}
