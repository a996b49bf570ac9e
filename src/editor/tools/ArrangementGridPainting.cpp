/*
 * Draws the grid in layers, later ones over earlier ones. Each paint first copies the parts into
 * row snapshots and refreshes the note preview, since the shading reads the loop counts and the
 * rows read the notes kept with it. Positions go through measureX and rowTop, and the chips come
 * from the same functions as the mouse code, so what is drawn and what can be clicked agree. The
 * cursor step also leaves the badge's bounds behind for mouseDown to test.
 */
#include "editor/tools/ArrangementGridContent.h"

#include "editor/EditorHelpers.h"
#include "engine/GenerativeTemplate.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

// The grid's drawing: measure shading, rows with their bars and note previews, the song's end,
// the ruler, the KEY / SCALE strip, the cursor or its off-screen badge, the information band and
// the divider.

namespace
{
const juce::Colour soloYellow { 0xffffdc3a }, mutePink { 0xffff6b9d }, endRed { 0xffe5534b };

juce::Font font (float height, bool bold = false)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Colour lightened (juce::Colour c)
{
    // Moves each channel about 31 percent of the way to white: 0 becomes 79, 128 becomes 167 and
    // 255 stays. The result is opaque whatever the alpha of the input.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0 - (255.0 - v) * 0.6896551); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
}

bool between (float x, float low, float high)
{
    return x >= low && x <= high;
}

juce::String changeLabel (const KeyScaleChange& change)
{
    juce::String label;
    const auto& sections = TemplateNames::sections();
    // Section 0 or an index past the list gives no section text, so the label is just the key and
    // mode. A section number below 1 is left out.
    if (change.section > 0 && change.section < sections.size())
    {
        label << sections[change.section];
        if (change.sectionNumber >= 1)
            label << " " << change.sectionNumber;
        label << "  -  ";
    }
    const auto& modes = TemplateNames::modes();
    // Root and mode are limited to the name lists, so an out-of-range value shows the nearest
    // name.
    label << TemplateNames::pitchClasses()[juce::jlimit (0, 11, change.root)] << " "
          << modes[juce::jlimit (0, modes.size() - 1, change.mode)];
    return label;
}
} // namespace

std::vector<ArrangementGridContent::RowSnapshot> ArrangementGridContent::snapshotRows() const
{
    std::vector<RowSnapshot> rows;
    const auto count = processor.getPartCount();
    // Sized before the lock is taken, which keeps this allocation out of the time in which the
    // audio thread's attempt to lock would fail.
    rows.resize ((size_t) count);
    {
        const juce::ScopedLock lock (processor.getPartSyncLock());
        for (int i = 0; i < count; ++i)
        {
            const auto& p = processor.getEngine().tmpl->parts[(size_t) i];
            rows[(size_t) i].arrangement = { p.arrangeEnterMeasure, p.arrangeLengthMeasures, p.arrangeRestMeasures };
            rows[(size_t) i].kind = p.kind;
            rows[(size_t) i].name = p.name;
        }
    }
    const auto& engine = processor.getEngine();
    for (int i = 0; i < count; ++i)
    {
        auto& row = rows[(size_t) i];
        // The dragged row takes the preview, for the same reason as in displayedArrangement, so
        // bars and band text follow the pointer.
        if (dragging && i == dragRow)
            row.arrangement = dragPreview;
        row.colour = processor.getPartColour (i);
        row.silenced = processor.isPartSilenced (i);
        // The index is tested first because the flag arrays end at flagCount, while a template may
        // have more parts.
        row.muted = i < GenerativeEngine::flagCount && engine.partMuted[(size_t) i].get();
        row.soloed = i < GenerativeEngine::flagCount && engine.partSoloed[(size_t) i].get();
    }
    return rows;
}

const std::vector<GenerativeEngine::PreviewNote>& ArrangementGridContent::previewOf (int part) const
{
    // Returns a reference, so the fallback has to be a member that outlives the call; a local
    // empty vector would not.
    return juce::isPositiveAndBelow (part, (int) previewNotes.size()) ? previewNotes[(size_t) part] : noPreview;
}

void ArrangementGridContent::refreshNotePreview()
{
    // The range is one measure wider on the left and two on the right: with scroll 4, a 520 px
    // grid and 26 px measures it runs from 3 to 26.
    const auto from = (double) scrollMeasures - 1.0;
    const auto to = std::ceil ((double) gridWidth() / measureWidth) + (double) scrollMeasures + 2.0;
    const auto n = processor.getPartCount();
    const auto last = lastVisibleMeasure();

    // Scrolling, zooming, resizing or a new part count rebuilds at once. Changes to the notes
    // themselves are not part of this test, so the age, counted in paints, forces a rebuild after
    // 40 reuses.
    if (from == previewFrom && to == previewTo && n == previewPartCount && measureWidth == previewMeasureWidth
        && previewAge < 40 && (int) previewNotes.size() == n && passMeasures == last)
    {
        ++previewAge;
        return;
    }

    previewFrom = from;
    previewTo = to;
    previewPartCount = n;
    previewMeasureWidth = measureWidth;
    previewAge = 0;
    previewNotes.assign ((size_t) n, {});
    // The loop counts cost a schedule position per measure up to the last one drawn: they are
    // kept with the preview, for the same view.
    passPerMeasure = processor.keyScaleChangesPerMeasure (last);
    passMeasures = last;

    // Below 10 px a measure the note lists stay empty, and paintRows then draws solid bars. The
    // loop counts are already filled in, as the shading needs them at every zoom.
    if (measureWidth < 10.0f)
        return;

    // The preview reads the part's fields, which the audio thread writes for the selected part.
    const juce::ScopedLock lock (processor.getPartSyncLock());
    const auto& engine = processor.getEngine();
    for (int i = 0; i < n; ++i)
    {
        const auto kind = engine.tmpl->parts[(size_t) i].kind;
        // Parts of other kinds keep an empty list and so get solid, labelled bars.
        if (kind == PartKind::Midi || kind == PartKind::Drum)
            engine.previewPartNotes (i, from, to, previewNotes[(size_t) i]);
    }
}

int ArrangementGridContent::songEndMeasure() const
{
    const auto& t = processor.getEngine().tmpl;
    if (! t.has_value() || ! t->keyScaleScheduleEnabled || t->keyScaleChanges.empty() || t->keyScaleScheduleEnd != 2)
        return 0;
    double passLength = 0.0;
    processor.getEngine().keyScaleSchedulePosition (0, passLength);
    // Turns away lengths that are not finite, negative or too large before the conversion to int
    // below.
    if (! std::isfinite (passLength) || passLength < 0.0 || passLength > 1.0e8)
        return 0;
    // The first measure after the pass: a length of 16 gives 17. The small addition keeps a length
    // just under 16 through rounding from giving 16.
    return (int) std::floor (passLength + 1e-9) + 1;
}

//==================================================================================================
void ArrangementGridContent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    g.fillAll (Palette::window);

    // One snapshot serves both the rows and the band, so they show the same state within a paint.
    const auto rows = snapshotRows();
    // Must run before the shading and the rows, which read what it fills.
    refreshNotePreview();
    paintShading (g);
    paintRows (g, rows);

    const auto end = songEndMeasure();
    if (end > 0)
    {
        const auto x = measureX (end - 1);
        if (x < w)
        {
            g.setColour (Palette::black.withAlpha (0.45f));
            // When the end has scrolled off to the left, the dimming starts at the name column and
            // covers the whole visible grid, without the red line. Names are never dimmed.
            const auto from = std::max (x, (float) nameColumnWidth);
            g.fillRect (juce::Rectangle<float> (from, (float) headerHeight, w - from, (float) rowViewportHeight()));
            if (x >= (float) nameColumnWidth)
            {
                g.setColour (endRed);
                g.drawVerticalLine ((int) x, (float) rulerHeight, (float) rowsBottom());
            }
        }
    }

    paintRuler (g, end);
    paintKeyScaleStrip (g);
    paintCursor (g);
    paintBottomBand (g, rows);

    if (dividerDragged || dividerHovered)
    {
        g.setColour (Palette::blueAccent.withAlpha (dividerDragged ? 0.9f : 0.6f));
        g.fillRect (nameColumnWidth - 1, 0, 2, rowsBottom());
    }
}

void ArrangementGridContent::paintShading (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto bottom = (float) rowsBottom();
    const auto last = lastVisibleMeasure();
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (nameColumnWidth, 0, getWidth() - nameColumnWidth, rowsBottom());

    // Only the measures in view can be drawn.
    const auto first = std::max (1, firstVisibleMeasure() - 1);
    // passPerMeasure is indexed by the 1-based measure, so the loop also stops at its size.
    for (int m = first; m <= last && m < (int) passPerMeasure.size(); ++m)
    {
        const auto left = measureX (m - 1), right = measureX (m);
        if (right < (float) nameColumnWidth || left > w)
            continue;
        // Odd counts are shaded, so successive passes alternate: 0 plain, 1 shaded, 2 plain.
        if ((passPerMeasure[(size_t) m] & 1) != 0)
        {
            g.setColour (Palette::white.withAlpha (0.045f));
            g.fillRect (juce::Rectangle<float> (left, 0.0f, right - left, bottom));
        }
        // A thin line marks where the count changes, so neighbouring passes stay apart. Measure 1
        // has no measure before it to compare with.
        if (m >= 2 && passPerMeasure[(size_t) m] != passPerMeasure[(size_t) m - 1])
        {
            g.setColour (Palette::white.withAlpha (0.22f));
            g.fillRect (juce::Rectangle<float> (left - 0.5f, 0.0f, 1.0f, bottom));
        }
    }
}

void ArrangementGridContent::paintRows (juce::Graphics& g, const std::vector<RowSnapshot>& rows)
{
    const auto w = getWidth();
    const auto fw = (float) w;
    const auto bottom = rowsBottom();
    const auto selected = processor.getSelectedPartIndex();
    // The limit keeps the division below away from zero and bounds the beat loops.
    const auto beats = juce::jlimit (1, 32, processor.getEngine().currentMeterNumerator());
    const auto beatWidth = measureWidth / (float) beats;
    const auto firstVisible = firstVisibleMeasure(), lastVisible = lastVisibleMeasure();
    const auto left0 = (float) nameColumnWidth;

    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (0, headerHeight, w, rowViewportHeight());

    for (int r = 0; r < (int) rows.size(); ++r)
    {
        const auto top = rowTop (r);
        // Rows scrolled out of sight are skipped whole; the clip above trims those that are partly
        // visible.
        if (top + rowHeight < headerHeight || top > bottom)
            continue;
        const auto& row = rows[(size_t) r];
        const auto ftop = (float) top;

        if (r == selected)
        {
            g.setColour (row.colour.withAlpha (0.13f));
            g.fillRect (0, top, w, rowHeight);
        }
        else if (r % 2 == 0)
        {
            g.setColour (Palette::white.withAlpha (0.025f));
            g.fillRect (0, top, w, rowHeight);
        }

        g.setColour (row.silenced ? row.colour.withAlpha (0.35f) : row.colour);
        g.fillEllipse (10.0f, ftop + 5.0f, 20.0f, 20.0f);
        g.setColour (Palette::black.withAlpha (0.85f));
        g.setFont (font (12.0f, true));
        g.drawText (juce::String (r + 1), juce::Rectangle<float> (10.0f, ftop + 5.0f, 20.0f, 20.0f), juce::Justification::centred);

        g.setColour (row.silenced ? Palette::dimText : Palette::text);
        g.setFont (font (13.5f, r == selected));
        // The title ends 4 px before the solo chip: in a 196 px column it runs from 36 to 140 and
        // the chip starts at 144.
        g.drawText (rowTitle (row.name, row.kind), juce::Rectangle<int> (36, top, nameColumnWidth - 92, rowHeight),
                    juce::Justification::centredLeft, true);

        drawToggleChip (g, soloChip (r), "S", r < 16 && row.soloed, soloYellow);
        drawToggleChip (g, muteChip (r), "M", r < 16 && row.muted, mutePink);

        for (int m = firstVisible; m <= lastVisible; ++m)
        {
            const auto x = measureX (m - 1);
            // Beat lines need 9 px a beat. With four beats that is a 36 px measure, so the initial
            // 26 px width shows measure lines only.
            if (beatWidth >= 9.0f)
                for (int b = 1; b < beats; ++b)
                {
                    const auto bx = std::floor (x + (float) b * beatWidth);
                    if (between (bx, left0, fw))
                    {
                        g.setColour (Palette::white.withAlpha (0.035f));
                        g.fillRect (juce::Rectangle<float> (bx, ftop, 1.0f, (float) rowHeight));
                    }
                }
            // Tested apart from the beats, because a measure may begin left of the grid while its
            // later beats are in view.
            if (between (x, left0, fw))
            {
                // Every fourth line is brighter, starting with measure 1: 1, 5, 9 and so on.
                g.setColour (Palette::white.withAlpha ((m - 1) % 4 == 0 ? 0.1f : 0.045f));
                g.fillRect (juce::Rectangle<float> (x, ftop, 1.0f, (float) rowHeight));
            }
        }

        const juce::Graphics::ScopedSaveState barClip (g);
        // Narrows the row clip to the grid, so a bar that starts left of the view does not cover
        // the part's name and chips.
        g.reduceClipRegion (nameColumnWidth, headerHeight, gridWidth(), rowViewportHeight());
        const auto& notes = previewOf (r);
        // Runs that end before the measure left of the view are wholly left of it.
        const auto spans = arrangementPlaySpans (row.arrangement.enterMeasure, row.arrangement.lengthMeasures,
                                                 row.arrangement.restMeasures, lastVisible, firstVisible - 1);

        // The notes each bar shows, in the preview's order, found in one pass over the notes: the
        // bars lie in order and apart, so a note's bars are the ones from the first that ends at
        // or after it to the last that begins at or before its end.
        barLefts.clear();
        barRights.clear();
        for (const auto& span : spans)
        {
            barLefts.push_back (measureX (span.firstMeasure - 1));
            barRights.push_back (measureX (span.lastMeasure));
        }
        // One entry more than there are bars: counts go in one place ahead, and the running sum
        // then turns them into start positions. Bars with 2, 0 and 1 notes count as 0, 2, 0, 1 and
        // become 0, 2, 2, 3, so bar b owns the notes from entry b up to entry b + 1.
        barNoteStarts.assign (spans.size() + 1, 0);
        placedNotes.clear();
        for (size_t i = 0; i < notes.size(); ++i)
        {
            const auto nx = measureX (notes[i].start);
            const auto nw = (float) notes[i].length * measureWidth;
            if (nx > fw || nx + nw < left0)
                continue;
            // With bars at 0-100 and 150-250, a note from 90 to 160 is placed in both. One from
            // 110 to 120 finds the second bar first, ends before it begins and is placed in none.
            // The search relies on the right edges being in rising order.
            for (auto b = (size_t) (std::lower_bound (barRights.begin(), barRights.end(), nx) - barRights.begin());
                 b < spans.size() && ! (nx + nw < barLefts[b]); ++b)
            {
                placedNotes.push_back ({ (int) b, nx, nw, notes[i].level });
                ++barNoteStarts[b + 1];
            }
        }
        for (size_t b = 1; b < barNoteStarts.size(); ++b)
            barNoteStarts[b] += barNoteStarts[b - 1];
        barNotes.resize (placedNotes.size());
        {
            // The write positions advance on a copy, because the drawing loop still needs the
            // starts. Filling in order keeps each bar's notes in the preview's order.
            auto next = barNoteStarts;
            for (const auto& placed : placedNotes)
                barNotes[(size_t) next[(size_t) placed.bar]++] = placed;
        }

        for (size_t b = 0; b < spans.size(); ++b)
        {
            const auto& span = spans[b];
            const auto left = barLefts[b], right = barRights[b];
            if (right < left0 || left > fw)
                continue;
            // Half a pixel is taken off each side, so bars that touch still show a gap; very short
            // runs stay at least 3 px wide.
            const juce::Rectangle<float> bar (left + 0.5f, ftop + 5.0f, std::max (right - left - 1.0f, 3.0f), 20.0f);

            // Tests the part's whole preview, not this bar's share, so a bar without notes keeps
            // the same translucent look as the part's other bars.
            if (! notes.empty())
            {
                g.setColour (row.colour.withAlpha (row.silenced ? 0.12f : 0.26f));
                g.fillRoundedRectangle (bar, 4.0f);
                g.setColour (row.colour.withAlpha (row.silenced ? 0.35f : 0.75f));
                g.drawRoundedRectangle (bar.getX() + 0.5f, bar.getY() + 0.5f, std::max (bar.getWidth() - 1.0f, 0.0f), 19.0f,
                                        4.0f, 1.0f);
                const juce::Graphics::ScopedSaveState noteClip (g);
                // A note that crosses a bar's edge is listed with its full width, so the clip cuts
                // it at the bar.
                g.reduceClipRegion (bar.getSmallestIntegerContainer());
                g.setColour (row.silenced ? row.colour.withAlpha (0.4f) : lightened (row.colour));
                for (auto n = barNoteStarts[b]; n < barNoteStarts[b + 1]; ++n)
                {
                    const auto& note = barNotes[(size_t) n];
                    // Louder notes sit higher: level 1 draws at 7 px below the row's top and level
                    // 0 at 20 px. At 3 px tall, both stay inside the bar, which spans 5 to 25.
                    g.fillRect (juce::Rectangle<float> (note.x, ftop + 7.0f + (1.0f - note.level) * 13.0f, std::max (note.width, 1.5f), 3.0f));
                }
            }
            else
            {
                g.setColour (row.colour.withAlpha (row.silenced ? 71.0f / 255.0f : (r == selected ? 0.95f : 0.8f)));
                g.fillRoundedRectangle (bar, 4.0f);
            }

            // All visible bars of the dragged part are outlined, since changing one setting can
            // move its repeats too.
            if (dragging && r == dragRow)
            {
                g.setColour (Palette::white.withAlpha (217.0f / 255.0f));
                g.drawRoundedRectangle (bar, 4.0f, 1.2f);
            }

            // Solid bars wider than 44 px name their measures, such as "5-8", or just "5" for a
            // single one. A run flagged reachesEnd gets no label.
            if (bar.getWidth() > 44.0f && ! span.reachesEnd && notes.empty())
            {
                const auto label = span.firstMeasure == span.lastMeasure
                                       ? juce::String (span.firstMeasure)
                                       : juce::String (span.firstMeasure) + "-" + juce::String (span.lastMeasure);
                g.setColour (Palette::black.withAlpha (row.silenced ? 0.45f : 0.75f));
                g.setFont (font (11.0f));
                auto labelBox = bar.getSmallestIntegerContainer();
                g.drawText (label, labelBox.withHeight (20), juce::Justification::centred, false);
            }
        }
    }
}

void ArrangementGridContent::drawToggleChip (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& letter, bool on,
                                             juce::Colour onColour)
{
    // The cast picks the overload that takes alpha from 0 to 255; 18 is about 7 percent.
    g.setColour (on ? onColour : Palette::white.withAlpha ((juce::uint8) 18));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (on ? Palette::black.withAlpha ((juce::uint8) 217) : Palette::dimText);
    g.setFont (font (11.5f, true));
    g.drawText (letter, r, juce::Justification::centred, false);
}

void ArrangementGridContent::paintRuler (juce::Graphics& g, int endMeasure)
{
    const auto w = getWidth();
    const auto fw = (float) w;
    g.setColour (Palette::black.withAlpha ((juce::uint8) 64));
    g.fillRect (0, 0, w, rulerHeight);

    // Keeps the numbers from running together: at 26 px every second measure is numbered (1, 3,
    // 5), which puts them 52 px apart.
    const auto step = measureWidth >= 34.0f ? 1 : measureWidth >= 18.0f ? 2 : measureWidth >= 11.0f ? 4 : 8;
    const auto beats = juce::jlimit (1, 32, processor.getEngine().currentMeterNumerator());
    const auto beatWidth = measureWidth / (float) beats;
    const auto left0 = (float) nameColumnWidth;

    // "End" sits right of the end line; the end measure's number follows it, and a later label
    // that would run into either is left out (its tick stays).
    const auto endX = endMeasure > 0 ? measureX (endMeasure - 1) : 0.0f;
    const auto endShown = endMeasure > 0 && endX >= left0 && endX < fw;
    const auto endFont = font (11.5f, true);
    const auto endTextRight = endX + 4.0f + endFont.getStringWidthFloat ("End");
    auto labelsFrom = endShown ? endTextRight + 4.0f : -1.0e9f;
    const auto numberFont = font (11.5f);

    for (int m = firstVisibleMeasure(); m <= lastVisibleMeasure(); ++m)
    {
        const auto x = measureX (m - 1);
        if (! between (x, left0 - 1.0f, fw))
            continue;
        const auto afterEnd = endShown && m >= endMeasure;
        if ((m - 1) % step == 0)
        {
            g.setColour (Palette::dimText);
            g.fillRect (juce::Rectangle<float> (x, 16.0f, 1.0f, 6.0f));
            g.setFont (numberFont);
            const auto number = juce::String (m);
            auto numberX = x + 3.0f;
            // The end measure's number moves right to make room for the word "End", which is drawn
            // at its usual place.
            if (afterEnd && m == endMeasure)
                numberX = endTextRight + 4.0f;
            // If the end line is at 400 and "End" is 22 px wide, its text ends at 426 and the end
            // measure's number starts at 430. With a number 14 px wide, later labels must start at
            // 448 or beyond. Measures before the end are not affected.
            if (! afterEnd || m == endMeasure || numberX >= labelsFrom)
            {
                g.drawText (number, juce::Rectangle<float> (numberX, 0.0f, 40.0f, 22.0f), juce::Justification::centredLeft,
                            false);
                if (afterEnd)
                    labelsFrom = std::max (labelsFrom, numberX + numberFont.getStringWidthFloat (number) + 4.0f);
            }
        }
        if (beatWidth >= 7.0f && beats >= 2)
            for (int b = 1; b < beats; ++b)
            {
                const auto bx = x + (float) b * beatWidth;
                if (! between (bx, left0, fw))
                    continue;
                g.setColour (Palette::dimText.withAlpha ((juce::uint8) 178));
                g.fillRect (juce::Rectangle<float> (bx, 18.0f, 1.0f, 4.0f));
                // Beat numbers need far more room than their ticks: 30 px a beat. "3.2" is the
                // second beat of measure 3.
                if (beatWidth >= 30.0f && (! afterEnd || bx + 2.0f >= labelsFrom))
                {
                    g.setFont (font (10.0f));
                    g.drawText (juce::String (m) + "." + juce::String (b + 1), juce::Rectangle<float> (bx + 2.0f, 0.0f, 34.0f, 18.0f),
                                juce::Justification::centredLeft, false);
                }
            }
    }

    g.setColour (Palette::dimText);
    g.setFont (font (11.5f, true));
    g.drawText ("MEASURE", juce::Rectangle<int> (10, 0, nameColumnWidth - 14, rulerHeight), juce::Justification::centredLeft, true);

    if (endShown)
    {
        g.setColour (endRed);
        g.setFont (endFont);
        g.drawText ("End", juce::Rectangle<float> (endX + 4.0f, 0.0f, 40.0f, 22.0f), juce::Justification::centredLeft, false);
    }
}

void ArrangementGridContent::paintKeyScaleStrip (juce::Graphics& g)
{
    const auto w = getWidth();
    g.setColour (Palette::black.withAlpha (0.15f));
    g.fillRect (0, rulerHeight, w, 26);
    g.setColour (Palette::dimText);
    g.setFont (font (11.5f, true));
    g.drawText ("KEY / SCALE", juce::Rectangle<int> (10, rulerHeight, nameColumnWidth - 14, 26), juce::Justification::centredLeft, true);

    const auto& t = processor.getEngine().tmpl;
    const auto hasChanges = t.has_value() && ! t->keyScaleChanges.empty();
    // Tells a schedule that is switched off from one with no changes; in both cases there are no
    // segments to draw.
    if (! hasChanges || ! t->keyScaleScheduleEnabled)
    {
        g.setColour (Palette::dimText.withAlpha (0.8f));
        g.setFont (font (12.0f));
        g.drawText (hasChanges ? "The Key/Scale Arrangement's Schedule switch is off"
                               : "No Key/Scale Arrangement: one key for the whole song",
                    juce::Rectangle<int> (nameColumnWidth + 8, rulerHeight, w - nameColumnWidth - 8, 26),
                    juce::Justification::centredLeft, true);
        return;
    }

    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (nameColumnWidth, rulerHeight, w - nameColumnWidth, 26);
    const auto first = firstVisibleMeasure(), last = lastVisibleMeasure();
    const auto& changes = t->keyScaleChanges;
    // The first segment starts at the first visible measure, not where its change began, so a long
    // segment keeps its label near the left edge.
    auto segmentStart = first;
    auto current = processor.keyScaleChangeAtMeasure (first);
    int count = 0;
    for (int m = first + 1; m <= last + 1; ++m)
    {
        const auto c = processor.keyScaleChangeAtMeasure (m);
        // Measures under the same change are merged, and one step past the last visible measure
        // closes the final segment. With 1 to 8 in view and a change at 5, step 5 draws 1-4 and
        // step 9 draws 5-8.
        if (c == current && m != last + 1)
            continue;
        // Measures for which no change in the list applies leave a gap in the strip.
        if (juce::isPositiveAndBelow (current, (int) changes.size()))
        {
            const auto sx = measureX (segmentStart - 1);
            const auto width = std::max (measureX (m - 1) - sx - 1.0f, 2.0f);
            g.setColour (Palette::blueAccent.withAlpha (count % 2 == 0 ? 0.3f : 0.18f));
            g.fillRoundedRectangle (juce::Rectangle<float> (sx + 0.5f, 25.0f, width, 20.0f), 3.0f);
            if (width > 40.0f)
            {
                g.setColour (Palette::text);
                g.setFont (font (12.0f));
                g.drawText (changeLabel (changes[(size_t) current]),
                            juce::Rectangle<float> (sx + 5.5f, 25.0f, std::max (width - 10.0f, 0.0f), 20.0f),
                            juce::Justification::centredLeft, true);
            }
        }
        segmentStart = m;
        current = c;
        ++count;
    }
}

void ArrangementGridContent::paintCursor (juce::Graphics& g)
{
    // Cleared on every paint, so a badge that is no longer drawn cannot be clicked.
    jumpBadgeBounds = {};
    const auto w = (float) getWidth();
    const auto play = playMeasure();
    // playMeasure gives 0 when stopped, and the edit cursor is shown instead. Both are 1-based,
    // hence the subtraction for measureX.
    const auto isPlaying = play > 0.0;
    const auto p = isPlaying ? play : (double) cursorMeasure;
    const auto x = measureX (p - 1.0);

    if (between (x, (float) nameColumnWidth, w))
    {
        const auto colour = Palette::white.withAlpha (isPlaying ? 0.9f : 0.75f);
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (x - 0.75f, (float) rulerHeight, 1.5f, (float) (rowsBottom() - rulerHeight)));
        if (! isPlaying)
        {
            juce::Path triangle;
            triangle.addTriangle (x - 5.0f, 2.0f, x + 5.0f, 2.0f, x, 10.0f);
            g.fillPath (triangle);
        }
        return;
    }

    // Drops the fraction, so a play position of 12.75 is shown as measure 12.
    const auto m = (juce::int64) p;
    const auto rightOfView = x > w;
    const auto text = rightOfView ? juce::String (m) + juce::String::fromUTF8 ("  \xe2\x96\xb6")
                                  : juce::String::fromUTF8 ("\xe2\x97\x80  ") + juce::String (m);
    const auto badgeX = rightOfView ? getWidth() - 96 : nameColumnWidth + 8;
    // Normally sits 6 px above the information band: 110 - 22 - 82. In a grid under 165 px high it
    // goes to 54, which is 6 px below the header.
    jumpBadgeBounds = { badgeX, getHeight() >= 165 ? getHeight() - 110 : 54, 88, 22 };
    g.setColour (Palette::blueAccent);
    g.fillRoundedRectangle (jumpBadgeBounds.toFloat(), 11.0f);
    g.setColour (Palette::white);
    g.setFont (font (12.5f, true));
    g.drawText (text, jumpBadgeBounds, juce::Justification::centred, false);
}

void ArrangementGridContent::paintBottomBand (juce::Graphics& g, const std::vector<RowSnapshot>& rows)
{
    const auto w = getWidth(), h = getHeight();
    g.setColour (Palette::black.withAlpha (0.25f));
    g.fillRect (0, h - bottomBandHeight, w, bottomBandHeight);

    const auto described = hoveredRow >= 0 ? hoveredRow : processor.getSelectedPartIndex();
    // A hovered row can outlast a part that was removed, so the index is checked against this
    // paint's rows.
    if (juce::isPositiveAndBelow (described, (int) rows.size()))
    {
        const auto& row = rows[(size_t) described];
        const auto& a = row.arrangement;
        g.setColour (row.colour);
        g.setFont (font (13.5f, true));
        g.drawText ("Part " + juce::String (described + 1) + ": " + rowTitle (row.name, row.kind),
                    juce::Rectangle<int> (14, h - 76, w - 490, 20), juce::Justification::centredLeft, true);
        g.setColour (Palette::text);
        g.setFont (font (13.0f));
        g.drawText ("Enter " + juce::String (a.enterMeasure) + "   Play for "
                        + (a.lengthMeasures == 0 ? juce::String ("always") : juce::String (a.lengthMeasures)) + "   Rest for "
                        + (a.restMeasures == 0 ? juce::String ("none") : juce::String (a.restMeasures)) + "   -   "
                        + arrangementDescription (a),
                    juce::Rectangle<int> (14, h - 54, w - 28, 20), juce::Justification::centredLeft, true);
    }

    g.setColour (Palette::dimText);
    g.setFont (font (12.0f));
    // May wrap to two lines and be squeezed to 80 percent of its width to fit a narrow grid.
    g.drawFittedText ("Drag a bar's left edge to set when the part comes in, its right edge for how long it plays, the second "
                      "bar's left edge for how long it rests, the middle to slide it. Right-click for more. Click anywhere to "
                      "move the cursor (while playing it jumps). Play or Space starts from the cursor; Enter returns to the "
                      "start. Shaded = a repeat of the Key/Scale Arrangement. "
                          + shortcutKeyName() + "+Z undoes.",
                      juce::Rectangle<int> (14, h - 32, w - 28, 30), juce::Justification::topLeft, 2, 0.8f);
}
