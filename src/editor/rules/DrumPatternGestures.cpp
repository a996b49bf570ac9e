/*
 * Turns presses, drags, wheel moves and menu picks on the drum grid into lane edits. A gesture or
 * menu first takes a HeldLane, which is the part index, lane index and key, and stillHeld compares
 * it with the current selection before an edit lands. Single-lane edits pass through editHeldLane,
 * while clearing the grid and removing a lane make the same check and then call editLanes
 * directly. A bar drag or a painting stroke keeps its state in members from mouseDown to mouseUp
 * and runs inside a gesture transaction. Menus answer later, through a callback that carries the
 * HeldLane taken when they opened.
 */
#include "editor/rules/DrumPatternPanel.h"

#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <cmath>

namespace vesk::rules
{
namespace
{
// The velocity a painted step gets, equal to what "Normal" in the cell menu writes.
constexpr int paintOnVelocity = 95;
// In pixels: the pointer must move more than this, so 4 or more, before a press on a lane box
// becomes a bar drag. Anything less remains a click and toggles mute.
constexpr int barDragSlop = 3;

// Resets the stored steps to silent, certain and unratcheted. Mute, solo, volume and the Euclidean
// settings stay as they are.
void clearSteps (DrumLane& lane)
{
    lane.velocities.fill (0);
    lane.probabilities.fill (100);
    lane.ratchets.fill (1);
}
} // namespace

//==================================================================================================
DrumPatternPanel::HeldLane DrumPatternPanel::holdLane (int lane) const
{
    const auto* part = selectedPart();
    // An invalid lane gives an empty HeldLane; the menus test its part for a negative value before
    // they index the lanes.
    if (part == nullptr || ! juce::isPositiveAndBelow (lane, (int) part->drumLanes.size()))
        return {};
    return { selectedPartIndex(), lane, part->drumLanes[(size_t) lane].key };
}

// The key is compared as well as the index because lanes shift when others are added, removed or
// sorted. If lane 3 was held on key 42 and lane 1 is then removed, index 3 holds another drum or
// none, and the edit is dropped.
bool DrumPatternPanel::stillHeld (const HeldLane& held) const
{
    const auto* part = selectedPart();
    return part != nullptr && held.part >= 0 && held.part == selectedPartIndex()
           && juce::isPositiveAndBelow (held.lane, (int) part->drumLanes.size())
           && part->drumLanes[(size_t) held.lane].key == held.key;
}

// Does nothing when the lane has gone, so callers need not check first. The range check in
// stillHeld is also what makes the index below valid.
void DrumPatternPanel::editHeldLane (const HeldLane& held, const std::function<void (DrumLane&)>& edit)
{
    if (stillHeld (held))
        editLanes ([&] (std::vector<DrumLane>& lanes) { edit (lanes[(size_t) held.lane]); });
}

//==================================================================================================
void DrumPatternPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto target = findTargetAt (e.getPosition());
    const auto* part = selectedPart();
    if (target.kind == Target::None || part == nullptr)
        return;

    const auto right = e.mods.isRightButtonDown();
    const auto held = holdLane (target.lane);
    // Read before any edit. A right click on a plain lane turns Euclidean on and opens the editor;
    // testing the lane's new state instead would turn it straight off again.
    const auto wasEuclidean = part->drumLanes[(size_t) target.lane].euclidean;

    switch (target.kind)
    {
        case Target::LaneBox:
            if (right)
            {
                showLaneMenu (target.lane);
                return;
            }
            // Nothing is edited yet: mouseDrag may turn the press into a bar drag, otherwise
            // mouseUp toggles mute.
            pressedLane = target.lane;
            pressX = e.x;
            draggingBar = false;
            pressed = held;
            return;

        case Target::EuclidBox:
            if (! wasEuclidean)
                editHeldLane (held, [] (DrumLane& lane) { lane.euclidean = true; });
            if (right && wasEuclidean)
                editHeldLane (held, [] (DrumLane& lane) { lane.euclidean = false; });
            else
                showEuclideanEditor (target.lane, *this);
            return;

        case Target::Step:
            // The hits of a Euclidean lane are computed rather than taken from its stored steps,
            // so a click on a cell opens the editor instead of painting.
            if (wasEuclidean)
            {
                showEuclideanEditor (target.lane, *this);
                return;
            }
            if (right)
            {
                showCellMenu (target.lane, target.step);
                return;
            }
            // The first cell decides the whole stroke: starting on a silent step paints 95,
            // starting on a sounding one erases.
            paintValue = part->drumLanes[(size_t) target.lane].velocities[(size_t) target.step] == 0 ? paintOnVelocity : 0;
            painting = true;
            paintPart = held.part;
            lastPaintedLane = target.lane;
            lastPaintedStep = target.step;
            // Opened before the first edit and closed in mouseUp, so this cell belongs to the same
            // transaction as those painted by dragging.
            openGestureTransaction (paintTransaction, "Drum Pattern");
            editHeldLane (held, [this, step = target.step] (DrumLane& lane) { lane.velocities[(size_t) step] = (std::uint8_t) paintValue; });
            return;

        case Target::None:
            return;
    }
}

void DrumPatternPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedLane >= 0)
    {
        // The threshold counts once. After that the bar follows the pointer even back to where the
        // press began. A plain click opens no transaction, which is why mouseUp closes one just
        // when draggingBar is set.
        if (! draggingBar && std::abs (e.x - pressX) > barDragSlop)
        {
            draggingBar = true;
            openGestureTransaction (barTransaction, showsVelocity (pressedLane) ? "Drum Velocity" : "Drum Volume");
        }
        // The bar stays with the lane that was pressed, even when the pointer wanders over other
        // rows.
        if (draggingBar && stillHeld (pressed))
            setLaneBarFromX (pressedLane, (float) e.x);
        return;
    }

    // A stroke stops painting once another part is selected.
    if (! painting || paintPart != selectedPartIndex())
        return;

    const auto target = findTargetAt (e.getPosition());
    const auto* part = selectedPart();
    if (target.kind != Target::Step || part == nullptr || (target.lane == lastPaintedLane && target.step == lastPaintedStep))
        return;
    const auto& lane = part->drumLanes[(size_t) target.lane];
    if (lane.euclidean)
        return;

    lastPaintedLane = target.lane;
    lastPaintedStep = target.step;
    const auto velocity = lane.velocities[(size_t) target.step];
    // Changes just the cells in the opposite state, so painting across an accent of 127 does not
    // flatten it to 95. The lane is held afresh, since a stroke may cross several lanes.
    if ((paintValue > 0 && velocity == 0) || (paintValue == 0 && velocity > 0))
        editHeldLane (holdLane (target.lane),
                      [this, step = target.step] (DrumLane& l) { l.velocities[(size_t) step] = (std::uint8_t) paintValue; });
}

void DrumPatternPanel::mouseUp (const juce::MouseEvent&)
{
    if (pressedLane >= 0)
    {
        if (draggingBar)
            closeGestureTransaction (barTransaction);
        else
            editHeldLane (pressed, [] (DrumLane& lane) { lane.muted = ! lane.muted; });
        pressedLane = -1;
        pressed = {};
        draggingBar = false;
    }

    if (painting)
        closeGestureTransaction (paintTransaction);
    painting = false;
    paintPart = -1;
}

void DrumPatternPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (selectedPart() == nullptr)
        return;
    auto offset = scrollOffset;
    // Scrolls one lane per wheel event, whatever the size of the movement.
    if (wheel.deltaY > 0.0f)
        --offset;
    else if (wheel.deltaY < 0.0f)
        ++offset;
    offset = juce::jlimit (0, maxScrollOffset(), offset);
    if (offset != scrollOffset)
    {
        scrollOffset = offset;
        repaint();
    }
}

void DrumPatternPanel::setLaneBarFromX (int lane, float x)
{
    const auto* part = selectedPart();
    const auto row = lane - scrollOffset;
    if (part == nullptr || ! juce::isPositiveAndBelow (lane, (int) part->drumLanes.size())
        || ! juce::isPositiveAndBelow (row, grid().visibleRows()))
        return;

    // The lane box starts at the panel's left edge, so x needs no offset. Clamping lets a drag run
    // past either end and hold the bar there.
    const auto t = juce::jlimit (0.0f, 1.0f, x / (float) Grid::laneBoxWidth);
    const auto held = holdLane (lane);
    if (showsVelocity (lane))
    {
        // The lowest level is 1, so the velocity bar cannot reach 0; a quarter of the width gives
        // 31.75, rounded to 32.
        const auto level = juce::jlimit (1, 127, juce::roundToInt (t * 127.0f));
        editHeldLane (held, [level] (DrumLane& l) { l.velocityLevel = level; });
        return;
    }
    // The width spans -12 to +6 dB. Two thirds across is 0 dB, a gain of 1, and the right end is a
    // gain of about 2. The left end is set to 0, full silence, rather than the 0.25 that -12 dB
    // would give.
    const auto dB = 18.0f * t - 12.0f;
    const auto volume = dB > -12.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f;
    editHeldLane (held, [volume] (DrumLane& l) { l.volume = volume; });
}

//==================================================================================================
void DrumPatternPanel::showCellMenu (int laneIndex, int step)
{
    const auto* part = selectedPart();
    const auto held = holdLane (laneIndex);
    if (part == nullptr || held.part < 0 || ! juce::isPositiveAndBelow (step, DrumLane::maxSteps))
        return;

    const auto& lane = part->drumLanes[(size_t) laneIndex];
    const int v = lane.velocities[(size_t) step], c = lane.probabilities[(size_t) step], r = lane.ratchets[(size_t) step];

    juce::PopupMenu menu;
    menu.addSectionHeader (laneName (lane.key) + ", step " + juce::String (step + 1));
    // The four ranges meet without gaps, so one item is ticked for any velocity. The values
    // onCellMenuResult writes, 0, 45, 95 and 127, each fall in the range of their own item.
    menu.addItem (1, "Off", true, v == 0);
    menu.addItem (2, "Ghost note (soft)", true, v >= 1 && v <= 60);
    menu.addItem (3, "Normal", true, v >= 61 && v <= 119);
    menu.addItem (4, "Accent (loud)", true, v >= 120);
    menu.addSeparator();
    menu.addSectionHeader ("Chance it plays");
    // Item numbers run 10 to 13 for 100, 75, 50 and 25 percent, and onCellMenuResult reverses the
    // sum: 11 gives 100 - 25 = 75. Chance and ratchet can be picked on sounding steps alone.
    for (const auto chance : { 100, 75, 50, 25 })
        menu.addItem (10 + (100 - chance) / 25, juce::String (chance) + "%", v > 0, c == chance);
    menu.addSeparator();
    menu.addSectionHeader ("Ratchet");
    for (int count = 1; count <= 4; ++count)
        menu.addItem (20 + count, count == 1 ? juce::String ("1x (off)") : juce::String (count) + "x", v > 0, r == count);
    menu.addSeparator();
    menu.addItem (30, "Clear Entire Grid");

    // The answer may come after the panel is gone, hence the SafePointer; 0 means the menu closed
    // without a choice.
    dialogs.showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                      [safe = juce::Component::SafePointer<DrumPatternPanel> (this), held, step] (int result)
                      {
                          if (safe != nullptr && result != 0)
                              safe->onCellMenuResult (held, step, result);
                      });
}

void DrumPatternPanel::onCellMenuResult (const HeldLane& held, int step, int result)
{
    if (! juce::isPositiveAndBelow (step, DrumLane::maxSteps))
        return;

    if (result == 30)
    {
        // Although this clears every lane, the clicked one must still be there, which ties the
        // clear to the part the menu opened on.
        if (stillHeld (held))
            editLanes ([] (std::vector<DrumLane>& lanes)
                       {
                           for (auto& lane : lanes)
                               clearSteps (lane);
                       });
        return;
    }

    std::function<void (DrumLane&)> edit;
    const auto s = (size_t) step;
    switch (result)
    {
        // Turning a step off keeps its chance and ratchet, so they apply again when it is switched
        // back on.
        case 1: edit = [s] (DrumLane& l) { l.velocities[s] = 0; }; break;
        case 2: edit = [s] (DrumLane& l) { l.velocities[s] = 45; }; break;
        case 3: edit = [s] (DrumLane& l) { l.velocities[s] = 95; }; break;
        case 4: edit = [s] (DrumLane& l) { l.velocities[s] = 127; }; break;
        case 10: case 11: case 12: case 13:
            edit = [s, chance = (std::uint8_t) (100 - 25 * (result - 10))] (DrumLane& l) { l.probabilities[s] = chance; };
            break;
        case 21: case 22: case 23: case 24:
            edit = [s, count = (std::uint8_t) (result - 20)] (DrumLane& l) { l.ratchets[s] = count; };
            break;
        default: return;
    }
    editHeldLane (held, edit);
}

void DrumPatternPanel::showLaneMenu (int laneIndex)
{
    const auto* part = selectedPart();
    const auto held = holdLane (laneIndex);
    if (part == nullptr || held.part < 0)
        return;

    const auto& lane = part->drumLanes[(size_t) laneIndex];
    const auto velocityMode = showsVelocity (laneIndex);

    juce::PopupMenu menu;
    menu.addSectionHeader (laneName (lane.key));
    menu.addItem (1, lane.muted ? "Unmute" : "Mute");
    menu.addItem (2, lane.solo ? "Unsolo" : "Solo");
    menu.addSeparator();
    menu.addItem (3, "Clear the pattern");
    menu.addItem (4, "Randomize the pattern");
    menu.addItem (5, "Euclidean...");
    menu.addSeparator();
    menu.addItem (8, "Adjust Volume", true, ! velocityMode);
    menu.addItem (6, "Reset Volume");
    menu.addSeparator();
    menu.addItem (9, "Adjust Velocity", true, velocityMode);
    menu.addItem (10, "Reset Velocity");
    menu.addSeparator();
    menu.addItem (11, "Replace this drum...");
    menu.addItem (7, "Remove this drum");

    // Taken now because the pointer will have moved onto a menu item by the time one is picked;
    // "Replace this drum..." opens the chooser here.
    const auto at = juce::Desktop::getMousePosition();
    dialogs.showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                      [safe = juce::Component::SafePointer<DrumPatternPanel> (this), held, at] (int result)
                      {
                          if (safe != nullptr && result != 0)
                              safe->onLaneMenuResult (held, result, at);
                      });
}

void DrumPatternPanel::onLaneMenuResult (const HeldLane& held, int result, juce::Point<int> screenPosition)
{
    // Covers the cases that do not go through editHeldLane: removing the lane, switching its bar
    // and opening the chooser.
    if (! stillHeld (held))
        return;

    switch (result)
    {
        case 1: editHeldLane (held, [] (DrumLane& l) { l.muted = ! l.muted; }); break;
        case 2: editHeldLane (held, [] (DrumLane& l) { l.solo = ! l.solo; }); break;
        case 3: editHeldLane (held, clearSteps); break;
        case 4: randomizeLane (held); break;
        case 5:
            editHeldLane (held, [] (DrumLane& l) { l.euclidean = true; });
            showEuclideanEditor (held.lane, *this);
            break;
        case 6: editHeldLane (held, [] (DrumLane& l) { l.volume = 1.0f; }); break;
        case 7:
            editLanes ([&held] (std::vector<DrumLane>& lanes) { lanes.erase (lanes.begin() + held.lane); });
            break;
        case 8:
            // Which bar a lane shows is the panel's own state, not part of the lane, so it needs a
            // repaint of its own. It is filed by part and key, so a change in lane order does not
            // move it to another drum.
            velocityBarLanes.erase ({ held.part, held.key });
            repaint();
            break;
        case 9:
            velocityBarLanes.insert ({ held.part, held.key });
            repaint();
            break;
        case 10: editHeldLane (held, [] (DrumLane& l) { l.velocityLevel = 127; }); break;
        case 11: showDrumChooser (held.lane, { screenPosition.x, screenPosition.y, 1, 1 }); break;
        default: break;
    }
}

void DrumPatternPanel::randomizeLane (const HeldLane& held)
{
    const auto* part = selectedPart();
    if (part == nullptr)
        return;
    const auto steps = juce::jlimit (0, DrumLane::maxSteps, part->drumSteps);
    juce::Random random;
    editHeldLane (held, [&random, steps] (DrumLane& lane)
                  {
                      // Ratchets are reset over the full array, but velocities are rewritten
                      // within the part's step count alone. Chances are kept.
                      lane.ratchets.fill (1);
                      for (int i = 0; i < steps; ++i)
                      {
                          // Draws 0 to 99, so a step sounds 30 times in 100. A draw of 12 gives
                          // 127 on step 4, the start of a group of four, and 95 on step 5; a draw
                          // of 30 gives silence.
                          const auto r = random.nextInt (100);
                          lane.velocities[(size_t) i] = (std::uint8_t) (r < 30 ? (i % 4 == 0 ? 127 : 95) : 0);
                      }
                  });
}
} // namespace vesk::rules
