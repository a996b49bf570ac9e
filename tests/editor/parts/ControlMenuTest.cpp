/*
 * Sends right clicks into an editor window and reads back the menus that open. Each test builds a
 * PartsWindow from a list of parts, hands a made-up mouse event to the window's own mouseDown and
 * looks at the menus recorded in w.seam, where an answer names a menu by its place in the list and
 * an item by its id. Menus are mostly compared as flat text, so ids, order, separators and greyed
 * items are checked together. The copied value outlives a menu and a change of part, so the order
 * of presses and answers within a test matters.
 */
#include "PartsTestSupport.h"

#include "editor/parts/ControlMenu.h"

// The right-click dispatch of the window (which menu a press gets) and the control menu with its
// copied value.

using PartsTest::PartSpec;
using PartsTest::PartsWindow;
using InstrumentTest::menuText;

namespace
{
constexpr int G = 0, M = 1;

// Calls the window's handler directly, with c as the component the event started on, so the
// dispatch runs without real mouse input. The point is in c's own coordinates.
void press (PartsWindow& w, juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = WidgetTest::right)
{
    w.window().mouseDown (WidgetTest::mouseEvent (c, at, mods));
}

// The local bounds are needed here: getBounds would give a centre in the parent's space, which is
// off by the control's position.
void pressCentre (PartsWindow& w, juce::Component& c, juce::ModifierKeys mods = WidgetTest::right)
{
    press (w, c, c.getLocalBounds().getCentre().toFloat(), mods);
}

// A press on the window itself, where a caption would pass it on.
void pressWindowAt (PartsWindow& w, juce::Point<int> at) { press (w, w.window(), at.toFloat()); }

// Captions count only while they show: the window goes on the desktop (no focus needed).
void showOnDesktop (PartsWindow& w)
{
    // A component is showing only when it and its parents are visible and the topmost one has a
    // native window, so isShowing() needs both calls.
    w.window().addToDesktop (0);
    w.window().setVisible (true);
}

// Gives an empty text when no menu has been opened, so a failure message can print it at any time.
juce::String lastMenu (PartsWindow& w) { return w.seam.menus.empty() ? juce::String() : menuText (w.seam.lastMenu().menu); }
} // namespace

TEST (ControlMenu, RightClicksReachTheRightMenu)
{
    PartsWindow w ({ { G, "" }, { M, "" } });
    showOnDesktop (w);
    auto& v = w.view;
    w.refresh();
    const struct
    {
        const char* what;
        // Runs inside the loop, so the control is looked up at the time of the press. The caption
        // case presses 6 pixels above the middle of the knob's top edge: for a knob at (100, 200)
        // that is 60 wide, the point is (130, 194) in the window.
        std::function<void()> click;
        const char* menuStart; // empty: no menu
    } cases[] = {
        { "knob face", [&] { pressCentre (w, *v.slider ("generativeRest")); }, "2 Copy Value (" },
        { "knob caption", [&] { auto* k = v.slider ("generativeRest"); pressWindowAt (w, k->getBounds().getTopLeft().translated (k->getWidth() / 2, -6)); }, "2 Copy Value (" },
        { "combo box", [&] { pressCentre (w, *w.box ("generativeChordType")); }, "" },
        { "tab", [&] { pressCentre (w, *w.button ("Arrange")); }, "1 Copy Arrange Settings" },
        { "effect button", [&] { pressCentre (w, *w.button ("Reverb")); }, "1 Copy Reverb Settings" },
        { "global knob", [&] { pressCentre (w, *v.slider ("generativeTempo")); }, "" },
        { "left click on a knob", [&] { pressCentre (w, *v.slider ("generativeRest"), WidgetTest::left); }, "" },
        { "cutoff knob face", [&] { pressCentre (w, *v.slider ("generativeFilterCutoff")); }, "" }, // its listener's
        { "the window's empty corner", [&] { pressWindowAt (w, { 1, 999 }); }, "" },
    };
    for (const auto& c : cases)
    {
        // One window takes all the presses in turn, so a case is judged by how far the number of
        // menus grew.
        const auto before = w.seam.menus.size();
        c.click();
        if (juce::String (c.menuStart).isEmpty())
            EXPECT_EQ (w.seam.menus.size(), before) << c.what << ": " << lastMenu (w);
        else
        {
            // This has to stop the test on failure: without a new menu, lastMenu would return the
            // one of an earlier case and the text check would judge the wrong press.
            ASSERT_EQ (w.seam.menus.size(), before + 1) << c.what;
            EXPECT_TRUE (lastMenu (w).startsWith (c.menuStart)) << c.what << ": " << lastMenu (w);
        }
    }
}

TEST (ControlMenu, ComboCaptionOpensTheBoxsMenu)
{
    PartsWindow w ({ { G, "" } });
    showOnDesktop (w);
    // The caption counts only while its box shows, so the box is brought up first and checked
    // below.
    w.press ("Chords");
    auto* box = w.box ("generativeChordType");
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (box->isShowing());
    // Found by the component it is attached to, so the label's wording doesn't matter.
    const auto label = w.view.first<juce::Label> ([box] (juce::Label& l) { return l.getAttachedComponent() == box; });
    ASSERT_NE (label, nullptr);
    pressWindowAt (w, label->getBounds().getCentre());
    ASSERT_EQ (w.seam.menus.size(), 1u);
    // The whole menu is compared. Nothing has been copied yet, so Paste and Clear are greyed out,
    // and the list starts at id 2 because this box gets no automation item.
    EXPECT_EQ (lastMenu (w), "2 Copy Value (" + box->getText() + "); 3 Paste Value(off); -; 4 Clear Copied Value(off); ");
}

TEST (ControlMenu, OverlappingCaptionsGiveTheSmallerOne)
{
    PartsWindow w ({ { G, "" } });
    showOnDesktop (w);
    auto* rest = w.view.slider ("generativeRest");
    auto* articulation = w.view.slider ("generativeArticulation");
    auto* big = w.view.first<juce::Label> ([rest] (juce::Label& l) { return l.getAttachedComponent() == rest; });
    auto* small = w.view.first<juce::Label> ([articulation] (juce::Label& l) { return l.getAttachedComponent() == articulation; });
    ASSERT_TRUE (big != nullptr && small != nullptr);
    // Laid over each other by hand: the smaller one, wherever it is in the child order, wins.
    big->setBounds (100, 100, 80, 20);
    small->setBounds (120, 104, 30, 12);
    // The point (130, 108) lies in both captions: the big one covers x 100 to 180 and y 100 to
    // 120, the small one x 120 to 150 and y 104 to 116.
    pressWindowAt (w, { 130, 108 });
    ASSERT_EQ (w.seam.menus.size(), 1u);
    // The value in brackets tells whose menu came up, so the expected text is made from the knob
    // itself.
    EXPECT_TRUE (lastMenu (w).startsWith ("2 Copy Value (" + controlValueText (articulation, nullptr) + ")"));
    // Within two pixels of the big one's edge, only it is under the press.
    pressWindowAt (w, { 98, 100 });
    // The press at x 98 is 2 pixels left of the big caption's edge at 100 and 22 left of the small
    // one's at 120, so the menu shows that a caption is hit slightly outside its bounds too.
    ASSERT_EQ (w.seam.menus.size(), 2u);
    EXPECT_TRUE (lastMenu (w).startsWith ("2 Copy Value (" + controlValueText (rest, nullptr) + ")"));
}

// The two articulation knobs stand for different parameters, so the second knob's menu names the
// copy and its origin but keeps Paste greyed out. Clear stays enabled, since it doesn't depend on
// the knob.
TEST (ControlMenu, CopiedValuePastesOnlyOntoItsParameter)
{
    PartsWindow w ({ { M, "" }, { G, "Pad" } });
    w.press ("MIDI");
    auto* midiArticulation = w.view.slider ("generativeMidiArticulation");
    ASSERT_NE (midiArticulation, nullptr);
    // A quarter of the way up whatever range the knob has, for example 25 in a range of 0 to 100.
    midiArticulation->setValue (midiArticulation->getMinimum() + 0.25 * (midiArticulation->getMaximum() - midiArticulation->getMinimum()));
    // Read back from the slider after setting it, since a slider may round the value to its step.
    const auto shown = midiArticulation->getTextFromValue (midiArticulation->getValue());
    pressCentre (w, *midiArticulation);
    EXPECT_EQ (lastMenu (w), "2 Copy Value (" + shown + "); 3 Paste Value(off); -; 4 Clear Copied Value(off); ");
    // Item 2 is Copy Value. The copy is made by this answer, not by opening the menu.
    w.seam.answerMenu (0, 2);

    w.proc().selectPart (1);
    w.press ("Generative");
    pressCentre (w, *w.view.slider ("generativeArticulation"));
    // Cuts off the first item, which holds this knob's own value. The source part has no name, so
    // its origin is just "Part 1".
    EXPECT_EQ (lastMenu (w).fromFirstOccurrenceOf ("; ", false, false),
               "3 Paste Value (" + shown + ", from Part 1)(off); -; 4 Clear Copied Value (" + shown + ", from Part 1); ");

    // Clearing empties the copy.
    w.seam.answerMenu (1, 4);
    // An open menu keeps the items it was built with, so a new one is needed to see that the copy
    // is gone.
    pressCentre (w, *w.view.slider ("generativeArticulation"));
    EXPECT_TRUE (lastMenu (w).endsWith ("3 Paste Value(off); -; 4 Clear Copied Value(off); "));
}

namespace
{
// The caption of a knob: a press just above the knob lands on the window.
void pressCaptionOf (PartsWindow& w, juce::Component& knob)
{
    auto* caption = w.view.first<juce::Label> ([&knob] (juce::Label& l) { return l.getAttachedComponent() == &knob; });
    // A failure here leaves only this helper: the calling test goes on without a press.
    ASSERT_NE (caption, nullptr);
    pressWindowAt (w, caption->getBounds().getCentre());
}
} // namespace

// The counterpart to the articulation test: two knobs on different tabs, but one parameter, so a
// copy from one can be pasted onto the other, even in another part.
TEST (ControlMenu, TheTwoTabsVolumeKnobsShareTheirCopies)
{
    PartsWindow w ({ { M, "" }, { G, "" } });
    showOnDesktop (w);
    w.press ("MIDI");
    // Both tabs have a knob with this id. The index tells them apart: 1 finds the MIDI tab's, 0
    // the Generative tab's.
    auto* midiVolume = w.view.slider ("generativePartGain", 1);
    ASSERT_NE (midiVolume, nullptr);
    ASSERT_TRUE (midiVolume->isShowing());
    ProcessorTest::setPlain (w.proc(), "generativePartGain", -6.0f);
    // The value was set on the parameter, so the message loop runs for a moment to let the knob
    // catch up before the menu reads it.
    WidgetTest::pump (20);
    pressCaptionOf (w, *midiVolume);
    ASSERT_EQ (w.seam.menus.size(), 1u);
    // A knob with a lane: the automation item first.
    EXPECT_TRUE (lastMenu (w).startsWith ("1 Edit Automation...; -; 2 Copy Value (")) << lastMenu (w);
    w.seam.answerMenu (0, 2);

    w.proc().selectPart (1);
    w.press ("Generative");
    auto* genVolume = w.view.slider ("generativePartGain", 0);
    ASSERT_TRUE (genVolume->isShowing());
    pressCaptionOf (w, *genVolume);
    ASSERT_EQ (w.seam.menus.size(), 2u);
    bool pasteEnabled = false;
    // Looks up the one item by its id, so the check doesn't depend on the value text in the menu.
    for (juce::PopupMenu::MenuItemIterator it (w.seam.lastMenu().menu); it.next();)
        if (it.getItem().itemID == ControlMenu::pasteValue)
            pasteEnabled = it.getItem().isEnabled;
    EXPECT_TRUE (pasteEnabled) << lastMenu (w);
    // Moves the second part away from -6 first, so that finding -6 afterwards proves the paste.
    ProcessorTest::setPlain (w.proc(), "generativePartGain", 0.0f);
    w.seam.answerMenu (1, ControlMenu::pasteValue);
    EXPECT_NEAR (ProcessorTest::plain (w.proc(), "generativePartGain"), -6.0f, 0.1f);
    // The paste must not switch back to the part the value came from.
    EXPECT_EQ (w.proc().getSelectedPartIndex(), 1);
}

TEST (ControlMenu, ResumeAutomationOnlyWhileTheUserOverridesTheLane)
{
    PartsWindow w ({ { G, "" } });
    showOnDesktop (w);
    w.proc().prepareToPlay (48000.0, 512);
    {
        // The scope covers the write to the part's lane and ends with this block, before any menu
        // is opened.
        const VeskSamplerAudioProcessor::EngineEditScope scope (w.proc());
        auto& lane = w.part (0).automation[(size_t) AutomationTarget::Cutoff];
        lane.mode = AutomationLane::loop;
        lane.points = { { 0.0f, 0.2f }, { 1.0f, 0.8f } };
    }
    auto* cutoff = w.view.slider ("generativeFilterCutoff");
    ASSERT_NE (cutoff, nullptr);
    // A reference into the engine's play state, so the loop can flip the flag and the last check
    // can see what the menu's answer did to it. The at() throws if the engine has no state for the
    // part.
    auto& slot = w.proc().getEngine().playStates.at (0).lanes[(size_t) AutomationTarget::Cutoff];
    const std::pair<bool, const char*> cases[] = { { false, "1 Edit Automation...; -; 2 Copy Value (" },
                                                   { true, "5 Resume Automation; 1 Edit Automation...; -; 2 Copy Value (" } };
    for (const auto& [overridden, start] : cases)
    {
        slot.overridden = overridden;
        pressCaptionOf (w, *cutoff);
        EXPECT_TRUE (lastMenu (w).startsWith (start)) << lastMenu (w);
    }
    // The last menu is the one opened with the flag set, so it has item 5. Choosing it gives the
    // knob back to its lane by clearing the flag.
    w.seam.answerMenu (w.seam.menus.size() - 1, ControlMenu::resumeAutomation);
    EXPECT_FALSE (slot.overridden.load());
}

TEST (ControlMenu, MidiFileLineOffersReplaceOnlyForAMidiPart)
{
    PartsWindow w ({ { G, "" }, { M, "" } });
    // The two status lines under the part row, the MIDI file's second.
    const auto lines = w.view.every<juce::Label> ([&w] (juce::Label& l)
    {
        // The status lines are picked out by their looks: direct children of the window, in
        // italics of height 13. Another label in that style would upset the index below, which the
        // count guards.
        return l.getParentComponent() == &w.window() && l.getFont().isItalic() && l.getFont().getHeight() == 13.0f;
    });
    ASSERT_EQ (lines.size(), 2u);
    auto* line = lines[1];
    pressCentre (w, *line);
    EXPECT_TRUE (w.seam.menus.empty());

    w.proc().selectPart (1);
    pressCentre (w, *line);
    ASSERT_EQ (w.seam.menus.size(), 1u);
    EXPECT_EQ (lastMenu (w), "1 Replace MIDI File...; ");
    // The menu is anchored to the line that was pressed.
    EXPECT_EQ (w.seam.lastMenu().options.getTargetComponent(), line);
    w.seam.answerMenu (0, 1);
    ASSERT_EQ (w.seam.choosers.size(), 1u);
    EXPECT_EQ (w.seam.lastChooser().request.title, "Replace this part's MIDI file");
}

// A slider, box or button gives its own text, even though the loop passes a parameter along with
// each. Another component, here the label, falls back to the parameter's 0.25, and without a
// parameter to an empty text.
TEST (ControlMenu, ValueTextsFollowTheControlKind)
{
    juce::Slider slider;
    // The step of 0.5 makes the slider show one decimal, so 2.5 with its suffix reads "2.5 ms".
    slider.setRange (0.0, 10.0, 0.5);
    slider.setValue (2.5);
    slider.setTextValueSuffix (" ms");
    juce::ComboBox box;
    box.addItemList ({ "Off", "On" }, 1);
    box.setSelectedId (2);
    juce::TextButton on, off;
    on.setToggleState (true, juce::dontSendNotification);
    juce::AudioParameterFloat parameter ({ "x", 1 }, "X", 0.0f, 1.0f, 0.25f);
    juce::Label other;
    const std::pair<juce::Component*, const char*> cases[] = { { &slider, "2.5 ms" }, { &box, "On" }, { &on, "On" },
                                                               { &off, "Off" }, { &other, "0.25" } };
    for (const auto& [control, text] : cases)
        EXPECT_EQ (controlValueText (control, &parameter), text);
    EXPECT_EQ (controlValueText (&other, nullptr), "");
}

// The menu's answer comes after the clicks that followed it, which on a busy machine may already
// have chosen another part: Copy takes the value the menu offered, of the part it was opened on,
// and a Paste for a part no longer shown changes nothing.
TEST (ControlMenu, TheAnswerActsOnThePartTheMenuWasOpenedFor)
{
    PartsWindow w ({ { G, "Bell" }, { G, "Pad" } });
    ProcessorTest::setPlain (w.proc(), "generativeMicroDelay", 12.0f);
    WidgetTest::pump (20);
    auto* microDelay = w.view.slider ("generativeMicroDelay");
    ASSERT_NE (microDelay, nullptr);
    const auto shown = microDelay->getTextFromValue (microDelay->getValue());
    pressCentre (w, *microDelay);
    w.proc().selectPart (1);
    // Pad gets a value far from Bell's 12, so a copy taken from the part now showing would stand
    // out in the text below.
    ProcessorTest::setPlain (w.proc(), "generativeMicroDelay", 0.0f);
    WidgetTest::pump (20);
    w.seam.answerMenu (0, ControlMenu::copyValue);
    pressCentre (w, *microDelay);
    EXPECT_TRUE (lastMenu (w).contains ("3 Paste Value (" + shown + ", from Part 1 (Bell))")) << lastMenu (w);

    // Opened on Pad, answered once Bell shows again: Bell keeps its value.
    pressCentre (w, *microDelay);
    w.proc().selectPart (0);
    const auto bellBefore = ProcessorTest::plain (w.proc(), "generativeMicroDelay");
    // The copied value is 12. Only if Bell is clearly away from it can a wrong paste be told from
    // no change.
    ASSERT_GT (std::abs (bellBefore - 12.0f), 1.0f);
    w.seam.answerMenu (w.seam.menus.size() - 1, ControlMenu::pasteValue);
    EXPECT_NEAR (ProcessorTest::plain (w.proc(), "generativeMicroDelay"), bellBefore, 0.01f);
}
