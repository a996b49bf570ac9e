#include "editor/rules/DrumPatternTestSupport.h"

#include "ui/look/Palette.h"

#include <climits>

namespace
{
using namespace DrumPatternTest;
using WidgetTest::near;
using WidgetTest::over;

const juce::Colour background = Palette::panel;
const juce::Colour accent { 0xffd6a23a };

// The panel drawn over an opaque background, as the editor shows it.
juce::Image picture (Rig& rig)
{
    juce::Image image (juce::Image::ARGB, rig.panel->getWidth(), rig.panel->getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    rig.panel->paintEntireComponent (g, true);
    return image;
}

struct Probe
{
    Rig& rig;
    juce::Image image = picture (rig);

    // Inside a step's cell (0-based on the page) of a row, dx/dy from its top-left corner.
    juce::Colour cell (int row, int step, float dx, float dy) const
    {
        const auto g = rig.panel->grid();
        return image.getPixelAt (g.cellLeft (step % 16) + 1 + (int) dx, g.rowTop (row) + 1 + (int) dy);
    }
    juce::Colour cellMiddle (int row, int step) const { return cell (row, step, 8.0f, 4.0f); }
    juce::Colour laneBox (int row, int x) const { return image.getPixelAt (x, rig.panel->grid().rowTop (row) + 2); }
};

juce::Colour emptyCell (int step) { return over (background, Palette::outline, ((step / 4) % 2 == 1 ? 76 : 140) / 255.0f); }
juce::Colour filledCell (int step, float alpha) { return over (emptyCell (step), accent, alpha); }

//==================================================================================================
TEST (DrumPatternPainting, CellsShowVelocityChanceRatchetAndThePatternLength)
{
    auto lanes = lanesOn ({ 36, 38, 42 });
    lanes[0].velocities[0] = 127;
    lanes[0].velocities[5] = 64;
    lanes[0].velocities[6] = 127;
    lanes[0].probabilities[6] = 50;
    lanes[0].velocities[8] = 127;
    lanes[0].ratchets[8] = 3;
    lanes[1].euclidean = true; // 8 steps, 3 pulses: hits on 0, 3, 6, 8, 11, 14
    lanes[1].euclideanSteps = 8;
    lanes[1].euclideanPulses = 3;
    lanes[1].euclideanVelocity = 127;
    lanes[1].velocities[1] = 127; // its own grid is not drawn
    Rig rig (lanes);
    rig.processor->setPartDrumSettings (drumPart, 12, 2, 0.0f, 1);
    rig.panel->timerCallback();
    const Probe probe { rig };

    EXPECT_TRUE (near (probe.cellMiddle (0, 0), filledCell (0, 1.0f)));
    EXPECT_TRUE (near (probe.cellMiddle (0, 1), emptyCell (1)));
    EXPECT_TRUE (near (probe.cellMiddle (0, 4), emptyCell (4))); // the second beat is darker
    EXPECT_TRUE (near (probe.cellMiddle (0, 5), filledCell (5, 0.35f + 0.65f * 64.0f / 127.0f)));

    // Chance: a dark corner at the top right.
    const auto g = rig.panel->grid();
    const auto cellWidth = (float) g.cellHitWidth() - 2.0f;
    EXPECT_TRUE (near (probe.cell (0, 6, cellWidth - 2.0f, 1.0f), over (filledCell (6, 1.0f), Palette::black, 191.0f / 255.0f)));
    EXPECT_TRUE (near (probe.cell (0, 6, 2.0f, 1.0f), filledCell (6, 1.0f)));

    // Ratchet 3: three bars along the bottom, the gaps between them light.
    const auto each = cellWidth / 3.0f;
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_TRUE (near (probe.cell (0, 8, (float) j * each + each * 0.5f, 15.0f), over (filledCell (8, 1.0f), Palette::black, 191.0f / 255.0f)))
            << "bar " << j;
        EXPECT_TRUE (near (probe.cell (0, 8, (float) j * each + each * 0.5f, 11.0f), filledCell (8, 1.0f))) << "above bar " << j;
    }
    EXPECT_TRUE (near (probe.cell (0, 8, each, 15.0f), filledCell (8, 1.0f)));

    // The Euclidean lane draws its hits at 85 %, every 8 steps.
    for (int step = 0; step < 12; ++step)
    {
        const auto hit = step == 0 || step == 3 || step == 6 || step == 8 || step == 11;
        EXPECT_TRUE (near (probe.cellMiddle (1, step), hit ? filledCell (step, 0.85f) : emptyCell (step))) << "step " << step;
    }
    // Its E box is lit; the plain lane's is not.
    EXPECT_TRUE (near (probe.image.getPixelAt (69, g.rowTop (1) + 3), over (background, accent, 230.0f / 255.0f)));
    EXPECT_TRUE (near (probe.image.getPixelAt (69, g.rowTop (0) + 3), Palette::nearBlack));

    // Steps from drumSteps on are dim cells with nothing more.
    const auto outside = over (background, Palette::nearBlack, 89.0f / 255.0f);
    for (int step = 12; step < 16; ++step)
        EXPECT_TRUE (near (probe.cellMiddle (1, step), outside)) << "step " << step;

    // Between cells the background shows (no playhead while stopped).
    EXPECT_TRUE (near (probe.image.getPixelAt (g.cellLeft (3), g.rowTop (0) + 10), background));
}

TEST (DrumPatternPainting, SoloDimsTheOtherLanesAndBarsShowTheLevel)
{
    auto lanes = lanesOn ({ 36, 38, 42, 46, 49 });
    for (auto& lane : lanes)
        lane.velocities[0] = 127;
    lanes[0].solo = true;
    lanes[2].volume = 0.0f;
    lanes[3].volume = 4.0f;
    lanes[4].velocityLevel = 127;
    Rig rig (lanes);
    const Probe probe { rig };

    const auto box = Palette::nearBlack;
    const auto bright = over (box, accent, 0.35f), dim = over (box, accent, 0.18f);
    EXPECT_TRUE (near (probe.cellMiddle (0, 0), filledCell (0, 1.0f)));
    EXPECT_TRUE (near (probe.cellMiddle (1, 0), filledCell (0, 0.25f)));
    EXPECT_TRUE (near (probe.laneBox (0, 20), bright));
    EXPECT_TRUE (near (probe.laneBox (1, 20), dim));
    EXPECT_TRUE (near (probe.image.getPixelAt (30, rig.panel->grid().rowTop (0)), juce::Colour (0xffffb454), 40));

    // Volume 1 fills two thirds of the box, 0 nothing, 4 all of it.
    EXPECT_TRUE (near (probe.laneBox (1, 42), dim));
    EXPECT_TRUE (near (probe.laneBox (1, 46), box));
    EXPECT_TRUE (near (probe.laneBox (2, 3), box));
    EXPECT_TRUE (near (probe.laneBox (3, 63), dim));

    // Unsoloed, the lanes are bright again; a muted one stays dim.
    rig.panel->editLanes ([] (auto& l) { l[0].solo = false; l[1].muted = true; });
    const Probe after { rig };
    EXPECT_TRUE (near (after.cellMiddle (1, 0), filledCell (0, 0.25f)));
    EXPECT_TRUE (near (after.cellMiddle (2, 0), filledCell (0, 1.0f)));
    EXPECT_TRUE (near (after.laneBox (2, 3), box));
}

TEST (DrumPatternPainting, FooterCountsTheLanesWhenTheyDoNotAllFit)
{
    // The footer sits right-aligned in the bottom 11 px, below the eighth row.
    const auto footerInk = [] (Rig& rig)
    {
        const auto image = picture (rig);
        int ink = 0;
        for (int y = 195; y < 202; ++y)
            for (int x = 700; x < 800; ++x)
                ink += near (image.getPixelAt (x, y), background, 8) ? 0 : 1;
        return ink;
    };
    Rig ten (lanesOn ({ 35, 36, 37, 38, 39, 40, 41, 42, 43, 44 }));
    Rig eight (lanesOn ({ 35, 36, 37, 38, 39, 40, 41, 42 }));
    EXPECT_GT (footerInk (ten), 20);
    EXPECT_EQ (footerInk (eight), 0);

    // No lanes: the hint, and no rows.
    Rig none (std::vector<DrumLane> {});
    const auto image = picture (none);
    int ink = 0;
    for (int y = 30; y < 198; ++y)
        for (int x = 12; x < 788; ++x)
            ink += near (image.getPixelAt (x, y), background, 8) ? 0 : 1;
    EXPECT_GT (ink, 100);
    EXPECT_TRUE (near (image.getPixelAt (30, 28), background));
}

// Keys at both ends, the most lanes a part holds, and fields at their limits draw within bounds.
TEST (DrumPatternPainting, LimitsDrawWithinBounds)
{
    std::vector<DrumLane> lanes ((size_t) GenerativePart::maxDrumLanes);
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        auto& lane = lanes[i];
        lane.key = i % 2 == 0 ? 0 : 127;
        lane.velocities.fill (i % 3 == 0 ? 127 : 1);
        lane.probabilities.fill (i % 2 == 0 ? 0 : 100);
        lane.ratchets.fill (i % 2 == 0 ? 4 : 1);
        lane.euclidean = i % 4 == 1;
        lane.euclideanSteps = i % 8 == 1 ? INT_MAX : INT_MIN;
        lane.euclideanPulses = i % 8 == 1 ? INT_MIN : INT_MAX;
        lane.euclideanRotation = i % 8 == 1 ? INT_MIN : INT_MAX;
        lane.euclideanVelocity = 255;
        lane.volume = i % 2 == 0 ? 0.0f : 4.0f;
        lane.velocityLevel = i % 2 == 0 ? 1 : 127;
        lane.muted = i % 5 == 0;
        lane.solo = i % 7 == 0;
    }
    Rig rig (lanes);
    rig.processor->setPartDrumSettings (drumPart, 32, 5, 1.0f, 2);
    rig.panel->timerCallback();
    for (int scroll = 0; scroll < 70; ++scroll)
    {
        picture (rig);
        rig.panel->mouseWheelMove (WidgetTest::mouseEvent (*rig.panel, { 100, 100 }, {}), { 0.0f, -1.0f, false, false, false });
    }
    EXPECT_EQ (rig.panel->findTargetAt ({ 30, 30 }).lane, 64 - 8);
    EXPECT_EQ (rig.panel->laneName (0), "Drum 0");
    EXPECT_EQ (rig.panel->laneName (127), "Drum 127");
    rig.panel->setSize (60, 20);
    picture (rig);
}
} // namespace
