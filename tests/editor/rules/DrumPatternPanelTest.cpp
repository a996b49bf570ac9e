/*
 * Drives the drum pattern panel through its layout, hit-testing, paging, settings, undo entries,
 * lane names and slider colours, without a real mouse or a running timer. Data goes both ways: a
 * test writes settings to the processor and calls refreshFromPart or timerCallback so the panel
 * takes them up, or it works a control or editLanes and reads the result from the part and the
 * undo names. The settings must be in the part before that refresh, or the panel still shows the
 * old ones. State lives in a Rig built inside the test, so undo entries from one test do not reach
 * another.
 */
#include "editor/rules/DrumPatternTestSupport.h"

#include "ui/look/Palette.h"

namespace
{
using namespace DrumPatternTest;

// These helpers pick a control by its type and its position among the panel's children of that
// type. Adding a slider, combo box or text button ahead of the existing ones shifts the indices,
// and the tests would then work the wrong control.
juce::Slider& stepsSlider (Panel& p) { return *childrenOf<juce::Slider> (p).at (0); }
juce::Slider& swingSlider (Panel& p) { return *childrenOf<juce::Slider> (p).at (1); }
juce::ComboBox& stepSizeBox (Panel& p) { return *childrenOf<juce::ComboBox> (p).at (0); }
juce::ComboBox& swingUnitBox (Panel& p) { return *childrenOf<juce::ComboBox> (p).at (1); }
juce::TextButton& pageButton (Panel& p) { return *childrenOf<juce::TextButton> (p).at (0); }
juce::TextButton& addButton (Panel& p) { return *childrenOf<juce::TextButton> (p).at (1); }

// Turns a hit-test result into one comparable string: the kind, then the lane unless nothing was
// hit, then the step for step cells alone. Lane 0, step 11 gives "Step 0 11", and a miss gives
// just "None".
juce::String describe (const Target& t)
{
    // Indexed by the value of Target's kind, so the order here must match the enumerators; a new
    // kind needs its name added at the same position.
    const char* kinds[] { "None", "LaneBox", "EuclidBox", "Step" };
    return juce::String (kinds[t.kind]) + (t.kind == Target::None ? juce::String() : " " + juce::String (t.lane))
           + (t.kind == Target::Step ? " " + juce::String (t.step) : juce::String());
}

//==================================================================================================
TEST (DrumPatternPanel, ControlRowAndGridFollowThePanelSize)
{
    // One panel size and step count with the layout expected from it. An empty page rectangle
    // means the page button must be hidden, and its bounds are then not compared.
    struct Case
    {
        int width, height, steps;
        juce::Rectangle<int> stepsBox, stepSize, swing, swingUnit, page, add;
        int rows;
        // Left edge of the second cell and the clickable width. The space right of x = 86 is split
        // in 16: at 800 px, 714 / 16 = 44.625, so the second cell starts at round(130.625) = 131.
        int cellLeft1, cellWidth;
    };
    // Controls are 3 px apart, and the swing slider absorbs the spare width: at 17 steps the page
    // button takes 44 + 3 px, so swing shrinks from 552 to 505. At 80 px only the add button and a
    // 53 px steps slider keep any width. Rows start at y = 26 and repeat every 21 px, so a height
    // of 202 holds 8, while a panel too low for even one still reports 1.
    const Case cases[] {
        { 800, 202, 16, { 0, 2, 80, 22 }, { 83, 2, 70, 22 }, { 156, 2, 552, 22 }, { 711, 2, 62, 22 }, {}, { 776, 2, 24, 22 }, 8, 131, 45 },
        { 800, 202, 17, { 0, 2, 80, 22 }, { 83, 2, 70, 22 }, { 156, 2, 505, 22 }, { 664, 2, 62, 22 }, { 729, 2, 44, 22 }, { 776, 2, 24, 22 }, 8, 131, 45 },
        { 400, 26, 16, { 0, 2, 80, 22 }, { 83, 2, 70, 22 }, { 156, 2, 152, 22 }, { 311, 2, 62, 22 }, {}, { 376, 2, 24, 22 }, 1, 106, 20 },
        { 400, 20, 16, { 0, 2, 80, 16 }, { 83, 2, 70, 16 }, { 156, 2, 152, 16 }, { 311, 2, 62, 16 }, {}, { 376, 2, 24, 16 }, 1, 106, 20 },
        { 80, 202, 16, { 0, 2, 53, 22 }, { 53, 2, 0, 22 }, { 53, 2, 0, 22 }, { 53, 2, 0, 22 }, {}, { 56, 2, 24, 22 }, 8, 86, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + ", " + juce::String (c.steps) + " steps");
        Rig rig;
        rig.processor->setPartDrumSettings (drumPart, c.steps, 2, 0.0f, 1);
        rig.panel->setSize (c.width, c.height);
        rig.panel->refreshFromPart();

        EXPECT_EQ (stepsSlider (*rig.panel).getBounds(), c.stepsBox);
        EXPECT_EQ (stepSizeBox (*rig.panel).getBounds(), c.stepSize);
        EXPECT_EQ (swingSlider (*rig.panel).getBounds(), c.swing);
        EXPECT_EQ (swingUnitBox (*rig.panel).getBounds(), c.swingUnit);
        EXPECT_EQ (pageButton (*rig.panel).isVisible(), ! c.page.isEmpty());
        if (! c.page.isEmpty())
            EXPECT_EQ (pageButton (*rig.panel).getBounds(), c.page);
        EXPECT_EQ (addButton (*rig.panel).getBounds(), c.add);

        const auto g = rig.panel->grid();
        EXPECT_EQ (g.visibleRows(), c.rows);
        EXPECT_EQ (g.cellLeft (0), 86);
        EXPECT_EQ (g.cellLeft (1), c.cellLeft1);
        EXPECT_EQ (g.cellHitWidth(), c.cellWidth);
    }
}

// Probes the last pixel inside and the first pixel outside each area, since an off-by-one in the
// rounding would show only there.
TEST (DrumPatternPanel, FindsLaneBoxesEuclidBoxesAndStepsOnlyWithinThePattern)
{
    // 800 px wide: cells 44.625 px, step i from round(86 + 44.625 i), 45 px to hit.
    Rig rig (lanesOn ({ 36, 38, 42, 46, 49, 51, 35, 37, 39, 40 }));
    // Twelve steps leave the last four columns of the page without a target. Step 11 starts at
    // round(576.875) = 577 and is 45 px wide, so x = 621 still hits it and 622 does not.
    rig.processor->setPartDrumSettings (drumPart, 12, 2, 0.0f, 1);
    rig.panel->refreshFromPart();

    const struct
    {
        int x, y;
        const char* expected;
    } cases[] {
        { 10, 25, "None" },          // above the rows
        { 0, 26, "LaneBox 0" },      { 65, 45, "LaneBox 0" },    { 66, 30, "None" },
        { 67, 26, "EuclidBox 0" },   { 82, 45, "EuclidBox 0" },  { 83, 30, "None" },
        { 86, 26, "Step 0 0" },      { 130, 30, "Step 0 0" },    { 131, 30, "Step 0 1" },
        { 100, 46, "None" },         { 100, 47, "Step 1 0" },    // the gap between rows
        { 615, 30, "Step 0 11" },    { 621, 30, "Step 0 11" },   { 622, 30, "None" }, // step 12 is past drumSteps
        { 799, 30, "None" },
        { 40, 26 + 21 * 7 + 5, "LaneBox 7" }, { 40, 26 + 21 * 8 + 5, "None" }, // the 9th row is not shown
        { -1, 30, "None" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describe (rig.panel->findTargetAt ({ c.x, c.y })), c.expected) << c.x << "," << c.y;

    // Scrolled down by two lanes, the first row is lane 2; past the last lane there is nothing.
    for (int i = 0; i < 5; ++i)
        rig.panel->mouseWheelMove (WidgetTest::mouseEvent (*rig.panel, { 100, 100 }, {}), { 0.0f, -1.0f, false, false, false });
    // Ten lanes in eight rows allow a scroll of at most 2, so the five wheel moves stop there. The
    // top row is then lane 2 and the bottom row lane 7 + 2 = 9.
    EXPECT_EQ (describe (rig.panel->findTargetAt ({ 40, 30 })), "LaneBox 2");
    EXPECT_EQ (describe (rig.panel->findTargetAt ({ 40, 26 + 21 * 7 + 5 })), "LaneBox 9");

    Rig few (lanesOn ({ 36, 38 }));
    // Row 2 fits in the panel but has no lane behind it, so a visible row alone is not enough to
    // be a target.
    EXPECT_EQ (describe (few.panel->findTargetAt ({ 40, 26 + 21 * 2 + 5 })), "None");
    few.panel->setSize (80, 202); // no room for cells
    EXPECT_EQ (describe (few.panel->findTargetAt ({ 86, 30 })), "None");
}

// Runs the panel's entry points with no drum part to act on. They are called directly, not through
// a mouse hit, so each has to cope by itself with the missing part.
TEST (DrumPatternPanel, NothingIsATargetOrAnEditWithoutASelectedDrumPart)
{
    struct Case
    {
        const char* what;
        std::function<void (VeskSamplerAudioProcessor&)> setUp;
    };
    // Two ways to have no drum part: the selection is on a part of another kind, or there is no
    // part at all to index.
    const Case cases[] {
        { "another kind selected", [] (VeskSamplerAudioProcessor& p) { p.selectPart (0); } },
        { "no parts", [] (VeskSamplerAudioProcessor& p) { p.newTemplate(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        c.setUp (*rig.processor);
        rig.panel->refreshFromPart();
        EXPECT_EQ (rig.panel->findTargetAt ({ 30, 30 }).kind, Target::None);
        EXPECT_EQ (rig.panel->drumPartIndex(), -1);
        EXPECT_FALSE (rig.panel->showsVelocity (0));
        // With a drum part selected this would empty the pattern and record an undo entry; here it
        // must leave the history untouched.
        rig.panel->editLanes ([] (std::vector<DrumLane>& lanes) { lanes.clear(); });
        rig.panel->setLaneBarFromX (0, 10.0f);
        rig.panel->showLaneMenu (0);
        rig.panel->showCellMenu (0, 0);
        rig.panel->timerCallback();
        EXPECT_TRUE (rig.seam.menus.empty());
        EXPECT_TRUE (rig.undoNames().isEmpty());

        // Nothing drawn: the snapshot stays clear outside the controls.
        const auto image = WidgetTest::snapshot (*rig.panel);
        // Both points lie in the first row, which spans y 26 to 45: x = 30 is in the lane box and
        // x = 100 in the first step cell. Zero alpha means that neither was painted.
        EXPECT_EQ (image.getPixelAt (30, 36).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (100, 36).getAlpha(), 0);
    }
    Rig rig;
    // The counterpart to the -1 above: an untouched Rig already has its drum part selected, so the
    // cases fail to find one because of their setUp.
    EXPECT_EQ (rig.panel->drumPartIndex(), drumPart);
}

//==================================================================================================
TEST (DrumPatternPanel, PageButtonAppearsPastSixteenStepsAndShowsTheSecondPage)
{
    Rig rig;
    auto& button = pageButton (*rig.panel);
    EXPECT_FALSE (button.isVisible());

    // 17 is the smallest count that needs a second page, which then holds a single step.
    rig.processor->setPartDrumSettings (drumPart, 17, 2, 0.0f, 1);
    rig.panel->timerCallback();
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.getButtonText(), "1-16");

    button.triggerClick();
    // triggerClick only posts a message, so the message loop has to run before the page changes.
    WidgetTest::pump (20);
    EXPECT_EQ (button.getButtonText(), "17-32");
    // Columns count from the left of the visible page, so on page two column 0 is step 16. Column
    // 1 would be step 17, which is past the end of a 17-step pattern.
    EXPECT_EQ (describe (rig.panel->findTargetAt (rig.cell (0, 0).toInt())), "Step 0 16");
    EXPECT_EQ (describe (rig.panel->findTargetAt (rig.cell (0, 1).toInt())), "None");

    rig.processor->setPartDrumSettings (drumPart, 20, 2, 0.0f, 1);
    rig.panel->timerCallback();
    // The second page stays open while the pattern grows to 20 steps: column 3 is 16 + 3 = 19, the
    // last step, and the columns after it hit nothing.
    EXPECT_EQ (describe (rig.panel->findTargetAt (rig.cell (0, 3).toInt())), "Step 0 19");
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ (describe (rig.panel->findTargetAt (rig.cell (0, i).toInt())), "None") << "step " << 16 + i;

    rig.processor->setPartDrumSettings (drumPart, 16, 2, 0.0f, 1);
    rig.panel->timerCallback();
    EXPECT_FALSE (button.isVisible());
    // Shrinking to 16 hides the button, so the panel must also return to page one; otherwise it
    // would be stuck on a page with no steps and no way back.
    EXPECT_EQ (button.getButtonText(), "1-16");
    EXPECT_EQ (describe (rig.panel->findTargetAt (rig.cell (0, 1).toInt())), "Step 0 1");
}

TEST (DrumPatternPanel, SettingsRecordOneNamedStepPerGestureAndNothingWhenUnchanged)
{
    {
        SCOPED_TRACE ("a drag of the steps slider from 16 to 24");
        Rig rig;
        dragSliderTo (stepsSlider (*rig.panel), 24.0);
        EXPECT_EQ (rig.part().drumSteps, 24);
        // The drag passes through values between 16 and 24, yet the history gets one entry, so a
        // single undo returns to 16.
        EXPECT_EQ (rig.undoNames(), juce::StringArray { "Drum Steps" });
        EXPECT_TRUE (pageButton (*rig.panel).isVisible());
        rig.history().undo();
        EXPECT_EQ (rig.part().drumSteps, 16);
        rig.history().redo();
        EXPECT_EQ (rig.part().drumSteps, 24);
    }
    {
        SCOPED_TRACE ("choosing 1/8, then 1/8 again");
        Rig rig;
        // Step-size ids start at 1 while drumResolution starts at 0, so id 2 stores 1. The swing
        // unit box differs: its id is the stored value itself, so id 2 stores 2.
        stepSizeBox (*rig.panel).setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (rig.part().drumResolution, 1);
        EXPECT_EQ (rig.undoNames(), juce::StringArray { "Drum Settings" });
        stepSizeBox (*rig.panel).setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (rig.undoNames().size(), 1);
        rig.history().undo();
        EXPECT_EQ (rig.part().drumResolution, 2);
    }
    {
        SCOPED_TRACE ("values that are already the part's");
        Rig rig;
        stepsSlider (*rig.panel).setValue (16.0, juce::sendNotificationSync);
        swingSlider (*rig.panel).setValue (0.0, juce::sendNotificationSync);
        swingUnitBox (*rig.panel).setSelectedId (1, juce::sendNotificationSync);
        EXPECT_TRUE (rig.undoNames().isEmpty());
        swingUnitBox (*rig.panel).setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (rig.part().drumSwingUnit, 2);
        EXPECT_EQ (rig.undoNames(), juce::StringArray { "Drum Settings" });
    }
}

TEST (DrumPatternPanel, EachPatternEditIsOneStepThatUndoesAndRedoesExactly)
{
    Rig rig;
    // A copy, not a reference, so later edits cannot change what the undo result is compared with.
    const auto before = rig.lanes();
    rig.panel->editLanes ([] (std::vector<DrumLane>&) {});
    rig.panel->editLanes ([] (std::vector<DrumLane>& l) { l[0].volume += 0.00001f; }); // within the tolerance
    EXPECT_TRUE (rig.undoNames().isEmpty());

    // Three changes in one callback, including the removal of a lane, make one entry, so undo has
    // to restore the lane count together with the cell values.
    rig.panel->editLanes ([] (std::vector<DrumLane>& l)
                          {
                              l[1].velocities[3] = 100;
                              l[2].ratchets[5] = 3;
                              l.pop_back();
                          });
    const auto after = rig.lanes();
    EXPECT_EQ (rig.undoNames(), juce::StringArray { "Drum Pattern" });
    ASSERT_EQ (after.size(), 3u);
    EXPECT_EQ (after[1].velocities[3], 100);

    rig.history().undo();
    EXPECT_TRUE (rig.lanes() == before);
    rig.history().redo();
    EXPECT_TRUE (rig.lanes() == after);
}

// The timer's change signature covers the swing: an undone swing drag shows the old swing, and a
// later step-size choice keeps it.
TEST (DrumPatternPanel, UndoneSwingStaysWhenTheStepSizeIsChosen)
{
    Rig rig;
    rig.panel->timerCallback();
    // The slider works in percent and the part stores a fraction, so 40 becomes 0.4.
    dragSliderTo (swingSlider (*rig.panel), 40.0);
    EXPECT_NEAR (rig.part().drumSwing, 0.4f, 1.0e-6f);
    EXPECT_EQ (rig.undoNames(), juce::StringArray { "Swing" });
    rig.panel->timerCallback(); // ticks while the slider stays

    rig.history().undo();
    EXPECT_EQ (rig.part().drumSwing, 0.0f);
    // Undo changes the part and not the slider; this tick is what brings the slider back to 0.
    // Left at 40, it could carry the undone swing into the part with the next settings change.
    rig.panel->timerCallback();
    EXPECT_EQ (swingSlider (*rig.panel).getValue(), 0.0);

    stepSizeBox (*rig.panel).setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.part().drumResolution, 1);
    EXPECT_EQ (rig.part().drumSwing, 0.0f);
}

TEST (DrumPatternPanel, ControlsFollowThePartAndItsChanges)
{
    Rig rig;
    // All four values differ from the defaults, so a control that was not refreshed would still
    // show its old value and fail.
    rig.processor->setPartDrumSettings (drumPart, 20, 4, 0.25f, 2);
    rig.panel->timerCallback();
    EXPECT_EQ (stepsSlider (*rig.panel).getValue(), 20.0);
    EXPECT_EQ (stepSizeBox (*rig.panel).getText(), "1/8 Triplet");
    EXPECT_EQ (swingSlider (*rig.panel).getValue(), 25.0);
    EXPECT_EQ (swingUnitBox (*rig.panel).getText(), "8ths");
    EXPECT_EQ (stepsSlider (*rig.panel).getTextFromValue (20.0), "20 steps");
    EXPECT_EQ (swingSlider (*rig.panel).getTextFromValue (25.0), "25% swing");
    EXPECT_TRUE (rig.undoNames().isEmpty()); // refreshing records nothing
}

//==================================================================================================
TEST (DrumPatternPanel, LaneNamesComeFromTheKitElseTheUsualShortNames)
{
    Rig rig;
    // Keys 35 and 84 have short names, while 34 and 85 just beyond them fall back to "Drum" and
    // the key number, as do the extremes 0 and 127.
    const struct
    {
        int key;
        const char* name;
    } cases[] { { 36, "Kick" }, { 38, "Snare" }, { 30, "Drum 30" }, { 0, "Drum 0" }, { 127, "Drum 127" },
                { 35, "Kick 2" }, { 84, "Bell Tree" }, { 85, "Drum 85" }, { 34, "Drum 34" }, { 60, "Bongo Hi" } };
    for (const auto& c : cases)
        EXPECT_EQ (rig.panel->laneName (c.key), c.name) << c.key;
    EXPECT_EQ (Panel::defaultDrumName (42), "Closed Hat");

    // The kit's sound names on the part's channel win over the short names.
    rig.part().midiChannel = 1; // the demo bell's channel
    // The channel is changed without a refresh in between, so laneName has to look at the part's
    // current channel on every call.
    EXPECT_TRUE (rig.panel->laneName (60).startsWith ("Bell")) << rig.panel->laneName (60);
    rig.part().midiChannel = 9; // nothing loaded
    EXPECT_EQ (rig.panel->laneName (38), "Snare");
}

TEST (DrumPatternPanel, SliderTextIsDarkOnBrightAccents)
{
    // The cases bracket the switch to dark text: the blue has a relative luminance of about 0.28
    // and keeps light text, the amber has about 0.40 and gets dark text. Moving the threshold
    // outside that range fails one of them.
    const struct
    {
        juce::uint32 accent;
        bool dark;
    } cases[] { { 0xffd6a23a, true }, { 0xff203040, false }, { 0xffffffff, true }, { 0xff000000, false }, { 0xff4c8dff, false } };
    Rig rig;
    for (const auto& c : cases)
    {
        rig.panel->setAccentColour (juce::Colour (c.accent));
        for (auto* s : childrenOf<juce::Slider> (*rig.panel))
        {
            EXPECT_EQ (s->findColour (juce::Slider::textBoxTextColourId), c.dark ? Palette::black : Palette::text)
                << juce::String::toHexString ((int) c.accent);
            EXPECT_EQ (s->findColour (juce::Slider::trackColourId), juce::Colour (c.accent));
        }
    }

    // The default accent (luminance 0.40) gets dark text and a light field behind the sliders.
    Rig fresh;
    EXPECT_EQ (stepsSlider (*fresh.panel).findColour (juce::Slider::textBoxTextColourId), Palette::black);
}
} // namespace
