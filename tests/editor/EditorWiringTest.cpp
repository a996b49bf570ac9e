/*
 * Builds the real plug-in window over a live processor and drives it the way a user would, by
 * clicking buttons, setting boxes and typing in fields. Menus and alerts are not shown but land in
 * a recording seam, where a test reads them and answers them by index. The seam also holds a clock
 * that moves only when told to, so a step usually takes a click or answer, then a pump of the
 * message loop or an advance of that clock, then the check. Tests reset the editor before the
 * processor, because what must survive closing is read from the processor.
 */
#include "EditorTestSupport.h"
#include "RecordingDialogSeam.h"
#include "editor/tools/AutomationLaneEditor.h"
#include "editor/tools/KeyScaleArrangementEditor.h"
#include "editor/tools/ModelessToolWindow.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "common/StartupNotices.h"
#include "processor/UndoHistory.h"
#include "ui/widgets/AutomationChanceRingSlider.h"
#include "instruments/InstrumentTestSupport.h"
#include "instruments/MenuText.h"

// The window's controls reach their flows through the one dialog seam it is given, and closing the
// window with any of them open runs nothing of it afterwards.

namespace
{
// A window with two parts over a library of the test's own, its dialogs recorded by the seam.
struct WiredWindow
{
    // Declared first so that it is destroyed last: the processor and the window are made, used and
    // taken down while the scratch library still exists.
    InstrumentTest::ScratchLibrary library;
    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<VeskSamplerAudioProcessor> processor = ProcessorTest::withParts (2);
    // Initialised after the seam and the processor, since its constructor takes references to
    // both; moving it above them would hand it members that are not built yet.
    std::unique_ptr<VeskSamplerAudioProcessorEditor> editor =
        std::make_unique<VeskSamplerAudioProcessorEditor> (*processor, seam);

    ~WiredWindow()
    {
        // The window goes before the processor it was built on. A test may already have reset
        // either one, in which case the assignment does nothing.
        editor = nullptr;
        processor = nullptr;
        // Waited for here, in the destructor's body, because the members, the scratch library
        // among them, are destroyed only after the body ends.
        VeskLibrary::waitForSeeding (false);
    }

    // Searches depth first: a child is tested, then everything below it, then its next sibling.
    // The first button accepted wins, so a loose test depends on the order of the tree; null means
    // none matched. The editor must still be open.
    juce::Button* button (std::function<bool (juce::Button&)> accept) const
    {
        // A std::function rather than a plain lambda, because the search calls itself by name for
        // each child.
        std::function<juce::Button* (juce::Component&)> find = [&] (juce::Component& c) -> juce::Button*
        {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && accept (*b))
                    return b;
                if (auto* found = find (*child))
                    return found;
            }
            return nullptr;
        };
        return find (*editor);
    }

    // Gathers the matches in the same order as button(), and goes on below a match, so nested ones
    // are found too. The pointers are raw and last only as long as the components, so they must
    // not be kept past closing the window.
    template <typename T>
    std::vector<T*> every() const
    {
        std::vector<T*> out;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* t = dynamic_cast<T*> (child))
                    out.push_back (t);
                walk (*child);
            }
        };
        walk (*editor);
        return out;
    }

    // The whole label must match, case and trailing dots included: "Arrangement Grid" would not
    // find "Arrangement Grid...".
    juce::Button* buttonText (const juce::String& text) const
    {
        return button ([text] (juce::Button& b) { return b.getButtonText() == text; });
    }

    juce::Button* logo() const { return button ([] (juce::Button& b) { return dynamic_cast<juce::ImageButton*> (&b) != nullptr; }); }
    // The label is not ASCII, so it goes through fromUTF8; the plain juce::String constructor from
    // a char pointer expects ASCII.
    juce::Button* templateButton() const { return buttonText (juce::String::fromUTF8 ("\xf0\x9f\x92\xbe")); }
    juce::Button* instrumentButton() const { return buttonText (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8")); }

    // Finds the box by the parameter it controls rather than by its place or text. Null comes back
    // both when no control has that parameter and when the control is not a combo box.
    juce::ComboBox* meterBox() const
    {
        for (auto& [control, id] : editor->getControlParameterIds())
            if (id == "generativeMeter")
                return dynamic_cast<juce::ComboBox*> (const_cast<juce::Component*> (control));
        return nullptr;
    }

    // The parameter counts from 0 while a combo box's ids can't, as 0 means nothing is selected;
    // hence the one added. A stored 2 gives id 3, which can be compared directly with
    // getSelectedId().
    int meterId() const { return juce::roundToInt (ProcessorTest::plain (*processor, "generativeMeter")) + 1; }

    // Counts over the seam's whole record, since an alert stays in the list after it is answered.
    size_t meterWarnings() const
    {
        return (size_t) std::count_if (seam.alerts.begin(), seam.alerts.end(),
                                       [] (auto& a) { return a.request.title == "Can't change the meter"; });
    }
};

// Looks at top-level desktop components only, so a call-out placed inside the window is not
// counted. An empty title matches every component of the type.
template <typename T>
int onDesktop (const juce::String& title = {})
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = dynamic_cast<T*> (desktop.getComponent (i)); c != nullptr && (title.isEmpty() || c->getName() == title))
            ++n;
    return n;
}

// The template menu's item with this text, as the user picks it.
void pickFromLastMenu (TestSupport::RecordingDialogSeam& seam, const juce::String& text)
{
    // ADD_FAILURE records the failure but does not stop, so the return is what keeps lastMenu()
    // from being asked for on an empty list.
    if (seam.menus.empty())
    {
        ADD_FAILURE() << "no menu to pick " << text << " from";
        return;
    }
    // The true makes the iterator go into submenus, so an item is found at whatever depth it sits;
    // the first with this text is taken.
    for (juce::PopupMenu::MenuItemIterator it (seam.lastMenu().menu, true); it.next();)
        if (it.getItem().text == text)
        {
            seam.answerMenu (seam.menus.size() - 1, it.getItem().itemID);
            return;
        }
    ADD_FAILURE() << "no item " << text << " in " << InstrumentTest::menuText (seam.lastMenu().menu);
}
} // namespace

// Each control opens its own request: the logo the product menu, the template button the template
// menu, the instrument button the instrument menu; the template menu's tool items open their
// windows on the desktop.
TEST (EditorWiring, EachControlOpensItsRequest)
{
    const struct
    {
        const char* control;
        std::function<juce::Button* (const WiredWindow&)> find;
        const char* menuItem;
    } cases[] = {
        { "logo", [] (const WiredWindow& w) { return w.logo(); }, "About VESK Sampler..." },
        { "template button", [] (const WiredWindow& w) { return w.templateButton(); }, "States..." },
        { "instrument button", [] (const WiredWindow& w) { return w.instrumentButton(); }, "Load Instrument..." },
    };
    for (const auto& c : cases)
    {
        // A new window for each case starts with an empty record, so the count of one below can
        // come only from this click.
        WiredWindow w;
        auto* control = c.find (w);
        ASSERT_NE (control, nullptr) << c.control;
        control->triggerClick();
        // triggerClick() posts a message instead of clicking at once, so the menu is not recorded
        // until the message loop has run.
        WidgetTest::pump (20);
        ASSERT_EQ (w.seam.menus.size(), 1u) << c.control;
        EXPECT_TRUE (InstrumentTest::menuText (w.seam.lastMenu().menu).contains (c.menuItem))
            << c.control << ": " << InstrumentTest::menuText (w.seam.lastMenu().menu);
    }

    const struct
    {
        const char* item;
        const char* title;
    } tools[] = { { "Loudness...", "Loudness" }, { "Check Template...", "Check Template" }, { "States...", "States" } };
    for (const auto& t : tools)
    {
        WiredWindow w;
        w.templateButton()->triggerClick();
        WidgetTest::pump (20);
        ASSERT_EQ (w.seam.menus.size(), 1u) << t.item;
        pickFromLastMenu (w.seam, t.item);
        WidgetTest::pump (20);
        EXPECT_EQ (onDesktop<ModelessToolWindow> (t.title), 1) << t.item;
        // Only the window is closed here; the processor lives on, which shows that the tool window
        // goes with the editor and not with the processor.
        w.editor = nullptr;
        EXPECT_EQ (onDesktop<ModelessToolWindow> (t.title), 0) << t.item << " outlived the window";
    }

    // The Arrangement Grid opens from its own button and goes with the window too.
    WiredWindow w;
    auto* grid = w.buttonText ("Arrangement Grid...");
    ASSERT_NE (grid, nullptr);
    grid->triggerClick();
    WidgetTest::pump (20);
    EXPECT_EQ (onDesktop<ModelessToolWindow> ("Arrangement Grid"), 1);
    w.editor = nullptr;
    EXPECT_EQ (onDesktop<ModelessToolWindow> ("Arrangement Grid"), 0) << "the grid outlived the window";
}

// The meter box checks only what the user picks: a pick that a Key/Scale change would fall
// outside of is refused and warned about; a template whose own meter is such a meter opens with
// it, unwarned.
TEST (EditorWiring, OnlyTheUsersMeterChoiceIsChecked)
{
    TestSupport::TempFolder folder;
    const auto file = folder.dir.getChildFile ("Two Four/Two Four.vtp");
    {
        auto source = ProcessorTest::withParts (2);
        // The same change is used in both halves of the test, so what differs is who sets the
        // meter: here the template carries 2/4 itself, below the user picks it.
        source->getEngine().tmpl->keyScaleChanges = { KeyScaleChange { 1, 4.0, 2, 0 } };
        source->getEngine().tmpl->meterNumerator = 2;
        source->getEngine().tmpl->meterDenominator = 4;
        juce::String error;
        ASSERT_TRUE (source->saveTemplateToFolder (file, error)) << error;
    }

    {
        WiredWindow w;
        // Fixes the starting point: a new window has id 3, so the pick of id 1 below is a real
        // change and a refusal can be seen as a return to 3.
        ASSERT_EQ (w.meterId(), 3);
        w.processor->getEngine().tmpl->keyScaleChanges = { KeyScaleChange { 1, 4.0, 2, 0 } };
        // Sent synchronously, so the box's change handling runs inside this call. Both the
        // parameter and the box are checked afterwards, as a refusal has to put back the two of
        // them.
        w.meterBox()->setSelectedId (1, juce::sendNotificationSync);
        WidgetTest::pump (20);
        EXPECT_EQ (w.meterWarnings(), 1u);
        EXPECT_EQ (w.meterId(), 3);
        EXPECT_EQ (w.meterBox()->getSelectedId(), 3);
    }
    {
        WiredWindow w;
        ASSERT_TRUE (w.processor->onLoadTemplateFile != nullptr);
        w.processor->onLoadTemplateFile (file);
        // Loading may take several turns, so the seam's clock and the message loop are moved in
        // steps until the meter reaches id 1, the template's 2/4. After 20 steps, 2000 on the
        // clock, the loop gives up and the checks below fail.
        for (int i = 0; i < 20 && w.meterId() != 1; ++i)
        {
            w.seam.advance (100);
            WidgetTest::pump (20);
        }
        EXPECT_EQ (w.meterId(), 1);
        EXPECT_EQ (w.meterBox()->getSelectedId(), 1);
        EXPECT_EQ (w.meterWarnings(), 0u);
    }
}

namespace
{
// Gives the lane two points and loop mode, so there is something to lose when it is cleared or its
// mode changed; the cases below check that exactly this is still there.
void shapeTheCutoffLane (WiredWindow& w)
{
    AutomationLane lane;
    lane.mode = AutomationLane::loop;
    lane.points = { { 0.0f, 0.2f }, { 0.5f, 0.8f } };
    w.processor->setAutomationLane (0, AutomationTarget::Cutoff, lane);
}

AutomationChanceRingSlider& cutoffRing (WiredWindow& w)
{
    // Picked by position, as the first ring in the tree, and there must be at least one. The cases
    // rely on it being the ring of the lane shaped above.
    return *w.every<AutomationChanceRingSlider>().front();
}
} // namespace

// Closing the window with a menu, an alert, a tool window, a call-out or the About box open, then
// answering what the seam still holds and letting the clock and the message loop run, touches
// nothing of the window; the processor goes last. A measure typed in the key/scale call-out lands
// as one step on the living processor.
TEST (EditorWiring, ClosingTheWindowWithAFlowOpenRunsNothingAfterwards)
{
    const struct
    {
        const char* open;
        std::function<void (WiredWindow&)> show;
        // Runs once the editor is gone, so it may use the processor and the seam but not button(),
        // every() or meterBox(), which all go through the editor. Left empty, it is skipped.
        std::function<void (WiredWindow&)> afterClosing = {};
    } cases[] = {
        { "product menu", [] (WiredWindow& w) { w.logo()->triggerClick(); } },
        { "template menu", [] (WiredWindow& w) { w.templateButton()->triggerClick(); } },
        { "instrument menu", [] (WiredWindow& w) { w.instrumentButton()->triggerClick(); } },
        { "About box", [] (WiredWindow& w)
          {
              w.logo()->triggerClick();
              // The menu has to be recorded before it can be answered by index, so the click is
              // pumped through first.
              WidgetTest::pump (20);
              w.seam.answerMenu (0, 1);
          } },
        { "meter warning", [] (WiredWindow& w)
          {
              w.processor->getEngine().tmpl->keyScaleChanges = { KeyScaleChange { 1, 4.0, 2, 0 } };
              w.meterBox()->setSelectedId (1, juce::sendNotificationSync);
          } },
        { "Loudness window", [] (WiredWindow& w)
          {
              w.templateButton()->triggerClick();
              WidgetTest::pump (20);
              pickFromLastMenu (w.seam, "Loudness...");
          } },
        { "Key/Scale Arrangement call-out", [] (WiredWindow& w) { w.buttonText ("Key/Scale Arrangement...")->triggerClick(); } },
        { "Key/Scale Arrangement call-out with a measure typed", [] (WiredWindow& w)
          {
              KeyScaleList schedule;
              schedule.changes = { KeyScaleChange { 1, 1.0, 2, 0 }, KeyScaleChange { 3, 1.0, 4, 0 } };
              w.processor->setKeyScaleSchedule (schedule);
              w.buttonText ("Key/Scale Arrangement...")->triggerClick();
              WidgetTest::pump (300);
              const auto editors = w.every<KeyScaleArrangementEditor>();
              // A failed ASSERT leaves only this lambda; the loop that called it still closes the
              // window and goes on.
              ASSERT_EQ (editors.size(), 1u);
              ASSERT_EQ (editors[0]->rows.size(), 2u);
              // Setting the schedule above may leave its own history, so it is cleared here; the
              // single step expected later is then the typed measure alone.
              w.processor->getUndoHistory().clear();
              // Set without a notification and marked as edited by hand, which leaves the value
              // typed but not yet applied. Closing the window is what must apply it, moving the
              // second change from measure 3 to 7.
              editors[0]->rows[1]->measure.setText ("7", false);
              editors[0]->rows[1]->measure.edited = true;
          },
          [] (WiredWindow& w)
          {
              EXPECT_EQ (w.processor->captureArrangement().changes.back().measure, 7);
              EXPECT_EQ (w.processor->getUndoHistory().getManager().getUndoDescriptions().size(), 1);
              EXPECT_EQ (w.processor->getUndoHistory().getManager().getUndoDescription(), "Key/Scale Arrangement");
          } },
        { "lane editor call-out", [] (WiredWindow& w) { cutoffRing (w).onEditAutomation(); } },
        { "lane editor call-out asking where the knob stays", [] (WiredWindow& w)
          {
              shapeTheCutoffLane (w);
              cutoffRing (w).onEditAutomation();
              WidgetTest::pump (20);
              const auto editors = w.every<AutomationLaneEditor>();
              ASSERT_EQ (editors.size(), 1u);
              editors[0]->modeCombo.setSelectedId (1, juce::sendNotificationSync);
              // The question is left open on purpose. It is answered only after closing, when the
              // lane must still be in loop mode.
              ASSERT_EQ (w.seam.menus.size(), 1u);
          },
          [] (WiredWindow& w) { EXPECT_EQ (w.processor->getAutomationLane (0, AutomationTarget::Cutoff).mode, AutomationLane::loop); } },
        { "the ring asking where the knob stays", [] (WiredWindow& w)
          {
              shapeTheCutoffLane (w);
              cutoffRing (w).onClearRecordedAutomation();
              ASSERT_EQ (w.seam.menus.size(), 1u);
          },
          [] (WiredWindow& w) { EXPECT_EQ (w.processor->getAutomationLane (0, AutomationTarget::Cutoff).points.size(), 2u); } },
    };
    for (const auto& c : cases)
    {
        WiredWindow w;
        SCOPED_TRACE (c.open);
        c.show (w);
        // Lets posted clicks and call-outs arrive, so that what they open is there to be collected
        // below.
        WidgetTest::pump (50);
        // The windows and call-outs it opened, on the desktop or over the window.
        std::vector<juce::Component::SafePointer<juce::Component>> opened;
        auto& desktop = juce::Desktop::getInstance();
        // Tool windows are desktop components, while call-outs are children of the editor, so each
        // kind is gathered in its own way. Safe pointers turn null when their component is
        // deleted, which lets the check after closing ask without touching freed memory.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)) != nullptr)
                opened.emplace_back (desktop.getComponent (i));
        for (auto* box : w.every<juce::CallOutBox>())
            opened.emplace_back (box);
        // Without this, a case whose control opened nothing would pass, having closed an idle
        // window.
        EXPECT_GT (w.seam.menus.size() + w.seam.alerts.size() + opened.size(), 0u) << c.open << " did not open";

        w.editor = nullptr;
        for (auto& window : opened)
            EXPECT_EQ (window.getComponent(), nullptr) << c.open << " outlived the window";
        // A menu that a case answered itself, as the About box does, is skipped so that no
        // callback is run twice. The others now get their answer with the window already gone.
        for (size_t i = 0; i < w.seam.menus.size(); ++i)
            if (! w.seam.menus[i].answered)
                w.seam.answerMenu (i, 1);
        for (size_t i = 0; i < w.seam.alerts.size(); ++i)
            w.seam.answerAlert (i, 1);
        w.seam.advance (2000);
        WidgetTest::pump (100);
        // Must come before the processor is reset, since these checks read its lanes, schedule and
        // history.
        if (c.afterClosing)
            c.afterClosing (w);
        w.processor = nullptr;
        WidgetTest::pump (20);
    }
}

// What the program decided on its own while starting (a settings file set aside, a skin chosen
// earlier that can't be used) waits until a window shows, is said there in one alert, and only once.
TEST (EditorWiring, StartupNoticesWaitForAShownWindowAndAreSaidOnce)
{
    InstrumentTest::ScratchLibrary library;
    // Notices are kept for the whole process, so any left by earlier tests are drained first;
    // otherwise they could turn up in this alert.
    StartupNotices::takeAll();
    // Both the missing skin and the notice are in place before the window is built, as they would
    // be at a real start.
    VeskLibrary::setSelectedSkin ("Gone");
    StartupNotices::post ("A settings file was set aside.");
    TestSupport::RecordingDialogSeam seam;
    auto processor = ProcessorTest::withParts (1);
    auto editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*processor, seam);

    // The clock moves on while the window exists but is not shown, so a silent seam here proves
    // the notice waits for showing and not just for time.
    seam.advance (2000);
    EXPECT_TRUE (seam.alerts.empty()) << "an alert before the window shows";

    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (ToolWindowTest::pumpUntil ([&] { return editor->isShowing(); }));
    seam.advance (2000);
    // Two notices, one alert: the message is then searched for both texts.
    ASSERT_EQ (seam.alerts.size(), 1u);
    const auto message = seam.alerts[0].request.message;
    EXPECT_TRUE (message.contains ("A settings file was set aside.")) << message;
    EXPECT_TRUE (message.contains ("The skin 'Gone' chosen earlier couldn't be used, so the default look is shown")) << message;

    // Nothing is said again, in this window or the next.
    seam.answerAlert (0, 1);
    seam.advance (2000);
    editor = nullptr;
    // A seam of its own keeps the second window's alerts apart, so an empty list here can't be
    // confused with the alert already recorded by the first.
    TestSupport::RecordingDialogSeam nextSeam;
    auto next = std::make_unique<VeskSamplerAudioProcessorEditor> (*processor, nextSeam);
    next->addToDesktop (0);
    next->setVisible (true);
    ASSERT_TRUE (ToolWindowTest::pumpUntil ([&] { return next->isShowing(); }));
    nextSeam.advance (2000);
    EXPECT_TRUE (nextSeam.alerts.empty());
    EXPECT_EQ (seam.alerts.size(), 1u);
    next = nullptr;
    processor = nullptr;
}
