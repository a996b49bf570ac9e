/*
 * Drives four small widgets as a window and a mouse would, then reads back their text, pixels,
 * bounds and callbacks. Tables of cases feed the loops, and where one widget lives through several
 * rows the rows build on each other's state, so their order matters. The paint-count and pop-up
 * tests put a component on the desktop, and pump lets the message loop deliver pending work before
 * results are read.
 */
#include "ui/WidgetTestSupport.h"
#include "ui/look/Palette.h"
#include "ui/widgets/SmallDisplays.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

// The loop length joins the title when both it and the measure are above zero, padded to two
// digits: 4 gives L04 and 123 stays L123. A measure of 0 or below drops it and dims the dashes.
TEST (MeasureCounterDisplay, TitleAndNumber)
{
    struct Case
    {
        int measure, loopLength;
        const char* title;
        bool dimDashes;
    };
    const Case cases[] = {
        { 12, 4, "MEASURE  L04", false },
        { 12, 0, "MEASURE", false },
        { 0, 4, "MEASURE", true },
        { -3, 4, "MEASURE", true },
        { 1, 123, "MEASURE  L123", false },
        { 5, 10, "MEASURE  L10", false },
    };
    for (const auto& c : cases)
    {
        MeasureCounterDisplay d;
        d.measure = c.measure;
        d.loopLength = c.loopLength;
        EXPECT_EQ (d.titleText(), c.title) << c.measure << "/" << c.loopLength;

        // The number is white, the dashes dim: the most opaque white of the number's area tells.
        d.setSize (90, 60);
        const auto image = snapshot (d);
        // Alpha times brightness is high for a pixel that is both opaque and light, so neither
        // faint white nor solid dark can pass for the number.
        auto brightest = 0.0f;
        for (int y = 24; y < 52; ++y)
            for (int x = 10; x < 80; ++x)
                brightest = std::max (brightest, image.getPixelAt (x, y).getFloatAlpha() * image.getPixelAt (x, y).getBrightness());
        if (c.dimDashes)
            EXPECT_LT (brightest, 0.8f) << c.measure;
        else
            EXPECT_GT (brightest, 0.97f) << c.measure;
    }
}

TEST (PartReadoutLabel, ChevronAndHover)
{
    PartReadoutLabel label;
    label.setSize (200, 30);
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0, 12, 0, 32));

    // Empty text: the box, no chevron; with text, a chevron at the stored arrow place.
    const auto chevronArea = [&] (const juce::Image& image)
    {
        auto count = 0;
        // Counts pixels unlike the one at (4, 15), which lies left of the 12 px text inset. The
        // area reaches a pixel past the arrow, here x 174 to 185 and y 11 to 18. The arrow fields
        // are read when the lambda runs, after the snapshot passed in has been taken.
        for (int y = (int) label.arrowY - 1; y <= (int) (label.arrowY + label.arrowHeight) + 1; ++y)
            for (int x = (int) label.arrowX - 1; x <= (int) (label.arrowX + label.arrowWidth) + 1; ++x)
                count += image.getPixelAt (x, y) != image.getPixelAt (4, 15) ? 1 : 0;
        return count;
    };
    const auto empty = snapshot (label);
    EXPECT_FLOAT_EQ (label.arrowX, 199.0f + 0.5f - 24.0f);
    EXPECT_FLOAT_EQ (label.arrowY, 24.0f / 2.0f + 3.0f - 2.5f);
    EXPECT_FLOAT_EQ (label.arrowWidth, 9.0f);
    EXPECT_FLOAT_EQ (label.arrowHeight, 5.0f);
    EXPECT_EQ (chevronArea (empty), 0);
    label.setText ("Part 1", juce::dontSendNotification);
    EXPECT_GT (chevronArea (snapshot (label)), 5);

    struct Step
    {
        const char* what;
        juce::Point<float> at;
        bool exit;
        bool hovered;
    };
    // One label goes through all the rows, so each starts from the hover state the last one left.
    // The third row is a move, not an exit, at x 250 of a 200 px label: the label has to compare
    // the position with its bounds itself.
    const Step steps[] = {
        { "into the label", { 50, 15 }, false, true },
        { "within it", { 60, 12 }, false, true },
        { "outside its bounds", { 250, 15 }, false, false },
        { "back in", { 10, 10 }, false, true },
        { "exit", { 10, 10 }, true, false },
    };
    for (const auto& s : steps)
    {
        if (s.exit)
            label.mouseExit (mouseEvent (label, s.at, {}));
        else
            label.mouseMove (mouseEvent (label, s.at, {}));
        EXPECT_EQ (label.hovered, s.hovered) << s.what;
        EXPECT_EQ (label.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), s.hovered) << s.what;
    }

    label.showsDropDown = false;
    label.mouseMove (mouseEvent (label, { 50, 15 }, {}));
    EXPECT_FALSE (label.hovered) << "a readout without its drop-down look never lights";
}

// A move within an already hovered readout asks for no paint; leaving it does. A child that
// covers the label counts the paints the window makes of it.
TEST (PartReadoutLabel, MovingWithinAHoveredReadoutDoesNotRepaint)
{
    struct Probe : juce::Component
    {
        int paints = 0;
        Probe() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
    };
    juce::Component window;
    window.setSize (300, 100);
    PartReadoutLabel label;
    Probe probe;
    label.setText ("Part 1", juce::dontSendNotification);
    window.addAndMakeVisible (label);
    label.setBounds (10, 10, 200, 30);
    label.addAndMakeVisible (probe);
    probe.setBounds (label.getLocalBounds());
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto paintsAfter = [&] (juce::Point<float> at)
    {
        // Flushes what the setup or the last move left pending, so the count that restarts at zero
        // below belongs to this move.
        pump (50);
        peer->performAnyPendingRepaintsNow();
        probe.paints = 0;
        label.mouseMove (mouseEvent (label, at, {}));
        peer->performAnyPendingRepaintsNow();
        pump (50);
        return probe.paints;
    };
    // The three calls share one label and need this order: the first lights it, the second finds
    // it lit, the third leaves it at x 250, past its 200 px width.
    EXPECT_GT (paintsAfter ({ 50, 15 }), 0) << "lighting up repaints";
    EXPECT_EQ (paintsAfter ({ 60, 12 }), 0);
    EXPECT_GT (paintsAfter ({ 250, 12 }), 0) << "leaving the bounds repaints";
}

TEST (ImportConfirmationBanner, ButtonsAndLayout)
{
    ImportConfirmationBanner banner;
    EXPECT_FALSE (banner.isVisible());
    // The toggle state serves as a lasting highlight: it starts on, and since a click doesn't
    // toggle it, pressing the button can't switch it off.
    EXPECT_TRUE (banner.confirmButton.getToggleState());
    EXPECT_FALSE (banner.confirmButton.getClickingTogglesState());

    struct Layout
    {
        int width, height;
        int message, pitchDown, pitchUp, confirm, discard; // slice widths before the 4 px insets
    };
    const Layout layouts[] = {
        { 200, 44, 0, 0, 0, 82, 90 },
        { 600, 44, 572 - 370, 75, 75, 130, 90 },
        { 800, 50, 772 - 380, 75, 75, 130, 90 },
        { 20, 44, 0, 0, 0, 0, 0 },
        { 0, 0, 0, 0, 0, 0, 0 },
    };
    for (const auto& l : layouts)
    {
        banner.setSize (l.width, l.height);
        const auto inner = std::max (0, l.width - 28);
        // The buttons share a strip of at most 380 px and the message takes what is left. A width
        // of 600 leaves 572 inside the margins, 192 beside the strip and 182 for the message after
        // its 10 px gap; at 200 the strip takes all 172 and the message has no width.
        const auto strip = std::min (inner, 380);
        const auto messageArea = inner - strip;
        EXPECT_EQ (banner.message.getWidth(), std::max (0, messageArea - 10)) << l.width;
        EXPECT_EQ (banner.message.getX(), 14) << l.width;
        EXPECT_EQ (banner.message.getY(), 8) << l.width;
        EXPECT_EQ (banner.message.getHeight(), std::max (0, l.height - 16)) << l.width;

        // Right to left from the strip's end: Discard, Confirm, Pitch +1, Pitch -1.
        auto right = 14 + inner;
        // Slices are cut from the right, so a lack of room hits the leftmost buttons first: at 200
        // px Discard gets its full 90, Confirm the remaining 82 of its 130, and the pitch buttons
        // nothing.
        for (auto [button, width] : { std::pair { &banner.discardButton, l.discard }, { &banner.confirmButton, l.confirm },
                                      { &banner.pitchUpButton, l.pitchUp }, { &banner.pitchDownButton, l.pitchDown } })
        {
            EXPECT_EQ (button->getWidth(), std::max (0, width - 8)) << l.width << " " << button->getButtonText();
            if (width > 8)
            {
                EXPECT_EQ (button->getRight(), right - 4) << l.width << " " << button->getButtonText();
                EXPECT_EQ (button->getY(), 12) << l.width;
                EXPECT_EQ (button->getHeight(), std::max (0, l.height - 24)) << l.width;
            }
            // Steps by the whole slice, insets included: at 600 px the strip ends at 586,
            // Discard's button at 582 and Confirm's at 586 - 90 - 4 = 492.
            right -= width;
        }
        if (l.width >= 600)
        {
            EXPECT_LT (banner.message.getRight(), banner.pitchDownButton.getX());
            EXPECT_LT (banner.pitchDownButton.getRight(), banner.pitchUpButton.getX());
            EXPECT_LT (banner.pitchUpButton.getRight(), banner.confirmButton.getX());
            EXPECT_LT (banner.confirmButton.getRight(), banner.discardButton.getX());
        }
    }

    struct Press
    {
        juce::TextButton* button;
        const char* call;
        bool staysVisible;
    };
    juce::String calls;
    banner.onConfirm = [&] { calls << "confirm "; };
    banner.onDiscard = [&] { calls << "discard "; };
    banner.onPitchUp = [&] { calls << "up "; };
    banner.onPitchDown = [&] { calls << "down "; };
    const Press presses[] = {
        { &banner.pitchUpButton, "up ", true },
        { &banner.pitchDownButton, "down ", true },
        { &banner.confirmButton, "confirm ", false },
        { &banner.discardButton, "discard ", false },
    };
    for (const auto& p : presses)
    {
        calls.clear();
        banner.setVisible (true);
        // triggerClick posts the click as a message, so the callback hasn't run until the pump
        // delivers it.
        p.button->triggerClick();
        pump (20);
        EXPECT_EQ (calls, p.call);
        EXPECT_EQ (banner.isVisible(), p.staysVisible) << p.call;
        EXPECT_TRUE (banner.confirmButton.getToggleState()) << "confirm always shows highlighted";
    }

    // Without callbacks the buttons still do their own part.
    ImportConfirmationBanner bare;
    bare.setVisible (true);
    bare.pitchUpButton.triggerClick();
    pump (20);
    EXPECT_TRUE (bare.isVisible());
    bare.discardButton.triggerClick();
    pump (20);
    EXPECT_FALSE (bare.isVisible());
}

// The live mouse is the test's: a press that opened the pop-up and is still held is no new press,
// a later press inside the menu keeps it, one outside closes it. The framework closes a menu of a
// program that loses focus, so this runs alone (see the tests' CMake list): another test's window
// opening on the same display would take the focus.
TEST (ClickAwayComboBox, ANewPressOutsideTheMenuClosesIt)
{
    juce::Component parent;
    parent.setSize (300, 200);
    ClickAwayComboBox box;
    parent.addAndMakeVisible (box);
    box.setBounds (10, 10, 150, 24);
    for (int i = 1; i <= 5; ++i)
        box.addItem ("Item " + juce::String (i), i);
    parent.addToDesktop (0);
    parent.setVisible (true);
    // A menu of a program whose windows have no focus dismisses itself at once; on a display with
    // no window manager nothing gives it focus but the program.
    parent.toFront (true);
    pump (50);

    bool down = true;
    juce::Point<int> at = box.getScreenPosition() + juce::Point<int> (5, 5);
    box.setMouse ({ [&] { return down; }, [&] { return at; } });

    box.showPopup();
    pump (5);
    ASSERT_TRUE (box.isPopupActive());
    EXPECT_TRUE (box.buttonWasDown);
    // The safe pointer turns null when the menu is deleted, which the loop checks before it asks
    // the menu for its bounds.
    const juce::Component::SafePointer<juce::Component> menu (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (menu, nullptr);

    struct Step
    {
        const char* what;
        bool down;
        bool insideMenu;
        bool stillOpen;
    };
    // What counts is a change from up to down between two checks, so the rows form one sequence.
    // The first finds the button down as it was at opening and ignores it. The press inside is new
    // but keeps the menu, and the second release is needed for the last press to be new again.
    const Step steps[] = {
        { "the opening press still held outside", true, false, true },
        { "released", false, false, true },
        { "a press inside the menu", true, true, true },
        { "released", false, true, true },
        { "a press outside the menu", true, false, false },
    };
    for (const auto& s : steps)
    {
        ASSERT_NE (menu, nullptr) << "the menu went before: " << s.what;
        down = s.down;
        at = s.insideMenu ? menu->getScreenBounds().getCentre() : menu->getScreenBounds().getBottomRight() + juce::Point<int> (40, 40);
        box.checkForClickAway();
        pump (5);
        EXPECT_EQ (box.isPopupActive(), s.stillOpen) << s.what;
    }
}
