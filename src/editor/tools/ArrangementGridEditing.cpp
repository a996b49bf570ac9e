/*
 * Turns mouse input on the grid into new enter, length and rest measures, selection changes, solo
 * and mute flags, and the name column's width. A press that hitTest places on a bar selects the
 * row, records the part's settings and opens an undo transaction with a gesture on each parameter;
 * every drag step then works out a whole arrangement from those recorded settings, and endDrag
 * closes what the press opened. The parameters belong to the selected part, so the part must be
 * selected before anything is written. The row menu answers later through a callback, so it checks
 * that the part list is unchanged and then writes in one go with applyArrangement.
 */
#include "editor/tools/ArrangementGridContent.h"

#include "editor/EditorHelpers.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <cmath>

// The grid's mouse gestures and edits: the hit test, bar drags through the selected part's three
// arrangement parameters (one undo step each), the row and chip menus and the divider.

namespace
{
constexpr int minNameColumn = 140, maxNameColumn = 520;
// Highest measure or measure count that a drag or a menu choice asks for; the lowest is 1, because
// a length or rest of 0 has a meaning of its own.
constexpr int maxMeasure = 256;

} // namespace

PartArrangement ArrangementGridContent::partArrangement (int part) const
{
    // A missing part gives the defaults, which look just like a real part that plays throughout,
    // so applyArrangement has to test the index for itself.
    if (! juce::isPositiveAndBelow (part, processor.getPartCount()))
        return {};
    // The audio thread copies the selected part's parameters into these fields under this lock.
    const juce::ScopedLock lock (processor.getPartSyncLock());
    const auto& p = processor.getEngine().tmpl->parts[(size_t) part];
    return { p.arrangeEnterMeasure, p.arrangeLengthMeasures, p.arrangeRestMeasures };
}

PartArrangement ArrangementGridContent::displayedArrangement (int row) const
{
    // The part's own fields follow the parameters only once the audio thread has copied them, so
    // the preview keeps the bar under the pointer until then.
    if (dragging && row == dragRow)
        return dragPreview;
    return partArrangement (row);
}

bool ArrangementGridContent::nearDivider (juce::Point<int> p) const
{
    // Reaches 4 px to each side: with a 196 px column, x from 192 to 200. The mute chip ends at
    // 192, so the two do not overlap.
    return p.y < rowsBottom() && std::abs (p.x - nameColumnWidth) <= 4;
}

juce::Rectangle<float> ArrangementGridContent::soloChip (int row) const
{
    // Painting and clicking both take the chip's place from here. The 18 px height leaves 6 px
    // above and below in a 30 px row.
    return { (float) (nameColumnWidth - 52), (float) (rowTop (row) + 6), 22.0f, 18.0f };
}

juce::Rectangle<float> ArrangementGridContent::muteChip (int row) const
{
    return { (float) (nameColumnWidth - 26), (float) (rowTop (row) + 6), 22.0f, 18.0f };
}

ArrangementGridContent::Hit ArrangementGridContent::hitTest (int x, int y) const
{
    const auto w = getWidth();
    // With no grid width the limit falls on the name column's edge, so the next test fails for
    // every x and no bar can be hit.
    const auto rightLimit = gridWidth() == 0 ? nameColumnWidth : w;
    // Outside the bar area the row is still reported, because hovering and the clicks in the name
    // column need it.
    if (! (x >= nameColumnWidth && y >= headerHeight && x < rightLimit && y < rowsBottom()))
        return { rowAtY (y), HitZone::none };

    const auto row = rowAtY (y);
    if (row < 0)
        return {};

    const auto a = displayedArrangement (row);
    // Reaches a little past the right edge. With scroll 3.5, a 520 px grid and 26 px measures it
    // is 4 + 20 + 2 = 26, while the view ends within measure 24.
    const auto count = (int) std::ceil (scrollMeasures) + (int) std::ceil ((double) gridWidth() / measureWidth) + 2;
    // Runs that end before the measure left of the view are more than 5 px left of it.
    int runsBefore = 0;
    // Runs far to the left are left out of the list but counted in runsBefore, so the first and
    // second runs can still be told apart from later ones when scrolled.
    const auto spans = arrangementPlaySpans (a.enterMeasure, a.lengthMeasures, a.restMeasures, count, firstVisibleMeasure() - 1,
                                             &runsBefore);
    const auto fx = (float) x;
    const auto near = [fx] (float edge) { return std::abs (fx - edge) <= 5.0f; };

    for (size_t n = 0; n < spans.size(); ++n)
    {
        const auto& span = spans[n];
        const auto i = (size_t) runsBefore + n; // the run's place among all of the part's runs
        const auto left = measureX (span.firstMeasure - 1), right = measureX (span.lastMeasure);
        // Only the first run carries the enter and length edges; later runs are repeats. With
        // enter 3, length 4 and rest 2 the runs are 3-6, 9-12 and so on, and the edges sit at the
        // start of 3 and the end of 6. The left edge is tested first, so it wins on a very narrow
        // bar.
        if (i == 0)
        {
            if (near (left))
                return { row, HitZone::enterEdge };
            if (a.lengthMeasures > 0 && ! span.reachesEnd && near (right))
                return { row, HitZone::lengthEdge };
        }
        // The second run's start shows the rest: 3 + 4 + 2 = 9. A part without a length or a rest
        // has no such edge.
        if (i == 1 && a.lengthMeasures > 0 && a.restMeasures > 0 && near (left))
            return { row, HitZone::restEdge };
        // Tested after the edges, so the 5 px inside each draggable edge resize the bar instead of
        // moving it.
        if (fx > left && fx < right)
            return { row, HitZone::body };
    }
    return { row, HitZone::none };
}

//==================================================================================================
void ArrangementGridContent::selectRow (int row)
{
    // Choosing the selected row again must not run the callback.
    if (row == processor.getSelectedPartIndex())
        return;
    processor.selectPart (row);
    if (onPartSelected)
        onPartSelected();
}

// Writes to whichever part is selected and opens neither gestures nor an undo step; the caller
// does both around it.
void ArrangementGridContent::applyLiveArrangement (const PartArrangement& value)
{
    // The order must match arrangementParameterIds, since values and ids are paired by index.
    const int wanted[] = { value.enterMeasure, value.lengthMeasures, value.restMeasures };
    const auto& ids = arrangementParameterIds();
    for (int i = 0; i < ids.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (ids[i]));
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        // Compared as whole numbers, so a normalised value that converts back to 11.9999 counts as
        // 12 and the host is not told of a change that did not happen.
        const auto current = juce::roundToInt (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
        if (current != wanted[i])
            parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) wanted[i])));
    }
}

void ArrangementGridContent::applyArrangement (int part, const PartArrangement& value, const juce::String& undoName)
{
    // An unchanged arrangement leaves before the transaction, so it adds no undo step and does not
    // move the selection.
    if (partArrangement (part) == value || ! juce::isPositiveAndBelow (part, processor.getPartCount()))
        return;
    // Must come before the writes, or they would land on the part selected until now.
    selectRow (part);

    auto& history = processor.getUndoHistory();
    history.beginTransaction (undoName);
    // Remembers which parameters were found, so each gesture begun is ended exactly once, and
    // before the transaction closes.
    std::vector<juce::RangedAudioParameter*> begun;
    for (const auto& id : arrangementParameterIds())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (id)))
        {
            parameter->beginChangeGesture();
            begun.push_back (parameter);
        }
    applyLiveArrangement (value);
    for (auto* parameter : begun)
        parameter->endChangeGesture();
    history.endTransaction();
    repaint();
}

// Can be called with no drag under way: the gesture list is then empty and the transaction flag is
// off. It writes no values, so the last ones applied stand.
void ArrangementGridContent::endDrag()
{
    for (auto* parameter : gesturedParameters)
        parameter->endChangeGesture();
    gesturedParameters.clear();
    if (dragTransactionOpen)
        processor.getUndoHistory().endTransaction();
    dragging = false;
    dragTransactionOpen = false;
    dragRow = -1;
}

bool ArrangementGridContent::dragLostItsPart() const
{
    // The generation counters catch a list that was reordered or replaced by one with the same
    // number of parts, which the count alone would miss.
    return processor.getSelectedPartIndex() != dragRow || processor.getPartLayoutGeneration() != dragLayoutGeneration
           || processor.getTemplateGeneration() != dragTemplateGeneration || processor.getPartCount() != dragPartCount;
}

//==================================================================================================
void ArrangementGridContent::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto divider = nearDivider (p);
    if (divider != dividerHovered)
    {
        dividerHovered = divider;
        repaint();
    }

    if (divider)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        return;
    }
    // A click here moves the cursor. Clearing the hovered row makes the information band go back
    // to the selected part.
    if (p.y < headerHeight && p.x >= nameColumnWidth)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        if (hoveredRow != -1)
        {
            hoveredRow = -1;
            repaint();
        }
        return;
    }

    const auto hit = hitTest (p.x, p.y);
    if (hit.row != hoveredRow)
    {
        hoveredRow = hit.row;
        repaint();
    }
    setMouseCursor (hit.zone == HitZone::none   ? juce::MouseCursor::NormalCursor
                    : hit.zone == HitZone::body ? juce::MouseCursor::DraggingHandCursor
                                                : juce::MouseCursor::LeftRightResizeCursor);
}

void ArrangementGridContent::mouseExit (const juce::MouseEvent&)
{
    dividerHovered = false;
    // During a drag the hovered row is kept, so the band does not lose it when the pointer leaves
    // the grid.
    if (! dragging)
        hoveredRow = -1;
    repaint();
}

void ArrangementGridContent::toggleChip (int row, bool solo)
{
    // The flag arrays hold flagCount entries; a chip on a row beyond them does nothing.
    if (! juce::isPositiveAndBelow (row, GenerativeEngine::flagCount))
        return;
    auto& engine = processor.getEngine();
    auto& soloed = engine.partSoloed[(size_t) row];
    auto& muted = engine.partMuted[(size_t) row];
    // Soloing a part takes its mute off, and a soloed part ignores its mute chip until the solo is
    // off, so these clicks never leave a part both soloed and muted.
    if (solo)
    {
        const auto on = ! soloed.get();
        soloed = on;
        if (on)
            muted = false;
    }
    else if (! soloed.get())
    {
        const auto on = ! muted.get();
        muted = on;
        if (on)
            soloed = false;
    }
}

void ArrangementGridContent::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    const auto p = e.getPosition();
    const auto right = e.mods.isPopupMenu();

    if (nearDivider (p))
    {
        dividerDragged = true;
        dividerDragStartWidth = nameColumnWidth;
        repaint();
        return;
    }

    // The badge lies over the rows, so it is tested before them. Its bounds come from the last
    // paint and are empty while the cursor is in view.
    if (! jumpBadgeBounds.isEmpty() && jumpBadgeBounds.contains (p))
    {
        centreOnCursor();
        if (playing() && scrollMode == ScrollMode::off)
            setScrollModeQuietly (ScrollMode::follow);
        return;
    }

    if (p.y < headerHeight && p.x >= nameColumnWidth)
    {
        if (! right)
            setCursorMeasure (std::max (1, measureAtX ((float) p.x)));
        return;
    }

    const auto hit = hitTest (p.x, p.y);
    if (hit.row < 0)
        return;

    if (p.x < nameColumnWidth)
    {
        const auto fp = p.toFloat();
        const auto onSolo = soloChip (hit.row).contains (fp), onMute = muteChip (hit.row).contains (fp);
        if (right)
        {
            if (onSolo || onMute)
                showClearMenu (onSolo);
            return;
        }
        // A chip click leaves the selection alone.
        if (onSolo || onMute)
        {
            toggleChip (hit.row, onSolo);
            if (onMuteSoloChanged)
                onMuteSoloChanged();
            repaint();
            return;
        }
        selectRow (hit.row);
        return;
    }

    if (right)
    {
        showRowMenu (hit.row, std::max (1, measureAtX ((float) p.x)));
        return;
    }

    selectRow (hit.row);
    if (hit.zone == HitZone::none)
    {
        setCursorMeasure (std::max (1, measureAtX ((float) p.x)));
        return;
    }

    // A selection callback may have changed the part list; a part that is not the selected one
    // cannot be dragged through the parameters.
    if (processor.getSelectedPartIndex() != hit.row)
        return;

    // Closes a drag that never got its mouse-up, so its gestures and transaction do not stay open
    // under the new one.
    endDrag();
    clickMeasure = std::max (1, measureAtX ((float) p.x));
    dragMoved = false;
    dragRow = hit.row;
    dragZone = hit.zone;
    dragStart = partArrangement (hit.row);
    dragPreview = dragStart;
    // Not limited, unlike clickMeasure: a body drag needs only the difference between this and the
    // measure now under the pointer.
    dragAnchorMeasure = measureAtX ((float) p.x);
    dragging = true;
    dragLayoutGeneration = processor.getPartLayoutGeneration();
    dragTemplateGeneration = processor.getTemplateGeneration();
    dragPartCount = processor.getPartCount();

    const auto name = hit.zone == HitZone::enterEdge    ? "Arrange: Come In"
                      : hit.zone == HitZone::lengthEdge ? "Arrange: Play For"
                      : hit.zone == HitZone::restEdge   ? "Arrange: Rest For"
                                                        : "Arrange: Move Part";
    // Opened at the press, before it is known whether the pointer will move; a plain click closes
    // it again without having written a value.
    processor.getUndoHistory().beginTransaction (name);
    dragTransactionOpen = true;
    for (const auto& id : arrangementParameterIds())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (id)))
        {
            parameter->beginChangeGesture();
            gesturedParameters.push_back (parameter);
        }
}

void ArrangementGridContent::mouseDrag (const juce::MouseEvent& e)
{
    if (dividerDragged)
    {
        const auto wanted = dividerDragStartWidth + juce::roundToInt ((float) (e.x - e.getMouseDownX()));
        // Leaves 300 px beside the column but never goes below the minimum: a 600 px wide grid
        // allows 300, a 400 px one 140, and a 1000 px one 520.
        const auto upper = std::min (maxNameColumn, std::max (minNameColumn, getWidth() - 300));
        nameColumnWidth = wanted < minNameColumn ? minNameColumn : std::min (wanted, upper);
        rememberedNameColumnWidth() = nameColumnWidth;
        clampScroll();
        repaint();
        return;
    }

    if (! dragging)
        return;
    if (dragLostItsPart())
    {
        // What was done stays one step; nothing more lands on another part.
        endDrag();
        repaint();
        return;
    }

    if (! dragMoved)
    {
        // Under 4 px the press still counts as a click, and mouseUp then moves the cursor. Once
        // passed, the drag stays a drag even if the pointer comes back.
        if (juce::roundToInt (e.getDistanceFromDragStart()) < 4)
            return;
        dragMoved = true;
    }

    // Near either side each drag event scrolls a quarter measure. This precedes the position
    // below, which depends on the scroll.
    if ((float) e.x > (float) getWidth() - 12.0f)
        scrollMeasures += 0.25f;
    else if ((float) e.x < (float) nameColumnWidth + 6.0f)
        scrollMeasures -= 0.25f;
    clampScroll();

    // The 1-based measure position under the pointer: with a 196 px column, 26 px measures and
    // scroll 2, x = 326 gives 5 + 2 + 1 = 8.
    const auto pos = ((double) e.position.x - nameColumnWidth) / measureWidth + scrollMeasures + 1.0;
    // An edge snaps to the nearest measure line, while the body uses the measure the pointer is
    // in, like the anchor: 8.6 becomes 9 for an edge and 8 for the body.
    const auto whole = dragZone == HitZone::body ? std::floor (pos) : std::round (pos);
    const auto a = (juce::int64) juce::jlimit (-1.0e9, 1.0e9, whole);
    const juce::int64 e0 = dragStart.enterMeasure, l = dragStart.lengthMeasures, r = dragStart.restMeasures;
    const auto limit = [] (juce::int64 v) { return (int) juce::jlimit ((juce::int64) 1, (juce::int64) maxMeasure, v); };

    // Built from the settings at the press, not from the last preview, so dragging back restores
    // them and nothing adds up.
    auto next = dragStart;
    switch (dragZone)
    {
        case HitZone::enterEdge:
        {
            const auto c = (juce::int64) limit (a);
            if (l > 0)
            {
                // The run's end stays put. With enter 5 and length 4, dragging to 7 gives enter 7,
                // length 2; dragging to 12 stops at enter 8, length 1.
                const auto enter = std::min (c, e0 + l - 1);
                next.enterMeasure = (int) enter;
                next.lengthMeasures = (int) (e0 + l - enter);
            }
            else
            {
                next.enterMeasure = (int) c;
            }
            break;
        }
        case HitZone::lengthEdge:
            if (l > 0)
                next.lengthMeasures = limit (a - e0);
            break;
        case HitZone::restEdge:
            if (l > 0 && r > 0)
                next.restMeasures = limit (a - e0 - l);
            break;
        case HitZone::body:
            next.enterMeasure = limit (e0 + a - dragAnchorMeasure);
            break;
        case HitZone::none:
            break;
    }

    // The parameters are written only when a whole measure changes, not for every pixel. The
    // repaint below is still needed, as the view may have scrolled.
    if (next != dragPreview)
    {
        dragPreview = next;
        applyLiveArrangement (next);
    }
    repaint();
}

void ArrangementGridContent::mouseUp (const juce::MouseEvent&)
{
    if (dividerDragged)
    {
        dividerDragged = false;
        repaint();
        return;
    }
    if (! dragging)
        return;
    const auto moved = dragMoved;
    endDrag();
    if (! moved)
        setCursorMeasure (clickMeasure);
    repaint();
}

void ArrangementGridContent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! nearDivider (e.getPosition()))
        return;
    nameColumnWidth = 196;
    rememberedNameColumnWidth() = 196;
    clampScroll();
    repaint();
}

//==================================================================================================
bool ArrangementGridContent::rowMenuChoice (int itemId, const PartArrangement& c, int m, PartArrangement& result,
                                            juce::String& undoName)
{
    const auto limit = [] (juce::int64 v) { return (int) juce::jlimit ((juce::int64) 1, (juce::int64) maxMeasure, v); };
    switch (itemId)
    {
        case 1: result = { 1, 0, 0 }; undoName = "Arrange: Plays The Whole Song"; return true;
        case 2: result = { limit (m), c.lengthMeasures, c.restMeasures }; undoName = "Arrange: Come In"; return true;
        case 3:
            // With enter 5, stopping after measure 8 gives 8 - 5 + 1 = 4 measures.
            result = { c.enterMeasure, limit ((juce::int64) m - c.enterMeasure + 1), c.restMeasures };
            undoName = "Arrange: Stop After";
            return true;
        case 4:
            // With enter 5 and length 4, coming back at 11 gives 11 - 5 - 4 = 2 measures of rest.
            result = { c.enterMeasure, c.lengthMeasures, limit ((juce::int64) m - c.enterMeasure - c.lengthMeasures) };
            undoName = "Arrange: Come Back";
            return true;
        case 5: result = { c.enterMeasure, c.lengthMeasures, 0 }; undoName = "Arrange: Don't Come Back"; return true;
        default: return false;
    }
}

juce::PopupMenu ArrangementGridContent::buildRowMenu (int row, int m) const
{
    const auto a = partArrangement (row);
    const juce::int64 e0 = a.enterMeasure, l = a.lengthMeasures, r = a.restMeasures;
    juce::PopupMenu menu;
    menu.addSectionHeader ("Part " + juce::String (row + 1) + ", measure " + juce::String (m));
    // A rest alone does not enable this item, since a part with length 0 never stops and so never
    // rests.
    menu.addItem (1, "Plays the whole song", e0 > 1 || l != 0);
    menu.addItem (2, "Come in at measure " + juce::String (m), e0 != m);
    menu.addItem (3, "Stop after measure " + juce::String (m), m >= e0 && ! (l > 0 && e0 + l - 1 == m));
    // With enter 5 and length 4 the part stops after 8. Coming back at 9 would need a rest of 0,
    // which means not coming back, so the item starts at 10.
    menu.addItem (4, "Come back at measure " + juce::String (m), l > 0 && m > e0 + l);
    menu.addItem (5, "Don't come back", r > 0);
    return menu;
}

void ArrangementGridContent::showRowMenu (int row, int measure)
{
    const auto menu = buildRowMenu (row, measure);
    const auto layout = processor.getPartLayoutGeneration(), generation = processor.getTemplateGeneration();
    const auto count = processor.getPartCount();
    juce::Component::SafePointer<ArrangementGridContent> self (this);
    dialogSeam.showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                         [self, row, measure, layout, generation, count] (int id)
                         {
                             // The grid may be gone by the time the menu answers, and an id of 0
                             // means it was dismissed.
                             if (self == nullptr || id == 0)
                                 return;
                             auto& p = self->processor;
                             // The row's part is another one once the list changed.
                             if (p.getPartLayoutGeneration() != layout || p.getTemplateGeneration() != generation
                                 || p.getPartCount() != count)
                                 return;
                             PartArrangement value;
                             juce::String name;
                             // The settings are read again here, so a change made while the menu
                             // was open is built on and not overwritten.
                             if (rowMenuChoice (id, self->partArrangement (row), measure, value, name))
                                 self->applyArrangement (row, value, name);
                         });
}

juce::PopupMenu ArrangementGridContent::buildClearMenu (bool solos) const
{
    juce::PopupMenu menu;
    if (solos)
    {
        bool any = false;
        for (const auto& flag : processor.getEngine().partSoloed)
            any = any || flag.get();
        menu.addItem (1, "Clear All Solos", any);
    }
    else
    {
        menu.addItem (1, "Clear All Mutes", processor.anyPartMuted());
    }
    return menu;
}

void ArrangementGridContent::showClearMenu (bool solos)
{
    juce::Component::SafePointer<ArrangementGridContent> self (this);
    dialogSeam.showMenu (buildClearMenu (solos), juce::PopupMenu::Options().withMousePosition(), [self, solos] (int id)
    {
        if (self == nullptr || id != 1)
            return;
        if (solos)
            self->processor.clearAllSolos();
        else
            self->processor.clearAllMutes();
        if (self->onMuteSoloChanged)
            self->onMuteSoloChanged();
        self->repaint();
    });
}
