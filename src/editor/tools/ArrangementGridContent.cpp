/*
 * Holds the view of the grid as three numbers, scrollMeasures (measures hidden at the left),
 * measureWidth (pixels per measure) and rowScroll (pixels), and converts between them and the
 * screen. Buttons, keys, wheel and timer change these numbers, after which clampScroll has to run
 * to bring them back into range before the repaint. Playback is not started here but requested
 * through onPlayFromMeasure and onStopRequested. The timer then reads the processor's position,
 * moves the view along with it and refreshes the play button's text.
 */
#include "editor/tools/ArrangementGridContent.h"

#include "engine/GenerativeTemplate.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <cmath>

// The grid's construction, controls, geometry, scrolling, keys, wheel and timer. Painting is in
// ArrangementGridPainting.cpp, the mouse and the edits in ArrangementGridEditing.cpp.

namespace
{
// The lower limit is above zero, which the divisions by measureWidth depend on.
constexpr float minMeasureWidth = 6.0f, maxMeasureWidth = 400.0f;
} // namespace

ArrangementGridContent::ArrangementGridContent (VeskSamplerAudioProcessor& p, vesk::DialogSeam& seam)
    : nameColumnWidth (rememberedNameColumnWidth()), processor (p), dialogSeam (seam)
{
    for (auto* control : std::initializer_list<juce::Component*> { &playButton, &zoomOutButton, &zoomInButton, &scrollModeBox })
    {
        // The controls never take the keyboard, so Space and Return reach keyPressed instead of
        // working a button or the box that was clicked last.
        control->setWantsKeyboardFocus (false);
        control->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*control);
    }

    playButton.setTooltip ("Start or stop the music (Space)");
    playButton.onClick = [this] { togglePlay(); };
    zoomOutButton.setTooltip ("Show more measures");
    zoomOutButton.onClick = [this] { setMeasureWidth (measureWidth / 1.3f); };
    zoomInButton.setTooltip ("Show fewer measures, wider");
    zoomInButton.onClick = [this] { setMeasureWidth (measureWidth * 1.3f); };

    scrollModeBox.addItem ("Scroll: Off", 1);
    scrollModeBox.addItem ("Scroll: Page", 2);
    scrollModeBox.addItem ("Scroll: Follow", 3);
    scrollModeBox.setSelectedId (3, juce::dontSendNotification);
    scrollModeBox.setTooltip ("Off: the view stays put. Page: when the cursor runs off the edge, the view jumps so it is in "
                              "the middle. Follow: the cursor stays in the middle while the parts scroll under it.");
    scrollModeBox.onChange = [this]
    {
        // Item ids 1 to 3 stand for modes 0 to 2. With nothing selected the id is 0, and the limit
        // turns the resulting -1 into 0.
        scrollMode = (ScrollMode) juce::jlimit (0, 2, scrollModeBox.getSelectedId() - 1);
        if (scrollMode != ScrollMode::off)
            centreOnCursor();
    };

    setWantsKeyboardFocus (true);
    // This calls resized at once, so the controls have to be in place before it.
    setSize (980, juce::jlimit (300, 680, processor.getPartCount() * rowHeight + 172));
    juce::Desktop::getInstance().addFocusChangeListener (this);
    startTimer (33);
}

ArrangementGridContent::~ArrangementGridContent()
{
    // The desktop keeps a plain pointer to this listener, so it must be removed before the grid
    // goes. A drag still open is ended while all members are alive.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    endDrag();
}

int& ArrangementGridContent::rememberedNameColumnWidth()
{
    // One width for all grids in the process. Callers get a reference, so writing to it sets the
    // width with which the next grid opens.
    static int width = 196;
    return width;
}

const juce::StringArray& ArrangementGridContent::arrangementParameterIds()
{
    static const juce::StringArray ids { "generativeArrangeEnter", "generativeArrangeLength", "generativeArrangeRest" };
    return ids;
}

//==================================================================================================
float ArrangementGridContent::measureX (double position) const
{
    // A position counts measures from zero, so measure n covers n - 1 to n. With a name column of
    // 196, 20 pixels per measure and a scroll of 4, position 10 lies at 6 * 20 + 196 = 316.
    return (float) ((position - (double) scrollMeasures) * (double) measureWidth + nameColumnWidth);
}

int ArrangementGridContent::measureAtX (float x) const
{
    // The inverse of measureX, plus one because measures are numbered from 1: in the same example
    // x = 316 gives 120 / 20 + 4 + 1 = 11, the measure that starts at position 10. An x inside the
    // name column gives a measure left of the view, possibly zero or negative.
    const auto m = std::floor ((double) (x - (float) nameColumnWidth) / measureWidth + scrollMeasures + 1.0);
    // Limited while still a double, since converting a value outside the range of int is
    // undefined. Half the range leaves callers room for adding and subtracting.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min() / 2, (double) std::numeric_limits<int>::max() / 2, m);
}

int ArrangementGridContent::rowAtY (int y) const
{
    // Needed before the division, which rounds towards zero and would count a point just above the
    // rows as row 0.
    if (y < headerHeight)
        return -1;
    const auto row = (y - headerHeight + rowScroll) / rowHeight;
    return juce::isPositiveAndBelow (row, processor.getPartCount()) ? row : -1;
}

int ArrangementGridContent::rowsBottom() const
{
    // A grid lower than 165 pixels has no room for rows; the bottom then equals the header's, so
    // the rows area is empty rather than negative.
    return getHeight() >= 165 ? getHeight() - 116 : headerHeight;
}

int ArrangementGridContent::rowViewportHeight() const
{
    return std::max (0, getHeight() - 164);
}

int ArrangementGridContent::gridWidth() const
{
    return std::max (0, getWidth() - nameColumnWidth);
}

int ArrangementGridContent::firstVisibleMeasure() const
{
    // A measure cut by the left edge counts as visible: a scroll of 4.5 gives 5.
    return (int) std::floor (scrollMeasures) + 1;
}

int ArrangementGridContent::lastVisibleMeasure() const
{
    // Rounded up generously, so it may pass the right edge but does not stop short of it. With 784
    // pixels, 20 per measure and a scroll of 4.5 it gives 40 + 5 + 2 = 47, while the edge lies in
    // measure 44.
    return (int) std::ceil ((double) gridWidth() / measureWidth) + (int) std::ceil (scrollMeasures) + 2;
}

int ArrangementGridContent::rowTop (int row) const
{
    return headerHeight + rowHeight * row - rowScroll;
}

bool ArrangementGridContent::playing() const
{
    return processor.isPlaying();
}

double ArrangementGridContent::playMeasure() const
{
    if (! playing())
        return 0.0;
    const auto m = processor.getCurrentMeasure();
    // Zero doubles as "not playing", so callers test for a value above zero. A position that is
    // not finite is reported the same way.
    return std::isfinite (m) && m > 0.0 ? m : 0.0;
}

//==================================================================================================
void ArrangementGridContent::clampScroll()
{
    const auto visible = (double) gridWidth() / measureWidth;
    // The song has no fixed end here: at least 260 measures can be reached, and more once the
    // cursor or the music goes further. With 40 measures in view and the cursor at 300 the extent
    // is 328 and the furthest scroll 288, enough to centre the cursor.
    const auto extent = std::max (260.0, std::max ((double) cursorMeasure, playMeasure()) + visible * 0.5 + 8.0);
    // The inner maximum matters when more measures fit than the extent holds; the upper limit
    // would otherwise fall below the lower one.
    scrollMeasures = (float) juce::jlimit (0.0, std::max (0.0, extent - visible), (double) scrollMeasures);

    const auto rowsHeight = processor.getPartCount() * rowHeight;
    rowScroll = rowScroll < 0 ? 0 : std::min (rowScroll, std::max (0, rowsHeight - std::max (0, getHeight() - 164)));
}

void ArrangementGridContent::setMeasureWidth (float width)
{
    const auto w = (float) gridWidth();
    // Read before the width changes, so the measure in the middle stays there. With 800 pixels, 20
    // per measure and a scroll of 10 the centre is 30; at 40 per measure the scroll becomes 30 -
    // 10 = 20.
    const auto centre = w / (2.0f * measureWidth) + scrollMeasures;
    measureWidth = juce::jlimit (minMeasureWidth, maxMeasureWidth, std::isfinite (width) ? width : measureWidth);
    scrollMeasures = centre - w / (2.0f * measureWidth);
    clampScroll();
    repaint();
}

void ArrangementGridContent::setScrollMeasures (float position)
{
    // NaN passes through the comparisons in clampScroll unchanged, so it has to be caught here.
    scrollMeasures = std::isfinite (position) ? position : 0.0f;
    clampScroll();
    repaint();
}

void ArrangementGridContent::centreOnCursor()
{
    const auto play = playMeasure();
    // The playing position wins over the cursor, which does not move during playback.
    const auto p = play > 0.0 ? play : (double) cursorMeasure;
    clampScroll();
    // Less one to turn a measure number into a position. Near the start this is negative and the
    // clamp below makes it 0, so the first measures are not centred.
    scrollMeasures = (float) ((p - 1.0) - (double) gridWidth() * 0.5 / measureWidth);
    clampScroll();
    repaint();
}

void ArrangementGridContent::setScrollModeQuietly (ScrollMode mode)
{
    scrollMode = mode;
    // A notification would run onChange, which recentres the view for the page and follow modes.
    scrollModeBox.setSelectedId ((int) mode + 1, juce::dontSendNotification);
}

//==================================================================================================
juce::String ArrangementGridContent::rowTitle (const juce::String& name, int kind)
{
    // A name that is not automatic is shown as it is; the kind matters only for automatic ones.
    if (! isAutomaticPartName (name))
        return name;
    switch (kind)
    {
        case PartKind::Midi: return "MIDI";
        case PartKind::Drum: return "Drums";
        default:             return "Generative";
    }
}

juce::String ArrangementGridContent::arrangementDescription (const PartArrangement& a)
{
    const juce::String enter (a.enterMeasure);
    // A length of 0 means the part never stops, and entering at 1 or below means from the start.
    if (a.enterMeasure <= 1 && a.lengthMeasures == 0)
        return "plays the whole song";
    if (a.lengthMeasures == 0)
        return "comes in at measure " + enter + " and stays";
    // The last measure is included, hence the minus one: entering at 5 for 8 measures reads 5-12.
    // The sum is made in 64 bits because two large ints could overflow.
    if (a.restMeasures == 0)
        return "plays measures " + enter + "-" + juce::String ((juce::int64) a.enterMeasure + a.lengthMeasures - 1)
               + " once, then stops";
    return "plays " + juce::String (a.lengthMeasures) + " measure" + (a.lengthMeasures == 1 ? "" : "s") + " from measure "
           + enter + ", rests " + juce::String (a.restMeasures) + ", and repeats";
}

//==================================================================================================
void ArrangementGridContent::resized()
{
    // A new size changes how many measures and rows fit, so an earlier scroll may now be out of
    // range.
    clampScroll();
    const auto w = getWidth(), y = getHeight() - 78;
    scrollModeBox.setBounds (w - 142, y, 132, 24);
    zoomInButton.setBounds (w - 184, y, 32, 24);
    zoomOutButton.setBounds (w - 220, y, 32, 24);
    playButton.setBounds (w - 394, y, 162, 24);
}

// The grab as the window shows finds its window not yet focused when the system is slow to map
// it; the system then gives the focus to the window itself, which keeps it. The keys are the
// grid's.
void ArrangementGridContent::globalFocusChanged (juce::Component* focusedComponent)
{
    // Only focus landing on the window itself is taken over; a control inside it or another window
    // keeps its focus.
    if (focusedComponent != nullptr && focusedComponent != this && focusedComponent == getTopLevelComponent() && isShowing())
        grabKeyboardFocus();
}

void ArrangementGridContent::parentHierarchyChanged()
{
    if (! isShowing())
        return;
    if (auto* peer = getPeer(); peer != nullptr && peer->isMinimised())
        return;
    // The grab waits for a later message, and the grid may be deleted before that comes; the safe
    // pointer is then null.
    juce::Component::SafePointer<ArrangementGridContent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->grabKeyboardFocus();
    });
}

//==================================================================================================
void ArrangementGridContent::setCursorMeasure (int measure)
{
    // During playback the request goes to the callback and cursorMeasure keeps its value, so
    // stopping brings back the earlier start point.
    if (playing())
    {
        if (onPlayFromMeasure)
            onPlayFromMeasure (measure);
    }
    else
    {
        cursorMeasure = measure;
        clampScroll();
    }
    repaint();
}

void ArrangementGridContent::togglePlay()
{
    if (playing())
    {
        if (onStopRequested)
            onStopRequested();
    }
    else if (onPlayFromMeasure)
    {
        onPlayFromMeasure (cursorMeasure);
    }
}

bool ArrangementGridContent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isCommandDown() && ! mods.isAltDown();

    if (key.getKeyCode() == juce::KeyPress::returnKey && plain)
    {
        // Return is left unhandled during a drag, whereas undo below is swallowed.
        if (dragging)
            return false;
        if (playing())
        {
            // While playing, Return restarts the music at measure 1 and leaves the cursor; when
            // stopped it moves the cursor to 1. The view goes to the start in both cases.
            if (onPlayFromMeasure)
                onPlayFromMeasure (1);
            repaint();
        }
        else
        {
            cursorMeasure = 1;
        }
        scrollMeasures = 0.0f;
        clampScroll();
        repaint();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::spaceKey && plain)
    {
        togglePlay();
        return true;
    }

    const auto z = key.getKeyCode() == 'Z' || key.getKeyCode() == 'z';
    if (z && (mods.isCtrlDown() || mods.isCommandDown()) && ! mods.isAltDown())
    {
        // Undo and redo would change the template under an open drag, so the key is consumed
        // without effect.
        if (dragging)
            return true;
        auto& history = processor.getUndoHistory();
        if (mods.isShiftDown())
            history.redo();
        else
            history.undo();
        repaint();
        return true;
    }
    return false;
}

void ArrangementGridContent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto s = wheel.isReversed ? -1.0f : 1.0f;
    const auto mouseX = (float) e.x - (float) nameColumnWidth;

    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        // The position under the mouse, taken before zooming so that it stays under the mouse. At
        // 200 pixels, 20 per measure and a scroll of 10 it is 20; zoomed to 40 per measure, the
        // scroll becomes 20 - 5 = 15.
        const auto anchor = mouseX / measureWidth + scrollMeasures;
        const auto zoomed = measureWidth * std::pow (1.5f, s * wheel.deltaY);
        measureWidth = juce::jlimit (minMeasureWidth, maxMeasureWidth, std::isfinite (zoomed) ? zoomed : measureWidth);
        // In page or follow mode the next timer tick could move the view away again while music
        // plays.
        setScrollModeQuietly (ScrollMode::off);
        scrollMeasures = anchor - mouseX / measureWidth;
    }
    else if (wheel.deltaX != 0.0f || e.mods.isShiftDown()
             || processor.getPartCount() * rowHeight <= std::max (0, getHeight() - 164))
    {
        // A plain vertical wheel also lands here when all rows fit, as there is nothing to scroll
        // vertically.
        const auto d = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
        scrollMeasures -= d * 12.0f * s;
        setScrollModeQuietly (ScrollMode::off);
    }
    else
    {
        // A step of 0.25 moves the rows by 40 pixels; clampScroll stops them at either end.
        rowScroll += (int) (wheel.deltaY * -160.0f);
    }
    if (! std::isfinite (scrollMeasures))
        scrollMeasures = 0.0f;
    clampScroll();
    repaint();
}

//==================================================================================================
void ArrangementGridContent::updatePlayButton()
{
    juce::String text;
    if (playing())
        text = "Stop  (Space)";
    else if (cursorMeasure < 2)
        text = "Play  (Space)";
    else
        text = "Play from " + juce::String (cursorMeasure) + "  (Space)";
    // This runs on every timer tick, so the text is set only when it differs.
    if (playButton.getButtonText() != text)
        playButton.setButtonText (text);
}

void ArrangementGridContent::timerCallback()
{
    // Comes first, so a drag whose part is gone no longer holds back the scrolling below.
    if (dragging && dragLostItsPart())
        endDrag();

    updatePlayButton();

    const auto current = playMeasure();
    // The view stands still during a drag; otherwise the measure under a resting mouse would
    // change.
    if (current > 0.0 && scrollMode != ScrollMode::off && ! dragging)
    {
        const auto d = (float) (current - 1.0);
        const auto visible = (float) gridWidth() / measureWidth;
        const auto half = visible * 0.5f;
        // With 40 measures in view and a scroll of 10, follow recentres as soon as the position
        // passes 30, page only beyond 50. Both also react when the position is left of the view,
        // as after a restart.
        if (d < scrollMeasures || d > scrollMeasures + visible || (scrollMode == ScrollMode::follow && d - scrollMeasures > half))
            scrollMeasures = d - half;
        clampScroll();
    }
    repaint();
}
