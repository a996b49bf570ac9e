/*
 * Maps an automation lane between its own units and pixels, and turns mouse gestures on the plot
 * into edits of its points. A press picks or inserts a point and freezes the plotted range, each
 * drag then writes straight into the owner's working lane and its row texts, and only the release
 * hands the lane to apply. A right-click takes a shorter path and applies a changed copy at once.
 * Painting reads the same lane through the same mapping, so what is drawn and what is hit agree.
 * The points must be sorted by x throughout, since the range and the drag limits rely on it.
 */
#include "editor/tools/AutomationLaneEditor.h"

#include "editor/tools/CallOutTexts.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

#include <cmath>

using Graph = AutomationLaneEditor::Graph;

// Level 1 is the top edge and level 0 the bottom. With left 34, width 400 and a range of 1..5, x =
// 3 lands at 34 + 2 * 400 / 4 = 234. The division needs xMax above xMin, which plotArea ensures in
// both modes.
juce::Point<float> Graph::PlotArea::toScreen (float x, float y) const
{
    return { left + (x - xMin) * width / (xMax - xMin), top + height - y * height };
}

float Graph::PlotArea::xAt (float screenX) const
{
    // A component too narrow for its margins has a plot width of 0, so the inverse falls back to
    // xMin instead of dividing by zero.
    return width > 0.0f ? xMin + (xMax - xMin) * (screenX - left) / width : xMin;
}

float Graph::PlotArea::yAt (float screenY) const
{
    return height > 0.0f ? (top + height - screenY) / height : 0.0f;
}

Graph::~Graph() = default;

Graph::PlotArea Graph::plotArea() const
{
    // During a drag the range stays as it was at the press. Otherwise moving the last Timeline
    // point would change xMax, and the scale would slide under the mouse.
    if (dragging)
        return frozenArea;

    PlotArea area;
    area.left = 34.0f;
    area.top = 10.0f;
    area.width = (float) juce::jmax (getWidth() - 68, 0);
    area.height = (float) juce::jmax (getHeight() - 20, 0);
    const auto& lane = owner->lane;
    if (lane.mode == AutomationLane::loop)
    {
        area.xMin = 0.0f;
        // A loop that glides back shows its whole cycle, twice the length: 4 bars give 0..8. The
        // floor of 0.01 keeps the range from being empty.
        area.xMax = (lane.snapBack ? 1.0f : 2.0f) * juce::jmax (lane.length, 0.01f);
    }
    else
    {
        area.xMin = 1.0f;
        // One bar is left free after the last point: a last point at 6.5 gives 7.5, while one at 3
        // still gives 5.
        area.xMax = lane.points.empty() ? 5.0f : juce::jmax (5.0f, lane.points.back().x + 1.0f);
    }
    return area;
}

void Graph::mouseDown (const juce::MouseEvent& e)
{
    auto& lane = owner->lane;
    if (lane.mode == AutomationLane::off || lane.points.empty())
        return;

    const auto area = plotArea();
    const auto mouse = e.position;
    int hit = -1;
    // A point counts as hit within 10 pixels. The strict comparison below lets the earlier of two
    // equally near points win.
    auto nearest = 10.0f;
    for (size_t i = 0; i < lane.points.size(); ++i)
    {
        const auto distance = area.toScreen (lane.points[i].x, lane.points[i].y).getDistanceFrom (mouse);
        if (distance < nearest)
        {
            nearest = distance;
            hit = (int) i;
        }
    }

    if (e.mods.isPopupMenu())
    {
        if (hit < 0)
            return;
        auto copy = lane;
        copy.points.erase (copy.points.begin() + hit);
        // Removing the last point also switches the lane off, so no playing mode is left with an
        // empty shape.
        if (copy.points.empty())
            copy.mode = AutomationLane::off;
        owner->apply (copy);
        return;
    }

    // Frozen before a point is inserted, because the new point could widen the range: one placed
    // at 4.8 in 1..5 would stretch it to 5.8.
    frozenArea = area;
    dragging = true;
    dragIndex = hit;
    if (hit < 0)
    {
        const auto inside = mouse.x >= area.left && mouse.x < area.left + area.width && mouse.y >= area.top
                            && mouse.y < area.top + area.height;
        const auto x = area.xAt (mouse.x);
        // The second half of a gliding loop is drawn but holds no points, so a press there starts
        // no drag.
        if (! inside || (lane.mode == AutomationLane::loop && x > lane.length))
        {
            dragging = false;
            return;
        }
        const AutomationLane::Point point { x, juce::jlimit (0.0f, 1.0f, area.yAt (mouse.y)) };
        auto at = lane.points.begin();
        // Goes past points with an equal x, so the new one is placed after them and the order
        // holds.
        while (at != lane.points.end() && at->x <= point.x)
            ++at;
        dragIndex = (int) (at - lane.points.begin());
        lane.points.insert (at, point);
        owner->rebuildRows();
    }
    // Runs on the press too, so a new or picked point moves to the snapped mouse position before
    // any movement.
    dragPointTo (mouse, e.mods.isShiftDown());
}

void Graph::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragPointTo (e.position, e.mods.isShiftDown());
}

void Graph::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    // The drag state is cleared before apply, so everything reached from there sees the live range
    // and no drag in progress.
    dragging = false;
    dragIndex = -1;
    owner->apply (owner->lane);
}

void Graph::dragPointTo (juce::Point<float> position, bool fine)
{
    auto& lane = owner->lane;
    // The index was taken at the press, so it is checked again in case the lane has fewer points
    // by now.
    if (dragIndex < 0 || dragIndex >= (int) lane.points.size())
        return;

    const auto index = (size_t) dragIndex;
    const auto isLoop = lane.mode == AutomationLane::loop;
    // A point can't pass its neighbours, which keeps the lane sorted and dragIndex on the same
    // point for the whole drag.
    const auto lower = index > 0 ? lane.points[index - 1].x : (isLoop ? 0.0f : 1.0f);
    const auto upper = index + 1 < lane.points.size() ? lane.points[index + 1].x
                                                      : (isLoop ? lane.length : frozenArea.xMax);
    const auto snap = fine ? 0.01f : 0.125f;
    // Steps are 1/8 bar, or 0.01 when fine: 2.3 becomes round (18.4) / 8 = 2.25. Limiting comes
    // after rounding, so a point can meet a neighbour that lies off the grid. The inner jmax keeps
    // the limits in order when the previous point lies beyond the loop's length.
    const auto x = juce::jlimit (lower, juce::jmax (lower, upper), std::round (frozenArea.xAt (position.x) / snap) * snap);
    const auto y = juce::jlimit (0.0f, 1.0f, frozenArea.yAt (position.y));
    lane.points[index] = { x, y };

    if (index < owner->rows.size())
    {
        // Updated even when the slot is empty, because a row made later takes its texts from here.
        owner->rowPoints[index] = { x, y };
        if (auto* row = owner->rows[index].get())
        {
            row->bar.setText (formatBarNumber (x + owner->rowBarOffset), false);
            row->level.setText (formatLaneLevel (owner->target, y), false);
            row->bar.edited = row->level.edited = false;
        }
    }
    repaint();
}

// Folds x into one cycle. With a length of 4 and no snap back, x = 6 is halfway from the end level
// to the start level, and x = 9 is the same as x = 1.
float Graph::levelAt (double x) const
{
    const auto& lane = owner->lane;
    if (lane.mode != AutomationLane::loop)
        return lane.interpolate (x);
    const auto p = juce::jmax (x, 0.0);
    const auto len = (double) juce::jmax (lane.length, 0.01f);
    if (lane.snapBack)
        return lane.interpolate (std::fmod (p, len));
    const auto q = std::fmod (p, 2.0 * len);
    if (q <= len)
        return lane.interpolate (q);
    const auto end = lane.interpolate (len);
    return end + (lane.interpolate (0.0) - end) * (float) ((q - len) / len);
}

void Graph::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    const auto& lane = owner->lane;
    if (lane.mode == AutomationLane::off || lane.points.empty())
    {
        g.setColour (Palette::dimText);
        g.setFont (juce::Font (12.0f));
        g.drawText ("No shape yet", getLocalBounds(), juce::Justification::centred);
        return;
    }

    const auto area = plotArea();
    const juce::Rectangle<float> plot (area.left, area.top, area.width, area.height);
    const auto isLoop = lane.mode == AutomationLane::loop;

    if (isLoop && lane.snapBack)
    {
        g.setColour (Palette::dimText);
        g.setFont (juce::Font (10.5f));
        g.drawText ("snaps back to the start", plot.withHeight (14.0f), juce::Justification::centredRight);
    }
    else if (isLoop)
    {
        const auto backStart = area.toScreen (juce::jmax (lane.length, 0.01f), 0.0f).x;
        const auto back = plot.withLeft (juce::jlimit (plot.getX(), plot.getRight(), backStart));
        g.setColour (Palette::white.withAlpha ((juce::uint8) 0x0d));
        g.fillRect (back);
        g.setColour (Palette::dimText);
        g.setFont (juce::Font (10.5f));
        g.drawText ("glides back", back.withHeight (juce::jmin (area.height, 14.0f)), juce::Justification::centred);
    }

    g.setColour (Palette::dimText.withAlpha ((juce::uint8) 0x59));
    for (auto level : { 0.0f, 0.5f, 1.0f })
        g.fillRect (plot.getX(), area.toScreen (0.0f, level).y, plot.getWidth(), 1.0f);

    g.setColour (Palette::dimText);
    g.setFont (juce::Font (10.0f));
    g.drawText (formatLaneLevel (owner->target, 1.0f), juce::Rectangle<float> (0.0f, area.top - 6.0f, 32.0f, 12.0f),
                juce::Justification::centredRight);
    g.drawText (formatLaneLevel (owner->target, 0.0f),
                juce::Rectangle<float> (0.0f, area.top + area.height - 6.0f, 32.0f, 12.0f),
                juce::Justification::centredRight);

    juce::Path shape;
    // Sampled in 240 equal steps rather than from point to point, so the glide back comes from
    // levelAt like the rest of the curve.
    for (int i = 0; i <= 240; ++i)
    {
        const auto x = area.xMin + (double) i * (area.xMax - area.xMin) / 240.0;
        const auto at = area.toScreen ((float) x, levelAt (x));
        if (i == 0)
            shape.startNewSubPath (at);
        else
            shape.lineTo (at);
    }
    g.setColour (Palette::blueAccent);
    g.strokePath (shape, juce::PathStrokeType (2.0f));

    for (size_t i = 0; i < lane.points.size(); ++i)
    {
        const auto at = area.toScreen (lane.points[i].x, lane.points[i].y);
        const auto dragged = dragging && (int) i == dragIndex;
        const auto radius = dragged ? 5.0f : 3.5f;
        g.setColour (dragged ? Palette::white : Palette::blueAccent);
        g.fillEllipse (at.x - radius, at.y - radius, 2.0f * radius, 2.0f * radius);
    }

    auto& processor = owner->processor;
    if (processor.isPlaying())
    {
        const auto measures = processor.getPlayheadMeasures();
        // A loop wraps the playhead over its cycle. In Timeline mode bar 1 is where the part
        // enters: with an entry measure of 3, a playhead at 2.0 gives 2 - 2 + 1 = 1. Before the
        // entry the position is below xMin, so no line is drawn.
        const auto position = isLoop ? std::fmod (measures, (lane.snapBack ? 1.0 : 2.0) * juce::jmax (lane.length, 0.01f))
                                     : measures - juce::jmax (owner->entryMeasure() - 1, 0) + 1.0;
        if (position >= area.xMin && position <= area.xMax)
        {
            g.setColour (Palette::white.withAlpha ((juce::uint8) 0xb2));
            g.fillRect (area.toScreen ((float) position, 0.0f).x, area.top, 1.0f, area.height);
        }
    }
}
