/*
 * Checks which tooltip text the drum panel gives at points over its lane boxes, a Euclidean box, a
 * step cell and the space around them. The real mouse source is moved to each point, so the panel
 * has to be on the desktop and messages have to be pumped before the text is read.
 */
#include "editor/rules/DrumPatternTestSupport.h"

namespace
{
using namespace DrumPatternTest;

// The tooltip reads the real pointer: the panel is put on the screen and the pointer moved over it.
TEST (DrumPatternTooltip, LaneBoxesTellTheirLevel)
{
    auto lanes = lanesOn ({ 36, 38, 42, 46, 49, 51 });
    // Volume is a linear gain: 4 reads as 20 log10(4) = +12.0 dB and 0.5 as -6.0 dB, while 0 has
    // no finite level.
    lanes[1].volume = 4.0f;
    lanes[2].volume = 0.0f;
    lanes[3].volume = 0.5f;
    lanes[4].volume = 0.2f; // -14 dB: below the bar's floor
    lanes[5].velocityLevel = 64;
    Rig rig (lanes);
    rig.panel->showLaneMenu (5);
    rig.answerLastMenu (9);

    rig.panel->setTopLeftPosition (100, 100);
    rig.panel->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    rig.panel->setVisible (true);
    WidgetTest::pump (100);

    const auto tipAt = [&] (juce::Point<float> local)
    {
        // The mouse source takes screen coordinates, so the panel's own point is converted first.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (rig.panel->localPointToGlobal (local));
        WidgetTest::pump (30);
        return rig.panel->getTooltip();
    };

    const struct
    {
        juce::Point<float> where;
        juce::String tip;
    } cases[] {
        { rig.laneBox (0), "0.0 dB" },
        { rig.laneBox (1), "+12.0 dB" },
        { rig.laneBox (2), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e dB")) },
        { rig.laneBox (3), "-6.0 dB" },
        { rig.laneBox (4), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e dB")) },
        { rig.laneBox (5), "Velocity 64" },
        { rig.euclidBox (0), "" },
        { rig.cell (0, 3), "" },
        { rig.laneBox (6), "" },
        { { 30.0f, 10.0f }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tipAt (c.where), c.tip) << c.where.toString();

    // Another kind of part selected: no tooltip.
    rig.processor->selectPart (0);
    EXPECT_EQ (tipAt (rig.laneBox (0)), "");
    rig.panel->removeFromDesktop();
}
} // namespace
