/*
 * Lets the user edit one automation lane, that of one target on one part, through mode, loop and
 * chance controls, a graph and a scrolling list of point rows. The edit handlers copy `lane`,
 * change the copy and pass it to apply(), which sorts, clamps and stores it and then posts
 * refreshFromLane() to redraw the controls. A timer compares `lane` with the processor's copy to
 * pick up outside changes, and holds a refresh back while a text field has focus. Row components
 * are made for the part of the list in view; `rowPoints` and `rowBarOffset` stand in for the rest.
 * The two generation numbers tell whether the part index still refers to the parts the lane was
 * read from.
 */
#include "editor/tools/AutomationLaneEditor.h"

#include "editor/DialogSeam.h"
#include "editor/tools/CallOutTexts.h"
#include "editor/tools/LaneTurnOff.h"
#include "editor/tools/LenientNumbers.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace
{
// Ids start at 1 because a JUCE ComboBox uses 0 for "nothing selected".
enum ModeId
{
    offId = 1,
    loopId,
    timelineId
};

// The unit shown over the level column; an enum value outside the four cases gives an empty
// string.
juce::String levelUnit (AutomationTarget target)
{
    switch (target)
    {
        case AutomationTarget::Cutoff: return "Hz";
        case AutomationTarget::Resonance: return "Q";
        case AutomationTarget::Volume: return "dB";
        case AutomationTarget::Pan: return "-1 left to 1 right";
    }
    return {};
}

void setUpSmallLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (12.0f));
    label.setColour (juce::Label::textColourId, Palette::dimText);
}

// A refreshed field is clean, and leaves a field the user is in alone.
void showInField (CommitField& field, const juce::String& text)
{
    if (! field.hasKeyboardFocus (true))
        field.setText (text, false);
    field.edited = false;
}

// Drops what a field would still commit: used before the field goes.
void disarm (CommitField& field)
{
    // With no callback left, the focus loss that comes with removing a field cannot start a
    // commit.
    field.onCommit = nullptr;
    field.edited = false;
}
} // namespace

AutomationLaneEditor::AutomationLaneEditor (VeskSamplerAudioProcessor& p, int partIndex, AutomationTarget t,
                                            vesk::DialogSeam& dialogSeam)
    : processor (p), seam (dialogSeam), part (partIndex), target (t)
{
    lane = processor.getAutomationLane (part, target);
    // Remembered beside the lane so that readFromCurrentParts() can later tell whether the parts
    // have changed since this read.
    templateGeneration = processor.getTemplateGeneration();
    partLayoutGeneration = processor.getPartLayoutGeneration();

    // Parts are counted from 0 in code and from 1 on screen.
    title.setText ("Part " + juce::String (part + 1) + "  -  " + automationTargetName (target) + " automation",
                   juce::dontSendNotification);
    title.setFont (juce::Font (16.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (title);

    modeCombo.addItem ("Off", offId);
    modeCombo.addItem ("Loop", loopId);
    modeCombo.addItem ("Timeline", timelineId);
    modeCombo.setTooltip ("Off: the knob is its own.  Loop: a sweep that repeats and glides back.  Timeline: points at chosen bars.");
    modeCombo.onChange = [this] { modeChosen(); };

    endCombo.addItem ("Glide back", 1);
    endCombo.addItem ("Snap back", 2);
    endCombo.setTooltip ("Glide back: the level glides back to the start over the same length (a smooth sweep).  "
                         "Snap back: it jumps to the start at once and plays the shape again (a dip, then a snap back).");
    endCombo.onChange = [this] { endChosen(); };

    setUpSmallLabel (modeLabel, "Mode");
    setUpSmallLabel (lengthLabel, "Loop length (bars)");
    setUpSmallLabel (endLabel, "At the end");
    setUpSmallLabel (chanceLabel, "Plays (% of cycles)");
    setUpSmallLabel (barColumnLabel, {});
    setUpSmallLabel (levelColumnLabel, "Level (" + levelUnit (target) + ")");

    for (auto* field : { &loopLengthField, &chanceField })
    {
        field->setJustification (juce::Justification::centredLeft);
        field->setSelectAllWhenFocused (true);
    }
    loopLengthField.setTooltip ("0.25 to 64 bars. Changing it stretches the shape to fit.");
    loopLengthField.onCommit = [this] { commitLoopLength(); };
    chanceField.setTooltip ("How often each pass of the loop plays. 100 = every time.");
    chanceField.onCommit = [this] { commitChance(); };

    graph.owner = this;
    viewport.onVisibleAreaChanged = [this] { showRowsInView(); };
    // The false keeps ownership here: rowContainer is a member, so the viewport must not delete
    // it.
    viewport.setViewedComponent (&rowContainer, false);
    viewport.setScrollBarsShown (true, false);

    addPointButton.onClick = [this] { addPoint(); };
    clearPointsButton.onClick = [this] { clearPoints(); };

    help.setFont (juce::Font (11.5f));
    help.setColour (juce::Label::textColourId, Palette::dimText.withAlpha ((juce::uint8) 0xd9));
    help.setJustificationType (juce::Justification::topLeft);

    // The list type is spelled out because the controls are of different classes and a plain
    // braced list of their addresses would not deduce a common pointer type.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &modeLabel, &modeCombo, &lengthLabel, &loopLengthField, &endLabel, &endCombo, &chanceLabel, &chanceField,
             &graph, &barColumnLabel, &levelColumnLabel, &viewport, &addPointButton, &clearPointsButton, &help })
        addAndMakeVisible (c);

    // The viewport still has no height here, so this sets up empty row slots; the first visible
    // rows are made when setSize() leads to resized() and layoutRows().
    refreshFromLane();
    setSize (400, 572);
    // In milliseconds, so the lane is checked about 20 times a second.
    startTimer (50);
}

AutomationLaneEditor::~AutomationLaneEditor()
{
    // Stopped first so that no tick can refresh or rebuild rows during teardown.
    stopTimer();
    // Typed but not committed is dropped: nothing may commit while the fields go.
    disarm (loopLengthField);
    disarm (chanceField);
    // The viewport could still report a change of its visible area while it is taken down, and
    // that would create rows in a half-destroyed editor.
    viewport.onVisibleAreaChanged = nullptr;
    for (auto& row : rows)
        if (row != nullptr)
        {
            disarm (row->bar);
            disarm (row->level);
        }
}

void AutomationLaneEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

// Fixed heights are cut from the top and then from the bottom, and the row list gets what is left:
// at the 572 pixel height set in the constructor that is 120 pixels, between four and five rows.
// The loop controls keep their space when hidden, so changing mode moves nothing.
void AutomationLaneEditor::resized()
{
    auto area = getLocalBounds().reduced (14, 12);
    title.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);

    const auto labelledRow = [&area] (juce::Label& label, juce::Component& control, int controlWidth, int gapAfter)
    {
        auto row = area.removeFromTop (26);
        label.setBounds (row.removeFromLeft (110));
        control.setBounds (row.removeFromLeft (controlWidth));
        area.removeFromTop (gapAfter);
    };
    labelledRow (modeLabel, modeCombo, 150, 6);
    labelledRow (lengthLabel, loopLengthField, 80, 4);
    labelledRow (endLabel, endCombo, 150, 4);
    labelledRow (chanceLabel, chanceField, 80, 8);

    graph.setBounds (area.removeFromTop (130));
    area.removeFromTop (8);

    auto columns = area.removeFromTop (18);
    columns.removeFromLeft (4);
    barColumnLabel.setBounds (columns.removeFromLeft (98));
    levelColumnLabel.setBounds (columns.removeFromLeft (150));

    auto buttons = area.removeFromBottom (28);
    addPointButton.setBounds (buttons.removeFromLeft (120));
    buttons.removeFromLeft (8);
    clearPointsButton.setBounds (buttons.removeFromLeft (120));
    area.removeFromBottom (6);
    help.setBounds (area.removeFromBottom (76));

    area.removeFromBottom (6);
    viewport.setBounds (area);
    layoutRows();
}

// Stores an edited copy of the lane. If the parts have changed since the lane was read, the edit
// is dropped, because the index may now mean another part; the refresh that follows then shows
// what is really there.
void AutomationLaneEditor::apply (AutomationLane newLane)
{
    if (readFromCurrentParts())
    {
        newLane.sortAndClamp();
        // Updated at once, before the posted refresh, so another edit in the meantime builds on
        // this one and the timer does not take it for an outside change.
        lane = newLane;
        processor.setAutomationLane (part, target, lane);
    }
    // Posted: a commit arrives from inside a field that the refresh may delete.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AutomationLaneEditor> (this)]
                                     {
                                         // The editor may have been closed before this message
                                         // runs.
                                         if (safe != nullptr)
                                             safe->refreshFromLane();
                                     });
}

// Reads the lane again and brings the controls in line with it. The selections are set without
// notification, otherwise a refresh would call modeChosen() or endChosen() as if the user had
// picked something.
void AutomationLaneEditor::refreshFromLane()
{
    lane = processor.getAutomationLane (part, target);
    templateGeneration = processor.getTemplateGeneration();
    partLayoutGeneration = processor.getPartLayoutGeneration();
    const auto isLoop = lane.mode == AutomationLane::loop;

    modeCombo.setSelectedId (isLoop ? loopId : lane.mode == AutomationLane::timeline ? timelineId : offId,
                             juce::dontSendNotification);
    showInField (loopLengthField, juce::String (lane.length, 2));
    showInField (chanceField, juce::String (juce::roundToInt (lane.chance * 100.0f)));
    endCombo.setSelectedId (lane.snapBack ? 2 : 1, juce::dontSendNotification);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &lengthLabel, &loopLengthField, &endLabel, &endCombo, &chanceLabel, &chanceField })
        c->setVisible (isLoop);
    barColumnLabel.setText (isLoop ? "Into loop (bars)" : "Bar", juce::dontSendNotification);

    // With the lane off, the graph, rows and point buttons are hidden as well, leaving the mode
    // choice and the help text.
    const auto on = lane.mode != AutomationLane::off;
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &barColumnLabel, &levelColumnLabel, &viewport, &graph, &addPointButton, &clearPointsButton })
        c->setVisible (on);

    const juce::String dragHelp = "Drag the dots (Shift = fine), click the graph to add one, right-click a dot to remove it. ";
    if (isLoop)
        help.setText ("Loop: the shape plays over the length above, then "
                          + juce::String (lane.snapBack ? "snaps back to its start at once and plays again"
                                                        : "glides straight back to its start over the same length")
                          + ", and repeats on the bar. " + dragHelp + "Record it with the red A in the header.",
                      juce::dontSendNotification);
    else if (on)
        help.setText ("Timeline: the level moves in a straight line between points, holds the first level before the "
                      "first and the last after the last. Bar 8.5 is halfway through bar 8. "
                      "The first point sits where this part enters (bar "
                          + juce::String (entryMeasure()) + " now) and the bars follow the part when you move it. "
                          + dragHelp + "Recording with the red A stamps your moves at the bars where you made them.",
                      juce::dontSendNotification);
    else
        help.setText ("Choose Loop or Timeline to automate this control. While a lane plays it replaces the knob; "
                      "turn the knob yourself and it is yours until the next Play.",
                      juce::dontSendNotification);

    // Rebuilding would delete the field being typed in, so it waits: the timer sees rowsStale and
    // refreshes once the focus has left. A changed number of points cannot wait, as commitRows()
    // writes one point per row and would bring back the old count.
    if (isEditingText() && rows.size() == lane.points.size())
        rowsStale = true;
    else
        rebuildRows();
    graph.repaint();
}

// What to add to a stored timeline position to get the bar shown. Stored bar 1 is the bar where
// the part enters, so with entry at bar 5 the offset is 4 and a stored 1.0 shows as 5. Loop
// positions are shown as stored, and an entry below 2 adds nothing.
float AutomationLaneEditor::timelineBarOffset() const
{
    if (lane.mode != AutomationLane::timeline)
        return 0.0f;
    const auto entry = entryMeasure();
    return entry < 2 ? 0.0f : (float) (entry - 1);
}

bool AutomationLaneEditor::isEditingText() const
{
    if (loopLengthField.hasKeyboardFocus (true) || chanceField.hasKeyboardFocus (true))
        return true;
    // Only text fields count; focus on a row's remove button does not hold back a refresh.
    for (auto* child : rowContainer.getChildren())
        if (dynamic_cast<CommitField*> (child) != nullptr && child->hasKeyboardFocus (true))
            return true;
    return false;
}

// The level, on the lane's normalised scale, that new points start from when there is none to
// copy. It falls back to the middle, 0.5, if the parameter is not found.
float AutomationLaneEditor::currentKnobLevel() const
{
    auto* value = processor.parameters.getRawParameterValue (automationKnobParameterId (target));
    if (value == nullptr)
        return 0.5f;

    // The knob shows the selected part; another part's level is its own field.
    auto plain = value->load();
    {
        // The lock covers both the range check and the read, so the part cannot go between the
        // two.
        const juce::ScopedLock lock (processor.getPartSyncLock());
        if (part >= 0 && part < processor.getPartCount() && part != processor.getSelectedPartIndex())
        {
            const auto& p = processor.getPartClamped (part);
            plain = target == AutomationTarget::Cutoff      ? p.filterCutoff
                    : target == AutomationTarget::Resonance ? p.filterResonance
                    : target == AutomationTarget::Volume    ? p.gainDb
                                                            : p.pan;
        }
    }
    return AutomationLane::toNormalised ((int) target, plain);
}

// The bar where the part enters, or 1 if the index no longer refers to a part.
int AutomationLaneEditor::entryMeasure() const
{
    const juce::ScopedLock lock (processor.getPartSyncLock());
    if (part < 0 || part >= processor.getPartCount())
        return 1;
    return processor.getPartClamped (part).arrangeEnterMeasure;
}

// Throws away all row components and starts again from the current lane. Fields are disarmed
// before they are removed, because losing focus on removal could otherwise commit old text into
// the new lane.
void AutomationLaneEditor::rebuildRows()
{
    rowsStale = false;
    rowBarOffset = timelineBarOffset();

    for (auto& row : rows)
        if (row != nullptr)
        {
            disarm (row->bar);
            disarm (row->level);
        }
    rowContainer.removeAllChildren();
    rows.clear();

    // A snapshot of what the rows stand for. The slots start out null, and layoutRows() fills the
    // ones in view.
    rowPoints = lane.points;
    rows.resize (rowPoints.size());
    layoutRows();
}

// Builds the row for one slot from rowPoints and rowBarOffset, so both must be set and the index
// must lie within rowPoints. The edited flags are cleared after the texts are set, so that filling
// a field does not count as typing.
std::unique_ptr<AutomationLaneEditor::PointRow> AutomationLaneEditor::makeRow (size_t index)
{
    auto row = std::make_unique<PointRow>();
    row->bar.setText (formatBarNumber (rowPoints[index].x + rowBarOffset), false);
    row->level.setText (formatLaneLevel (target, rowPoints[index].y), false);
    row->bar.edited = row->level.edited = false;
    row->bar.onCommit = [this] { commitRows(); };
    row->level.onCommit = [this] { commitRows(); };
    row->remove.setTooltip ("Remove this point");
    row->remove.onClick = [this, index] { removePoint (index); };
    rowContainer.addAndMakeVisible (row->bar);
    rowContainer.addAndMakeVisible (row->level);
    rowContainer.addAndMakeVisible (row->remove);
    return row;
}

void AutomationLaneEditor::layoutRows()
{
    // Each row takes 26 pixels, and the height never drops below one row even with no points.
    rowContainer.setSize (viewport.getMaximumVisibleWidth(), 26 * juce::jmax ((int) rows.size(), 1));
    // Called directly because setting an unchanged size gives no callback from the viewport, and
    // after a rebuild the slots are still empty.
    showRowsInView();
}

// Makes the rows the viewport shows and lets go of those scrolled away, but never of a row the
// user is typing in.
void AutomationLaneEditor::showRowsInView()
{
    const auto view = viewport.getViewArea();
    const auto count = (int) rows.size();
    // The first row rounds down and the end rounds up, so rows partly in view are included. With a
    // view from 60 to 160, first is 60 / 26 = 2 and last is 185 / 26 = 7, which gives rows 2 to 6.
    const auto first = juce::jlimit (0, count, view.getY() / 26);
    const auto last = juce::jlimit (first, count, (view.getBottom() + 25) / 26);

    for (int i = 0; i < count; ++i)
    {
        auto& row = rows[(size_t) i];
        const auto inView = i >= first && i < last;
        if (row == nullptr && inView)
            row = makeRow ((size_t) i);
        else if (row != nullptr && ! inView && ! row->bar.hasKeyboardFocus (true) && ! row->level.hasKeyboardFocus (true))
        {
            disarm (row->bar);
            disarm (row->level);
            row.reset();
        }
    }

    // Rows are placed by their index, so one kept alive by focus outside the view stays at its own
    // position in the list.
    const auto width = rowContainer.getWidth();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i] == nullptr)
            continue;
        juce::Rectangle<int> line (0, 26 * (int) i + 1, width, 24);
        line.removeFromLeft (2);
        rows[i]->bar.setBounds (line.removeFromLeft (90));
        line.removeFromLeft (8);
        rows[i]->level.setBounds (line.removeFromLeft (142));
        line.removeFromLeft (8);
        rows[i]->remove.setBounds (line.removeFromLeft (26));
    }
}

void AutomationLaneEditor::RowViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged != nullptr)
        onVisibleAreaChanged();
}

void AutomationLaneEditor::timerCallback()
{
    // A refresh during a drag would replace the lane under the dot being moved.
    if (graph.isDragging())
        return;

    const auto current = processor.getAutomationLane (part, target);
    // Moving the part changes the bar numbers shown without changing the lane, so a lane
    // comparison alone would miss it.
    if (timelineBarOffset() != rowBarOffset)
        rowsStale = true;

    const auto changed = laneDiffers (current) || rowsStale || ! readFromCurrentParts();
    // While a field has focus the change is not lost: the same test is made again on the next
    // tick.
    if (changed && ! isEditingText())
        refreshFromLane();
    else if (lane.mode != AutomationLane::off && ! lane.points.empty() && processor.isPlaying())
        graph.repaint();
}

// False once the template or the part layout has changed since the last read. The part is held as
// a plain index, which may then point at a different part.
bool AutomationLaneEditor::readFromCurrentParts() const
{
    return processor.getTemplateGeneration() == templateGeneration
           && processor.getPartLayoutGeneration() == partLayoutGeneration;
}

// Exact float comparison fits here, since an untouched lane is the same stored values read again.
// The sizes are compared first, which keeps the index into the other lane's points within range.
bool AutomationLaneEditor::laneDiffers (const AutomationLane& other) const
{
    if (other.mode != lane.mode || other.length != lane.length || other.chance != lane.chance
        || other.snapBack != lane.snapBack || other.points.size() != lane.points.size())
        return true;
    for (size_t i = 0; i < lane.points.size(); ++i)
        if (other.points[i].x != lane.points[i].x || other.points[i].y != lane.points[i].y)
            return true;
    return false;
}

void AutomationLaneEditor::endChosen()
{
    const auto snap = endCombo.getSelectedId() == 2;
    if (snap == lane.snapBack)
        return;
    auto copy = lane;
    copy.snapBack = snap;
    apply (copy);
}

// Stretches the shape with the loop: going from 4 to 8 bars doubles each position, so a point at 2
// moves to 4. The old length is the divisor, so it must be above zero and is overwritten only
// after the points are scaled.
void AutomationLaneEditor::commitLoopLength()
{
    const auto length = readLoopLength (loopLengthField.getText());
    auto copy = lane;
    if (copy.mode == AutomationLane::loop && copy.length > 0.0f)
        for (auto& point : copy.points)
            point.x *= length / copy.length;
    copy.length = length;
    apply (copy);
}

void AutomationLaneEditor::commitChance()
{
    auto copy = lane;
    copy.chance = readLoopChance (chanceField.getText());
    apply (copy);
}

// Any edited row rewrites the whole list of points from the texts. Rows with no component are
// formatted and read back in the same way, so the result does not depend on how far the list is
// scrolled.
void AutomationLaneEditor::commitRows()
{
    auto copy = lane;
    copy.points.clear();
    copy.points.reserve (rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (const auto& row = rows[i]; row != nullptr)
            copy.points.push_back (readRow (row->bar.getText(), row->level.getText()));
        else
            copy.points.push_back (readRow (formatBarNumber (rowPoints[i].x + rowBarOffset),
                                            formatLaneLevel (target, rowPoints[i].y)));
    apply (copy);
}

// A row reads back what its fields show, so a row out of view reads as the text it would show.
AutomationLane::Point AutomationLaneEditor::readRow (const juce::String& barText, const juce::String& levelText) const
{
    // Takes off the same offset makeRow() added, not a newly computed one, so a part moved in the
    // meantime does not shift its points. With an offset of 4, a stored 2.5 shows as 6.5 and reads
    // back as 2.5.
    return { (float) readLenientDecimal (barText) - rowBarOffset, readLaneLevel (target, levelText) };
}

void AutomationLaneEditor::removePoint (size_t index)
{
    if (index >= lane.points.size())
        return;
    auto copy = lane;
    copy.points.erase (copy.points.begin() + (std::ptrdiff_t) index);
    // Removing the last point also turns the lane off.
    if (copy.points.empty())
        copy.mode = AutomationLane::off;
    apply (copy);
}

void AutomationLaneEditor::addPoint()
{
    if (lane.mode == AutomationLane::off)
        return;
    const auto isLoop = lane.mode == AutomationLane::loop;
    // An eighth of the loop, but at least 0.05 bars, or one whole bar on a timeline: a 4 bar loop
    // steps by 0.5.
    const auto step = isLoop ? juce::jmax (lane.length * 0.125f, 0.05f) : 1.0f;
    auto copy = lane;
    // With no points the new one goes one step after the start, which is 0 in a loop and 1 on a
    // timeline. Otherwise it follows the last point at the same level.
    if (copy.points.empty())
        copy.points.push_back ({ isLoop ? step : 1.0f + step, currentKnobLevel() });
    else
        copy.points.push_back ({ copy.points.back().x + step, copy.points.back().y });
    apply (copy);
}

void AutomationLaneEditor::modeChosen()
{
    const auto id = modeCombo.getSelectedId();
    const auto newMode = id == loopId ? AutomationLane::loop : id == timelineId ? AutomationLane::timeline : AutomationLane::off;
    if (newMode == lane.mode)
        return;

    if (newMode == AutomationLane::off)
    {
        // The points are kept, so the shape is still there when the lane is turned on again. The
        // lane itself changes only once the question in turnOff() is answered.
        turnOff (true);
        return;
    }

    auto copy = lane;
    if (copy.points.empty())
    {
        // An empty lane starts as a flat line at the knob's level, so turning it on does not
        // change the sound by itself.
        const auto level = currentKnobLevel();
        if (newMode == AutomationLane::loop)
            copy.points = { { 0.0f, level }, { copy.length, level } };
        else
            copy.points = { { 1.0f, level }, { 2.0f, level } };
    }
    else if (lane.mode == AutomationLane::loop && newMode == AutomationLane::timeline)
    {
        // Loop positions count from 0 and timeline bars from 1.
        for (auto& point : copy.points)
            point.x += 1.0f;
    }
    else if (lane.mode == AutomationLane::timeline && newMode == AutomationLane::loop)
    {
        // The first point becomes the start of the loop, and the length is the span rounded up to
        // a quarter bar: 3.1 bars give ceil(12.4) / 4 = 3.25. The small subtraction keeps a float
        // error just above a whole quarter from adding another one. A single point has no span and
        // gets the minimum of 0.25.
        const auto first = copy.points.front().x;
        const auto span = copy.points.back().x - first;
        for (auto& point : copy.points)
            point.x -= first;
        copy.length = juce::jmax (0.25f, std::ceil (span * 4.0f - 1.0e-4f) / 4.0f);
    }
    copy.mode = newMode;
    apply (copy);
}

// Takes the same question as choosing Off, but drops the points once it is answered.
void AutomationLaneEditor::clearPoints()
{
    turnOff (false);
}

void AutomationLaneEditor::turnOff (bool keepPoints)
{
    // The answer may come after this editor has been closed, so both callbacks check the pointer
    // first.
    const juce::Component::SafePointer<AutomationLaneEditor> safe (this);
    std::function<void()> cancel;
    // When Off was picked, the combo box already shows it while the lane is still on, so
    // cancelling has to put the old mode back. Clearing the points moves no control beforehand and
    // needs no such step.
    if (keepPoints)
        cancel = [safe]
        {
            if (safe != nullptr)
                safe->refreshFromLane();
        };
    askWhereToLeaveKnobThenTurnOff (seam, processor, part, target,
                                    [safe, keepPoints]
                                    {
                                        if (safe == nullptr)
                                            return;
                                        // Copied when the answer arrives, not when the question is
                                        // asked, so lane changes read in the meantime are kept.
                                        auto copy = safe->lane;
                                        copy.mode = AutomationLane::off;
                                        if (! keepPoints)
                                            copy.points.clear();
                                        safe->apply (copy);
                                    },
                                    cancel, this);
}
