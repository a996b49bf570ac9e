/*
 * Checks how a ring slider laid over a knob shares the mouse with it, what its dot and its menu do
 * depending on the lane status and the callbacks set, and that a menu result arriving after the
 * ring is gone runs nothing. RingOverKnob stacks the two controls and counts the callbacks. Mouse
 * events go straight to the ring, and menu choices are fed to menuResultHandler as numbers, so no
 * menu item has to be clicked. The tests that open a real menu put the parent on the desktop first
 * and close the menu before they end.
 */
#include "ui/WidgetTestSupport.h"
#include "ui/widgets/AutomationChanceRingSlider.h"
#include "ui/widgets/KnobSliders.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

namespace
{
// A ring around a tick knob, as the editor places them: the ring on top.
struct RingOverKnob
{
    // Declared first, so it is destroyed last, after the two controls that sit in it.
    juce::Component parent;
    VelocityInnerKnobSlider knob;
    AutomationChanceRingSlider ring;
    int cleared = 0, edited = 0, resumed = 0;

    RingOverKnob()
    {
        parent.setSize (140, 140);
        parent.setVisible (true);
        // The same 44 pixels at which the hit test below passes from the knob to the ring.
        knob.radius = 44.0f;
        knob.setRange (0.0, 1.0);
        ring.setRange (0.0, 1.0);
        // Starting in the middle leaves room to move either way, so any drag shows as a value
        // other than 0.5.
        ring.setValue (0.5, juce::dontSendNotification);
        parent.addAndMakeVisible (knob);
        parent.addAndMakeVisible (ring);
        knob.setBounds (0, 0, 140, 140);
        ring.setBounds (0, 0, 140, 140);   // centre (70, 70); the dot at (70, 125)
    }

    // A false flag leaves the callback empty, because the ring behaves differently when an action
    // isn't there at all.
    void setCallbacks (bool clear, bool edit, bool resume)
    {
        ring.onClearRecordedAutomation = clear ? std::function<void()> ([this] { ++cleared; }) : nullptr;
        ring.onEditAutomation = edit ? std::function<void()> ([this] { ++edited; }) : nullptr;
        ring.onResumeAutomation = resume ? std::function<void()> ([this] { ++resumed; }) : nullptr;
    }
};

struct Item
{
    juce::String text;
    int id;
    bool enabled;
};

// Separators have no text of their own, so they are given "---" to be visible in a comparison.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // The iterator starts before the first item, so next has to succeed before getItem is called.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.isSeparator ? juce::String ("---") : item.text, item.itemID, item.isEnabled });
    }
    return items;
}
} // namespace

TEST (AutomationChanceRing, ClicksOnTheRingDotAndCentre)
{
    struct Case
    {
        const char* what;
        int status;
        bool resume;
        juce::Point<float> at;
        // Exactly one of the two is true in each case: a press either resumes or starts a drag.
        bool resumes, drags;
    };
    // The dot is at (70, 125) and reaches 10 pixels: x 80 still resumes, x 81 drags. It works only
    // with status 3 and a resume callback; otherwise the same spot is an ordinary part of the
    // ring.
    const Case cases[] = {
        { "playing: the bottom drags", 2, true, { 70, 125 }, false, true },
        { "taken over: the dot resumes", 3, true, { 70, 125 }, true, false },
        { "taken over, 10 px off the dot", 3, true, { 80, 125 }, true, false },
        { "taken over, 11 px off the dot", 3, true, { 81, 125 }, false, true },
        { "taken over without a resume action", 3, false, { 70, 125 }, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RingOverKnob r;
        r.setCallbacks (true, true, c.resume);
        r.ring.laneStatus = c.status;
        // drag sends its events to the ring directly, so this first makes sure a real click at
        // that point would reach it.
        ASSERT_EQ (r.parent.getComponentAt (c.at.roundToInt()), &r.ring);
        drag (r.ring, c.at, c.at - juce::Point<float> (0, 60));
        EXPECT_EQ (r.resumed, c.resumes ? 1 : 0);
        EXPECT_EQ (r.ring.getValue() != 0.5, c.drags) << r.ring.getValue();
        // The hand cursor has to appear just where a click resumes, and nowhere else among these
        // cases.
        r.ring.mouseMove (mouseEvent (r.ring, c.at, {}));
        EXPECT_EQ (r.ring.getMouseCursor() == juce::MouseCursor::PointingHandCursor, c.resumes);
    }

    RingOverKnob r;
    EXPECT_EQ (r.parent.getComponentAt (70, 70), &r.knob);        // the middle reaches the knob
    EXPECT_EQ (r.parent.getComponentAt (70, 70 + 43), &r.knob);   // just inside the inner radius
    // The ring takes distances of 44 to 60 pixels from the centre. At 43 the knob gets the click,
    // at 61 the parent.
    EXPECT_EQ (r.parent.getComponentAt (70, 70 + 44), &r.ring);
    EXPECT_EQ (r.parent.getComponentAt (70, 70 - 60), &r.ring);
    EXPECT_EQ (r.parent.getComponentAt (70, 70 - 61), &r.parent);
}

TEST (AutomationChanceRing, MenuItemsFollowTheStatusAndCallbacks)
{
    struct Case
    {
        const char* what;
        int status;
        bool edit, resume;
        std::vector<Item> items;
    };
    // The numbers are the result ids that menuResultHandler acts on. Without an edit callback the
    // item stays in the menu, greyed out, whereas the resume item and its separator disappear.
    const Item editOn { "Edit Automation...", 2, true }, editOff { "Edit Automation...", 2, false },
        clear { "Clear Recorded Automation", 1, true }, resume { "Resume Automation", 3, true }, separator { "---", 0, true };
    const Case cases[] = {
        { "all, taken over", 3, true, true, { resume, separator, editOn, clear } },
        { "taken over, no resume action", 3, true, false, { editOn, clear } },
        { "playing", 2, true, true, { editOn, clear } },
        { "no edit action", 1, false, true, { editOff, clear } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RingOverKnob r;
        r.setCallbacks (true, c.edit, c.resume);
        r.ring.laneStatus = c.status;
        const auto items = itemsOf (r.ring.buildMenu());
        ASSERT_EQ (items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].text, c.items[i].text);
            // For a separator only its place in the list matters.
            if (c.items[i].text != "---")
            {
                EXPECT_EQ (items[i].id, c.items[i].id);
                EXPECT_EQ (items[i].enabled, c.items[i].enabled);
            }
        }
    }

    // Each result goes to its own callback; 0 (dismissed) and unknown ones to none.
    RingOverKnob r;
    r.setCallbacks (true, true, true);
    auto handle = r.ring.menuResultHandler();
    // The counts are running totals over the loop: after result 2 both cleared and edited stand at
    // 1, and results 0 and 7 leave all three as they were.
    const std::pair<int, std::array<int, 3>> results[] = { { 1, { 1, 0, 0 } }, { 2, { 1, 1, 0 } }, { 3, { 1, 1, 1 } }, { 0, { 1, 1, 1 } }, { 7, { 1, 1, 1 } } };
    for (const auto& [result, counts] : results)
    {
        handle (result);
        EXPECT_EQ (r.cleared, counts[0]) << result;
        EXPECT_EQ (r.edited, counts[1]) << result;
        EXPECT_EQ (r.resumed, counts[2]) << result;
    }
    // The handler made earlier is used again: it looks the callbacks up when it runs, so removing
    // them takes effect at once.
    r.setCallbacks (true, false, false);
    handle (2);
    handle (3);   // no callback set: nothing
    EXPECT_EQ (r.edited, 1);
}

TEST (AutomationChanceRing, RightClickOpensTheMenuOnlyWithAClearActionAndNeverDrags)
{
    for (const bool withClear : { false, true })
    {
        SCOPED_TRACE (withClear ? "with a clear action" : "without");
        RingOverKnob r;
        r.parent.addToDesktop (0);
        r.parent.setVisible (true);
        r.setCallbacks (withClear, true, true);
        r.ring.laneStatus = 3;
        r.ring.mouseDown (mouseEvent (r.ring, { 70, 125 }, right));
        EXPECT_EQ (r.resumed, 0);   // the dot is for the left button
        EXPECT_EQ (r.ring.getValue(), 0.5);
        // Returns whether a menu was open, which makes it the test for the menu having appeared as
        // well as the way to close it.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), withClear);
        // Gives the closed menu time to deliver its result, which must not run a callback either.
        pump (30);
        EXPECT_EQ (r.cleared + r.edited + r.resumed, 0);
    }
}

TEST (AutomationChanceRing, ResultsAfterTheRingIsGoneRunNothing)
{
    int calls = 0;
    juce::Component parent;
    parent.setSize (140, 140);
    parent.addToDesktop (0);
    parent.setVisible (true);
    auto ring = std::make_unique<AutomationChanceRingSlider>();
    parent.addAndMakeVisible (*ring);
    ring->setBounds (0, 0, 140, 140);
    ring->laneStatus = 3;
    ring->onClearRecordedAutomation = [&] { ++calls; };
    ring->onEditAutomation = [&] { ++calls; };
    ring->onResumeAutomation = [&] { ++calls; };
    // Taken while the ring exists and called after it is deleted, as happens when an editor closes
    // under an open menu.
    auto handle = ring->menuResultHandler();

    // (70, 15) is 55 pixels above the centre, on the ring and far from the dot.
    ring->mouseDown (mouseEvent (*ring, { 70, 15 }, right));   // the menu opens
    ring.reset();
    for (const int result : { 1, 2, 3, 0 })
        handle (result);
    // Closing the menu now sends its own result to a ring that no longer exists, a second route
    // besides the direct calls above.
    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
    EXPECT_EQ (calls, 0);
}
