/*
 * Shows each part's note range as a bar aligned with the keyboard's keys, one row per part, and
 * lets the selected part's range or octave be dragged. Pressing a row selects its part first; the
 * drag then writes to host parameters, which stand for the selected part alone. Every drag is
 * bracketed by one undo transaction and by change gestures, which beginDrag opens and endGestures
 * closes. A timer compares a snapshot of the drawn values with the last one and repaints on a
 * difference, so changes made elsewhere show up too. Rows beyond the height are reached through
 * scrollY, which is clamped after each change.
 */
#include "ui/widgets/PartRangeStrip.h"

#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String selectedPartId ("generativeSelectedPart");
const juce::String rangeLowId ("generativePitchRangeLow");
const juce::String rangeHighId ("generativePitchRangeHigh");
const juce::String partGainId ("generativePartGain");
const juce::String octaveShiftId ("generativeMidiOctaveShift");

// Names the undo step of a drag. The empty default isn't reached from beginDrag, which returns
// early for none.
const char* transactionName (int mode)
{
    switch (mode)
    {
        case PartRangeStrip::lowEnd:      return "Range Low";
        case PartRangeStrip::highEnd:     return "Range High";
        case PartRangeStrip::moveRange:   return "Move Range";
        case PartRangeStrip::shiftOctave: return "Shift Octave";
        default:                          return "";
    }
}
} // namespace

PartRangeStrip::PartRangeStrip (Model& m, VeskKeyboardComponent& k) : model (m), keyboard (k)
{
    // Polls about 15 times a second.
    startTimer (66);
}

PartRangeStrip::~PartRangeStrip()
{
    stopTimer();
    // A drag cut short by the window closing still ends its gestures and its undo step.
    endGestures();
    onPartSelected = onRightClick = onOctaveShifted = onRangeChanged = nullptr;
}

// A strip hidden in the middle of a drag can't count on a mouseUp, so the open gestures, the undo
// step and the drag state are closed here.
void PartRangeStrip::visibilityChanged()
{
    if (isVisible())
        return;
    endGestures();
    dragMode = none;
    draggingScrollbar = false;
}

int PartRangeStrip::parameterInt (const juce::String& id, int fallback)
{
    // The host holds the value as 0 to 1; it is converted to the parameter's own range and rounded
    // to a whole number.
    if (auto* p = model.parameter (id))
        return juce::roundToInt (p->convertFrom0to1 (p->getValue()));
    return fallback;
}

// The parameter counts parts from 1, the rows from 0: a value of 3 means row 2. A value beyond the
// parts is clamped, and 0 also comes back when there are no parts, so callers check the count
// themselves.
int PartRangeStrip::selectedIndex()
{
    const auto count = model.partCount();
    if (count <= 0)
        return 0;
    return juce::jlimit (0, count - 1, parameterInt (selectedPartId, 1) - 1);
}

void PartRangeStrip::clampScroll()
{
    // With 10 parts, a pitch of 30 and a height of 200, scrollY may run from 0 to 100. If all rows
    // fit, the limit is 0.
    scrollY = juce::jlimit (0, std::max (0, model.partCount() * rowPitch - getHeight()), scrollY);
}

void PartRangeStrip::resized()
{
    clampScroll();
}

int PartRangeStrip::rowAt (int y)
{
    const auto count = model.partCount();
    if (count <= 0)
        return -1;
    const auto row = (int) std::floor ((double) (scrollY + y) / rowPitch);
    // Points below the last row count as that row; -1 means only that there are no parts.
    return juce::jlimit (0, count - 1, row);
}

// Finds the first key whose right edge lies beyond x, so where key rectangles overlap the lower
// note wins. x is clamped to the strip first, which keeps a drag that leaves it at the outermost
// visible key.
int PartRangeStrip::noteAtX (int x) const
{
    const auto cx = (float) juce::jlimit (0, std::max (0, getWidth() - 1), x);
    const auto last = keyboard.getRangeEnd();
    for (int k = std::max (keyboard.getRangeStart(), keyboard.getLowestVisibleKey()); k <= last; ++k)
        if (keyboard.getRectangleForKey (k).getRight() > cx)
            return k;
    return last;
}

// The handles are tested before the body, so they also take the points just inside the range. On a
// range so narrow that both handles reach x, the low one wins.
int PartRangeStrip::hitRange (int x, int low, int high) const
{
    const auto xl = keyboard.getKeyStartPosition (low);
    // The start of the next key is the right edge of the high key, so the top note belongs to the
    // bar.
    const auto xh = keyboard.getKeyStartPosition (high + 1);
    const auto fx = (float) x;
    if (std::abs (fx - xl) <= (float) handleReach)
        return lowEnd;
    if (std::abs (fx - xh) <= (float) handleReach)
        return highEnd;
    if (xl < fx && fx < xh)
        return moveRange;
    return none;
}

PartRangeStrip::ScrollbarGeometry PartRangeStrip::scrollbarGeometry()
{
    ScrollbarGeometry s;
    const auto content = (float) (model.partCount() * rowPitch);
    const auto height = (float) getHeight();
    // When everything fits, exists keeps its default and callers leave the bar out.
    if (! (height > 0.0f && height < content))
        return s;
    s.exists = true;
    s.maxScroll = content - height;
    // With a height of 200 and 400 of content the thumb is 100 high, if minThumb allows, and
    // maxScroll is 200. A scrollY of 100 then puts its top at 50, halfway along its free travel of
    // 100.
    s.thumbHeight = std::max (height * height / content, (float) minThumb);
    s.thumbTop = (float) scrollY / s.maxScroll * (height - s.thumbHeight);
    const auto x = (float) (getWidth() - trackInsetFromRight);
    s.track = { x, 0.0f, (float) trackWidth, height };
    s.thumb = { x, s.thumbTop, (float) trackWidth, s.thumbHeight };
    return s;
}

// Scrolls by the least amount that shows the whole row, and not at all if it is already in view.
void PartRangeStrip::ensureRowVisible (int row)
{
    const auto top = row * rowPitch;
    if (top < scrollY)
        scrollY = top;
    else if (scrollY + getHeight() < top + rowPitch)
        scrollY = top + rowPitch - getHeight();
    clampScroll();
}

void PartRangeStrip::timerCallback()
{
    refresh();
}

bool PartRangeStrip::refresh()
{
    clampScroll();
    const auto selected = selectedIndex();
    // Only a change of selection scrolls to the row; doing it on every tick would undo the user's
    // own scrolling.
    if (selected != lastSelectedIndex)
    {
        lastSelectedIndex = selected;
        ensureRowVisible (selected);
    }
    // The two vectors swap roles after a change and keep their capacity, so a tick normally
    // allocates nothing.
    readLook (nextLook);
    if (nextLook == drawnLook)
        return false;
    std::swap (nextLook, drawnLook);
    repaint();
    return true;
}

// Flattens values that the drawing depends on into one list of numbers, so that a plain vector
// comparison finds a difference. A value newly used in paint must be added here if the timer is to
// notice its changes.
void PartRangeStrip::readLook (std::vector<double>& look)
{
    look.clear();
    const auto count = model.partCount();
    // The positions of keys 0 and 128 change when the keyboard is scrolled or its keys are
    // resized, which moves every bar.
    look.insert (look.end(), { (double) count, (double) selectedIndex(), (double) scrollY, (double) getWidth(),
                               (double) getHeight(), draggingScrollbar ? 1.0 : 0.0, scrollbarHovered ? 1.0 : 0.0,
                               (double) keyboard.getKeyStartPosition (0), (double) keyboard.getKeyStartPosition (128) });
    for (int i = 0; i < count; ++i)
    {
        // Starting from zero gives ranges that aren't filled in the same numbers on every tick, so
        // they can't cause false differences.
        int midiLow = 0, midiHigh = 0, storedLow = 0, storedHigh = 0, keyLow = 0, keyHigh = 0;
        const auto midi = model.isMidiPart (i);
        if (midi)
            model.midiNoteRange (i, midiLow, midiHigh);
        model.storedRange (i, storedLow, storedHigh);
        // This call takes the part number counted from 1, unlike the calls around it.
        const auto keyRange = model.instrumentKeyRange (i + 1, keyLow, keyHigh);
        look.insert (look.end(), { midi ? 1.0 : 0.0, (double) midiLow, (double) midiHigh, (double) storedLow,
                                   (double) storedHigh, (double) model.storedGainDb (i), (double) model.colour (i).getARGB(),
                                   model.isMuted (i) ? 1.0 : 0.0, model.isSoloed (i) ? 1.0 : 0.0,
                                   model.isDrumPart (i) ? 1.0 : 0.0, keyRange ? 1.0 : 0.0, (double) keyLow, (double) keyHigh });
    }
    // The selected row draws the host's parameters rather than what its part stores.
    look.insert (look.end(), { (double) parameterInt (rangeLowId, 0), (double) parameterInt (rangeHighId, 127) });
    if (auto* p = model.parameter (partGainId))
        look.push_back ((double) p->convertFrom0to1 (p->getValue()));
}

void PartRangeStrip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Negated because JUCE reports an upward turn as a positive deltaY, while scrolling up lowers
    // scrollY.
    scrollY += (int) (wheel.deltaY * -wheelStep);
    clampScroll();
    repaint();
}

void PartRangeStrip::mouseMove (const juce::MouseEvent& e)
{
    const auto bar = scrollbarGeometry();
    const auto inZone = bar.exists && e.x >= getWidth() - scrollZoneWidth;
    if (inZone != scrollbarHovered)
    {
        scrollbarHovered = inZone;
        repaint();
    }

    auto shape = juce::MouseCursor::NormalCursor;
    const auto row = rowAt (e.y);
    if (inZone)
        shape = juce::MouseCursor::UpDownResizeCursor;
    else if (row >= 0 && row == selectedIndex())
    {
        if (model.isMidiPart (row))
            shape = juce::MouseCursor::DraggingHandCursor;
        else if (! model.isDrumPart (row))
            switch (hitRange (e.x, parameterInt (rangeLowId, 0), parameterInt (rangeHighId, 127)))
            {
                case lowEnd:
                case highEnd:   shape = juce::MouseCursor::LeftRightResizeCursor; break;
                case moveRange: shape = juce::MouseCursor::DraggingHandCursor; break;
                default:        break;
            }
    }
    setMouseCursor (shape);
}

void PartRangeStrip::mouseExit (const juce::MouseEvent&)
{
    if (scrollbarHovered)
    {
        scrollbarHovered = false;
        repaint();
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

// The order matters: the scrollbar zone comes first because it overlies the rows, then the row is
// selected, and only then does the right button or a drag act on it.
void PartRangeStrip::mouseDown (const juce::MouseEvent& e)
{
    // The early returns below must not leave the mode of a former drag behind.
    dragMode = none;

    auto bar = scrollbarGeometry();
    if (bar.exists && e.x >= getWidth() - scrollZoneWidth)
    {
        const auto y = (float) e.y;
        const auto height = (float) getHeight();
        // A press beside the thumb centres it on the mouse. With a height of 200, a thumb of 100
        // and maxScroll 200, y = 120 gives p = (120 - 50) / 100 = 0.7 and scrollY = 140.
        if (y < bar.thumbTop || y > bar.thumbTop + bar.thumbHeight)
        {
            const auto p = height <= bar.thumbHeight ? 0.0f
                                                     : juce::jlimit (0.0f, 1.0f, (y - bar.thumbHeight / 2.0f) / (height - bar.thumbHeight));
            scrollY = juce::roundToInt (p * bar.maxScroll);
            clampScroll();
            // The thumb has moved, so its top must be read again before the grab offset is taken.
            // In the example above it is now 70 and the offset 50.
            bar = scrollbarGeometry();
        }
        draggingScrollbar = true;
        scrollGrabOffset = y - bar.thumbTop;
        repaint();
        return;
    }

    const auto row = rowAt (e.y);
    if (row < 0)
        return;
    if (row != selectedIndex())
    {
        model.selectPart (row);
        if (onPartSelected)
            onPartSelected();
    }
    // Comes after the selection, so the callback finds the clicked row's part selected.
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        return;
    }

    // The selection is read again, since selectPart may just have changed it.
    if (model.isMidiPart (selectedIndex()))
    {
        dragMode = shiftOctave;
        dragStartNote = noteAtX (e.x);
        dragStartOctave = parameterInt (octaveShiftId, 0);
    }
    else if (! model.isDrumPart (selectedIndex()))
    {
        const auto low = parameterInt (rangeLowId, 0);
        const auto high = parameterInt (rangeHighId, 127);
        dragMode = hitRange (e.x, low, high);
        if (dragMode == moveRange)
        {
            // The drag measures from these starting values instead of adding small steps, so
            // returning the mouse to its start restores the original range.
            dragStartNote = noteAtX (e.x);
            dragStartLow = low;
            dragStartHigh = high;
        }
    }
    beginDrag();
}

void PartRangeStrip::beginDrag()
{
    // Closes whatever an earlier drag left open, so that gestures and transactions never nest.
    endGestures();
    if (dragMode == none)
        return;

    // The transaction opens before the gestures and ends after them, so the whole drag falls
    // within one undo step.
    model.beginUndoTransaction (transactionName (dragMode));
    transactionOpen = true;
    // A range drag opens gestures on both ends, even when only one end will move.
    const auto ids = dragMode == shiftOctave ? juce::StringArray { octaveShiftId } : juce::StringArray { rangeLowId, rangeHighId };
    for (const auto& id : ids)
        if (auto* p = model.parameter (id))
        {
            p->beginChangeGesture();
            // Remembered so that endGestures ends exactly the gestures that were begun.
            gestureParameters.push_back (p);
        }
}

void PartRangeStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingScrollbar)
    {
        const auto bar = scrollbarGeometry();
        const auto height = (float) getHeight();
        if (bar.exists && height > bar.thumbHeight)
        {
            // Subtracting the grab offset keeps the thumb under the same point of the mouse rather
            // than jumping its top to it.
            const auto p = juce::jlimit (0.0f, 1.0f, ((float) e.y - scrollGrabOffset) / (height - bar.thumbHeight));
            scrollY = juce::roundToInt (p * bar.maxScroll);
            clampScroll();
            repaint();
        }
        return;
    }
    if (dragMode == none)
        return;

    const auto n = noteAtX (e.x);
    if (dragMode == shiftOctave)
    {
        // Rounds the distance to whole octaves: from note 60 to 74 is 14 / 12 = 1.17, so one
        // octave up; five notes give 0.42 and no shift. The result stays within -4 to 4.
        const auto octave = juce::jlimit (-4, 4, dragStartOctave + (int) std::nearbyint ((n - dragStartNote) / 12.0));
        setParameterValue (octaveShiftId, octave);
        repaint();
        if (onOctaveShifted)
            onOctaveShifted();
        return;
    }
    // Moving keeps the width, while dragging one end keeps it at least a note away from the other:
    // with the high end at 60, a low end dragged to 70 stops at 59.
    if (dragMode == moveRange)
    {
        const auto span = dragStartHigh - dragStartLow;
        // Limiting the low end by the span keeps the top within 127. A range of 48 to 72 dragged
        // up 60 notes would start at 108 but stops at 103, ending at 127.
        const auto low = juce::jlimit (0, std::max (0, 127 - span), dragStartLow + n - dragStartNote);
        setParameterValue (rangeLowId, low);
        setParameterValue (rangeHighId, low + span);
    }
    else if (dragMode == lowEnd)
        setParameterValue (rangeLowId, std::min (n, parameterInt (rangeHighId, 127) - 1));
    else if (dragMode == highEnd)
        setParameterValue (rangeHighId, std::max (n, parameterInt (rangeLowId, 0) + 1));
    repaint();
    if (onRangeChanged)
        onRangeChanged();
}

void PartRangeStrip::mouseUp (const juce::MouseEvent&)
{
    // A scrollbar drag never went through beginDrag, so there are no gestures to end.
    if (draggingScrollbar)
    {
        draggingScrollbar = false;
        repaint();
        return;
    }
    endGestures();
    dragMode = none;
}

// Harmless to call twice: the list is emptied and the flag cleared, so a second call does nothing.
// Hiding the strip, starting a new drag and the destructor rely on that.
void PartRangeStrip::endGestures()
{
    for (auto* p : gestureParameters)
        p->endChangeGesture();
    gestureParameters.clear();
    if (transactionOpen)
    {
        model.endUndoTransaction();
        transactionOpen = false;
    }
}

// Snaps to a value the parameter allows, converts it to 0 to 1 and notifies the host.
void PartRangeStrip::setParameterValue (const juce::String& id, int value)
{
    if (auto* p = model.parameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (p->getNormalisableRange().snapToLegalValue ((float) value)));
}

void PartRangeStrip::paint (juce::Graphics& g)
{
    const auto count = model.partCount();
    if (count <= 0)
        return;

    // The selection and the solo state are the same for every row of one paint.
    const auto selected = selectedIndex();
    auto anySoloed = false;
    for (int i = 0; i < count; ++i)
        anySoloed = anySoloed || model.isSoloed (i);

    for (int i = 0; i < count; ++i)
        paintRow (g, i, selected, anySoloed);

    // Painted after the rows so that it lies on top of them.
    const auto bar = scrollbarGeometry();
    if (! bar.exists)
        return;
    const auto corner = (float) trackWidth / 2.0f;
    g.setColour (Palette::white.withAlpha (draggingScrollbar || scrollbarHovered ? 0.22f : 0.15f));
    g.fillRoundedRectangle (bar.track, corner);
    g.setColour (Palette::white.withAlpha (draggingScrollbar ? 0.85f : scrollbarHovered ? 0.7f : 0.5f));
    g.fillRoundedRectangle (bar.thumb, corner);
}

void PartRangeStrip::paintRow (juce::Graphics& g, int i, int selected, bool anySoloed)
{
    const auto rowY = i * rowPitch - scrollY;
    // Rows scrolled wholly out of view are skipped before the model is asked about them.
    if (rowY + barHeight <= 0 || rowY >= getHeight())
        return;

    const auto isSelected = i == selected;
    const auto midi = model.isMidiPart (i);
    const auto drum = ! midi && model.isDrumPart (i);
    int low = 0, high = 0;
    if (midi)
    {
        model.midiNoteRange (i, low, high);
        // A MIDI part whose range reads 0 to 0 has no bar.
        if (low == 0 && high == 0)
            return;
    }
    else if (drum)
    {
        if (! model.drumKeyRange (i, low, high))
            return;
    }
    else if (isSelected)
    {
        // These are the same values that mouseDown tests for the handles, so the drawn edges and
        // the places to grab them agree.
        low = parameterInt (rangeLowId, 0);
        high = parameterInt (rangeHighId, 127);
    }
    else
        model.storedRange (i, low, high);

    const auto local = getLocalBounds().toFloat();
    const auto left = keyboard.getKeyStartPosition (low);
    const auto barRight = keyboard.getKeyStartPosition (high + 1);
    // Only the fill is clipped to the strip; left and barRight keep their true positions for the
    // edge marks at the end.
    const auto barArea = juce::Rectangle<float>::leftTopRightBottom (left, (float) rowY, barRight, (float) (rowY + barHeight))
                             .getIntersection (local);
    if (barArea.isEmpty())
        return;

    auto gain = model.storedGainDb (i);
    if (auto* p = model.parameter (partGainId); p != nullptr && isSelected)
        gain = p->convertFrom0to1 (p->getValue());
    const auto soloed = model.isSoloed (i);
    // Solo outranks mute: a part that is both keeps its colour, while parts without solo turn grey
    // as soon as any part is soloed.
    auto grey = ! soloed && (model.isMuted (i) || anySoloed);
    // A gain of -100 dB or less greys the part even if it is soloed.
    if (gain <= -100.0f)
        grey = true;
    auto colour = grey ? Palette::dimText : model.colour (i);
    if (! isSelected || grey)
        colour = colour.withAlpha ((juce::uint8) 102);
    g.setColour (colour);
    g.fillRect (barArea);

    int kLow = 0, kHigh = 0;
    // Darkens the notes of the range that the instrument has no keys for. With a range of 36 to 96
    // and keys 48 to 84, the spans 36 to 47 and 85 to 96 are covered.
    if (! midi && model.instrumentKeyRange (i + 1, kLow, kHigh))
    {
        g.setColour (Palette::black.withAlpha ((juce::uint8) 140));
        const auto span = [&] (int first, int last)
        {
            if (first > last)
                return;
            const auto x0 = keyboard.getKeyStartPosition (first);
            const auto x1 = keyboard.getKeyStartPosition (last + 1);
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, barArea.getY(), x1, barArea.getBottom()).getIntersection (barArea));
        };
        if (low < kLow)
            span (low, std::min (kLow - 1, high));
        if (kHigh < high)
            span (std::max (kHigh + 1, low), high);
        // Range and keys don't overlap at all, so the whole bar has been darkened; an outline in
        // the part's colour keeps it recognisable.
        if (high < kLow || low > kHigh)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 242));
            g.drawRect (barArea.reduced (0.5f), 1.5f);
        }
    }

    const auto patternColour = (isSelected ? Palette::black : Palette::white).withAlpha ((juce::uint8) 71);
    if (midi || drum)
    {
        juce::Graphics::ScopedSaveState clip (g);
        // Both patterns run past the bar's edges and rely on this clip to end there.
        g.reduceClipRegion (barArea.getSmallestIntegerContainer());
        g.setColour (patternColour);
        if (midi)
        {
            // Each 9 px cell gets one diagonal, and neighbouring cells lean opposite ways, which
            // joins the lines into diamonds. The grid starts one cell early on both axes so that
            // the bar is covered from its edges.
            constexpr float cell = 9.0f;
            const auto x0 = barArea.getX() - cell, y0 = barArea.getY() - cell;
            for (int r = 0; y0 + (float) r * cell < barArea.getBottom(); ++r)
                for (int c = 0; x0 + (float) c * cell < barArea.getRight(); ++c)
                {
                    const auto x = x0 + (float) c * cell, y = y0 + (float) r * cell;
                    if ((r + c) % 2 == 1)
                        g.drawLine (x, y + cell, x + cell, y, 1.3f);
                    else
                        g.drawLine (x, y, x + cell, y + cell, 1.3f);
                }
        }
        else
        {
            // The amplitude is at most 4 px and leaves 1 px above and below for the stroke: a bar
            // 8 px high gets 3.
            const auto a = std::min (4.0f, barArea.getHeight() / 2.0f - 1.0f);
            const auto centre = barArea.getCentreY();
            juce::Path zigzag;
            for (auto x = barArea.getX(); x < barArea.getRight(); x += 10.0f)
            {
                zigzag.startNewSubPath (x, centre - a);
                zigzag.lineTo (x + 5.0f, centre + a);
                zigzag.lineTo (x + 10.0f, centre - a);
            }
            g.strokePath (zigzag, juce::PathStrokeType (1.3f));
        }
    }

    // Marks 2 px wide, centred on the two ends of the range. Drum parts get none, having no ends
    // to drag, and an end scrolled out of the strip is cut away by the intersection.
    if (isSelected && ! drum)
    {
        g.setColour (Palette::white.withAlpha ((juce::uint8) 217));
        for (auto x : { left, barRight })
            g.fillRect (juce::Rectangle<float> (x - 1.0f, barArea.getY(), 2.0f, barArea.getHeight()).getIntersection (local));
    }
}
