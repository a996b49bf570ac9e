/*
 * Checks the part row against templates of no part up to fifteen: what it shows, what its controls
 * allow and what they change. The tests act through the row's buttons, boxes and menus or write to
 * the processor and its parts directly, then read back texts, enabled and toggle states, colours
 * and part flags. After a direct write to a part they call w.refresh() before reading the row,
 * while the effect of a button or a menu answer is read at once. Changes that the window picks up
 * over time need the message loop to be pumped.
 */
#include "PartsTestSupport.h"

#include "ui/look/Palette.h"

// The part row of the window on templates made in code: the readout, the buttons, the part lists
// of the look-ahead and pause boxes, the part colour, stepping, mute, solo and the scale choice.

using PartsTest::PartSpec;
using PartsTest::PartsWindow;

namespace
{
// The kinds a PartSpec can ask for, which the readout calls Generative, MIDI and Drum.
constexpr int G = 0, M = 1, D = 2;
} // namespace

TEST (EditorPartRow, RowFollowsTheTemplatesParts)
{
    const struct
    {
        std::vector<PartSpec> parts;
        int selected;
        // Indices from zero, while the readout counts from one: { 0, 1 } shows as "(muted: 1,2)".
        std::vector<int> muted, soloed;
        const char* readout;
        // The field previous stands for both step buttons, which are off with no part or one part.
        // The field add turns false at fifteen parts.
        bool add, previous, mute, muteOn, solo, soloOn;
    } cases[] = {
        { {}, 0, {}, {}, "No parts", true, false, false, false, false, false },
        { { { G, "Pad" } }, 0, {}, {}, "Generative Part 1 / 1 - Pad", true, false, true, false, true, false },
        { { { G, "" }, { M, "Bass" }, { D, "" } }, 1, { 0, 1 }, {}, "MIDI Part 2 / 3 - Bass  (muted: 1,2)", true, true, true,
          true, true, false },
        { { { G, "" }, { M, "Bass" }, { D, "" } }, 2, {}, { 2 }, "Drum Part 3 / 3  (solo: 3)", true, true, false, false,
          true, true },
        { PartsTest::generativeParts (15), 14, { 3 }, {}, "Generative Part 15 / 15  (muted: 4)", false, true, true, false,
          true, false },
    };
    for (const auto& c : cases)
    {
        PartsWindow w (c.parts, c.selected);
        for (auto i : c.muted)
            w.setMuted (i, true);
        for (auto i : c.soloed)
            w.setSoloed (i, true);
        // The flags were set after the window was built, so the row has to read the parts again.
        w.refresh();
        SCOPED_TRACE (c.readout);
        ASSERT_NE (w.readout(), nullptr);
        EXPECT_EQ (w.readout()->getText(), c.readout);
        // Without parts there is nothing to choose from, so the readout drops its arrow.
        EXPECT_EQ (w.readout()->showsDropDown, ! c.parts.empty());
        EXPECT_EQ (w.button ("+ Part")->isEnabled(), c.add);
        EXPECT_EQ (w.button ("<")->isEnabled(), c.previous);
        EXPECT_EQ (w.button (">")->isEnabled(), c.previous);
        EXPECT_EQ (w.button ("Mute")->isEnabled(), c.mute);
        EXPECT_EQ (w.button ("Mute")->getToggleState(), c.muteOn);
        EXPECT_EQ (w.button ("Solo")->isEnabled(), c.solo);
        EXPECT_EQ (w.button ("Solo")->getToggleState(), c.soloOn);
    }
}

// One below the limit. At fifteen the button is off, as the last case above shows.
TEST (EditorPartRow, FourteenPartsStillTakeAnother)
{
    PartsWindow w (PartsTest::generativeParts (14));
    EXPECT_TRUE (w.button ("+ Part")->isEnabled());
}

TEST (EditorPartRow, RemoveIsEnabledOnlyOnATabWithAPartOfItsKind)
{
    PartsWindow w ({ { G, "" }, { M, "" } });
    // The loop visits these out of their listed order, so that MIDI and not Drums is the part tab
    // shown right before Arrange.
    const std::pair<const char*, bool> tabs[] = { { "Generative", true }, { "MIDI", true }, { "Drums", false }, { "Arrange", true } };
    // Arrange keeps the kind of the part tab shown last (MIDI here).
    for (const auto& [tab, enabled] : { tabs[0], tabs[2], tabs[1], tabs[3] })
    {
        w.press (tab);
        EXPECT_EQ (w.button ("- Part")->isEnabled(), enabled) << tab;
    }
}

TEST (EditorPartRow, BoxesListThePartsAndNeverOfferTheSelectedOrADrumPartToWatch)
{
    PartsWindow w ({ { G, "Pad" }, { D, "" }, { M, "Bass" }, { M, "Part 9" } }, 0);
    w.refresh();
    auto* watch = w.box ("generativeLookAheadWatchPart");
    ASSERT_NE (watch, nullptr);
    // The first number is the place in the template, the second counts within the kind: the fourth
    // part is the second MIDI part, hence "Part 04 (MIDI 02)". Its name "Part 9" is left out,
    // unlike "Pad" and "Bass". A place past the last part has only its number.
    const char* texts[] = { "Part 01 (Gen 01): Pad", "Part 02 (Drum 01)", "Part 03 (MIDI 01): Bass", "Part 04 (MIDI 02)", "Part 05" };
    for (int j = 0; j < 5; ++j)
    {
        EXPECT_EQ (watch->getItemText (watch->indexOfItemId (j + 1)), texts[j]);
        // Ids are the part's index plus one. Index 0 is the selected part, 1 is a drum part and 4
        // has no part, which leaves the MIDI parts at 2 and 3.
        EXPECT_EQ (watch->isItemEnabled (j + 1), j == 2 || j == 3) << j;
    }
    for (int n = 0; n < 3; ++n)
    {
        auto* pause = w.box ("generativePauseTargetPart", n);
        ASSERT_NE (pause, nullptr);
        // In these boxes ids are the part's index plus two, since id 1 is a choice that isn't a
        // part. Id 4 is therefore index 2, the third part.
        EXPECT_EQ (pause->getItemText (pause->indexOfItemId (4)), texts[2]);
        // Unlike for watching, the drum part at index 1 can be chosen here. The selected part and
        // the places past the fourth stay off.
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ (pause->isItemEnabled (k + 2), k >= 1 && k < 4) << n << " " << k;
        EXPECT_TRUE (pause->isItemEnabled (1));
    }
}

TEST (EditorPartRow, BoxesKeepTheirChoiceWhenTheTextsChange)
{
    PartsWindow w ({ { G, "" }, { G, "" }, { G, "" } });
    ProcessorTest::setPlain (w.proc(), "generativeLookAheadWatchPart", 2.0f); // the third part
    WidgetTest::pump (30);
    auto* watch = w.box ("generativeLookAheadWatchPart");
    // The new name changes the item's text, so the id is what shows whether the choice was kept.
    const auto before = watch->getSelectedId();
    w.part (2).name = "Lead";
    w.refresh();
    EXPECT_EQ (watch->getSelectedId(), before);
    EXPECT_EQ (watch->getText(), "Part 03 (Gen 03): Lead");
}

TEST (EditorPartRow, PartColourReachesTheKnobsAndButtonsAndTheMasterShowsSectionColours)
{
    PartsWindow w ({ { G, "" }, { G, "" } }, 1);
    w.refresh();
    const auto colour = w.proc().getPartColour (1);
    // A knob that isn't found is reported and gives a transparent colour, so the loops go on to
    // the remaining ids.
    auto fill = [&] (const juce::String& id)
    {
        auto* knob = w.view.slider (id);
        EXPECT_NE (knob, nullptr) << id;
        return knob != nullptr ? knob->findColour (juce::Slider::rotarySliderFillColourId) : juce::Colour();
    };
    // Includes knobs of the chorus, delay and reverb, because those change colour once the master
    // is edited below.
    for (const auto* id : { "generativeRest", "generativePhraseLength", "glideTimeMs", "generativeMidiPlayPercent",
                            "generativeChorusRate", "generativeDelayMix", "generativeReverbRoomSize" })
        EXPECT_EQ (fill (id), colour) << id;
    for (const auto* text : { "Performance", "Runs", "Rules", "Pattern", "Mix", "Reverb" })
    {
        ASSERT_NE (w.button (text), nullptr) << text;
        EXPECT_EQ (w.button (text)->findColour (juce::TextButton::buttonOnColourId), colour) << text;
    }
    // The MIDI tab's section buttons keep their colour.
    EXPECT_NE (w.button ("Performance", 1)->findColour (juce::TextButton::buttonOnColourId), colour);

    // While the master is edited, the effect sections have fixed colours of their own. A knob
    // outside them, such as generativeRest, keeps the colour of the selected part.
    w.press ("Master FX");
    ASSERT_TRUE (w.proc().isMasterFxEditing());
    EXPECT_EQ (fill ("generativeChorusRate"), juce::Colour (0xffff6b9d));
    EXPECT_EQ (fill ("generativeDelayMix"), juce::Colour (0xff9b6bff));
    EXPECT_EQ (fill ("generativeReverbRoomSize"), juce::Colour (0xff43d9d9));
    EXPECT_EQ (w.button ("Delay")->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff9b6bff));
    EXPECT_EQ (fill ("generativeRest"), colour);
}

TEST (EditorPartRow, WithoutPartsTheColourIsTheDimText)
{
    PartsWindow w ({});
    w.refresh();
    EXPECT_EQ (w.view.slider ("generativeRest")->findColour (juce::Slider::rotarySliderFillColourId), Palette::dimText);
}

TEST (EditorPartRow, StepsWrapAndShowTheTabOfTheNewPart)
{
    PartsWindow w ({ { G, "" }, { M, "" }, { D, "" } });
    // The steps share one window, so each starts where the last ended. From index 0 of three
    // parts, "<" wraps to 2 and then goes to 1, and ">" goes to 2 and wraps to 0.
    const struct
    {
        const char* button;
        int selected;
        const char* tab;
    } steps[] = { { "<", 2, "Drums" }, { "<", 1, "MIDI" }, { ">", 2, "Drums" }, { ">", 0, "Generative" } };
    for (const auto& s : steps)
    {
        w.press (s.button);
        EXPECT_EQ (w.selected(), s.selected);
        EXPECT_TRUE (w.button (s.tab)->getToggleState()) << s.tab;
    }

    // With a single part, a step wraps onto that same part.
    PartsWindow one ({ { M, "" } });
    one.press (">");
    EXPECT_EQ (one.selected(), 0);
}

TEST (EditorPartRow, MuteAndSoloFollowTheirRules)
{
    const struct
    {
        // The flags before the press. They are set directly, which also allows both at once, a
        // state that no press in the other rows leads to.
        bool muted, soloed;
        const char* press;
        bool mutedAfter, soloedAfter;
    } cases[] = {
        { false, false, "Mute", true, false },
        { true, false, "Mute", false, false },
        { false, true, "Mute", false, true }, // a soloed part's mute stays
        { true, true, "Mute", true, true },
        { true, false, "Solo", false, true }, // soloing clears the mute
        { false, true, "Solo", false, false },
    };
    for (const auto& c : cases)
    {
        // The second part is selected, so the last two checks can show that the first one is left
        // alone.
        PartsWindow w ({ { G, "" }, { G, "" } }, 1);
        w.setMuted (1, c.muted);
        w.setSoloed (1, c.soloed);
        w.press (c.press);
        EXPECT_EQ (w.muted (1), c.mutedAfter) << c.press << c.muted << c.soloed;
        EXPECT_EQ (w.soloed (1), c.soloedAfter) << c.press << c.muted << c.soloed;
        EXPECT_FALSE (w.muted (0));
        EXPECT_FALSE (w.soloed (0));
    }

    // Nothing to flag without parts.
    PartsWindow none ({});
    none.press ("Mute");
    none.press ("Solo");
    EXPECT_FALSE (none.muted (0));
    EXPECT_FALSE (none.soloed (0));
}

TEST (EditorPartRow, ClearAllMenusAreEnabledOnlyWithSomethingToClear)
{
    PartsWindow w ({ { G, "" }, { G, "" } });
    // The right-click callback is a member of RightClickTextButton, so the button found by its
    // text is cast to that type first.
    auto* mute = dynamic_cast<RightClickTextButton*> (w.button ("Mute"));
    auto* solo = dynamic_cast<RightClickTextButton*> (w.button ("Solo"));
    mute->onRightClick();
    EXPECT_EQ (InstrumentTest::menuText (w.seam.lastMenu().menu), "1 Clear All Mutes(off); ");
    solo->onRightClick();
    EXPECT_EQ (InstrumentTest::menuText (w.seam.lastMenu().menu), "1 Clear All Solos(off); ");

    // The muted part isn't the selected one, so clearing has to reach beyond the selection.
    w.setMuted (1, true);
    w.setSoloed (0, true);
    mute->onRightClick();
    EXPECT_EQ (InstrumentTest::menuText (w.seam.lastMenu().menu), "1 Clear All Mutes; ");
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    EXPECT_FALSE (w.muted (1));
    // Clearing the mutes leaves the solos as they are.
    EXPECT_TRUE (w.soloed (0));
    solo->onRightClick();
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    EXPECT_FALSE (w.soloed (0));
    // The endings for muted and soloed parts are gone without a call to w.refresh(), so the menu's
    // answer has updated the row itself.
    EXPECT_EQ (w.readout()->getText(), "Generative Part 1 / 2");
}

TEST (EditorPartRow, ANewScaleSnapsEveryMidiPartAndTheSelectedShowsIt)
{
    PartsWindow w ({ { M, "" }, { G, "" }, { M, "" } }, 2);
    // The scale box is recognised by its contents: at least 32 items, one of them with id 32.
    // indexOfItemId gives -1 for an id that isn't there.
    auto* scale = w.view.first<juce::ComboBox> ([] (juce::ComboBox& b) { return b.getNumItems() >= 32 && b.indexOfItemId (32) >= 0; });
    ASSERT_NE (scale, nullptr);

    // The same scale again changes nothing.
    scale->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (w.part (0).midiSnapToScale);

    // Ids are one above generativeKeyMode, so id 3 sets mode 2. The synchronous notification runs
    // the box's handler before the call returns, so no pumping is needed.
    scale->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (w.part (0).midiSnapToScale);
    EXPECT_FALSE (w.part (1).midiSnapToScale);
    EXPECT_TRUE (w.part (2).midiSnapToScale);
    // The selected part's flag also has to reach the parameter, which is what the controls show.
    EXPECT_EQ (ProcessorTest::plain (w.proc(), "generativeMidiSnapToScale"), 1.0f);
    EXPECT_EQ (ProcessorTest::plain (w.proc(), "generativeKeyMode"), 2.0f);
}

TEST (EditorPartRow, TitleFollowsTheTemplateOnThePoll)
{
    PartsWindow w ({ { G, "" } });
    w.proc().getEngine().tmpl->name = "Dawn";
    w.proc().getEngine().setTemplateName ("Dawn");
    // Marked as saved first, so the title shows the bare name. The asterisks further down stand
    // for unsaved changes.
    w.proc().markTemplateSaved();
    WidgetTest::pump (300);
    EXPECT_NE (w.view.label ("Dawn"), nullptr);
    // Renaming a part is enough to make the template count as changed.
    w.proc().setPartName (0, "Changed");
    WidgetTest::pump (300);
    EXPECT_NE (w.view.label ("**Dawn**"), nullptr);
}
