#include "editor/rules/DrumPatternTestSupport.h"

namespace
{
using namespace DrumPatternTest;

// The editor shows the panel on the Drums tab's Pattern section of a Drum part, refreshed, in the
// part's colour.
TEST (DrumPatternEditor, DrumsTabShowsThePanelOfTheSelectedDrumPart)
{
    TestSupport::RecordingDialogSeam seam;
    auto processor = EditorTest::demoProcessor();
    processor->selectPart (drumPart);
    processor->setPartDrumSettings (drumPart, 20, 2, 0.0f, 1);
    EditorTest::Window w (std::move (processor), seam);
    auto& p = *w.processor;
    auto* panel = w.first<Panel>();
    ASSERT_NE (panel, nullptr);

    for (const auto* name : { "Drums", "Pattern" })
    {
        ASSERT_NE (w.button (name), nullptr) << name;
        w.button (name)->triggerClick();
        WidgetTest::pump (30);
    }
    ASSERT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getHeight(), 202);

    // Refreshed as it is shown: the page button of a 20-step pattern.
    const auto pages = childrenOf<juce::TextButton> (*panel);
    EXPECT_TRUE (pages.at (0)->isVisible());

    // The part's colour is the sliders' track.
    EXPECT_EQ (childrenOf<juce::Slider> (*panel).at (0)->findColour (juce::Slider::trackColourId), p.getPartColour (drumPart));

    // The Mix section hides it.
    w.button ("Mix")->triggerClick();
    WidgetTest::pump (30);
    EXPECT_FALSE (panel->isVisible());
}
} // namespace
