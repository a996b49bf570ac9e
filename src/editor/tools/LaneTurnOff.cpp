/*
 * Turns an automation lane off while letting the user choose the level its knob keeps.
 * askWhereToLeaveKnobThenTurnOff() copies the lane, has buildTurnOffMenu() work out three levels,
 * and shows them in a menu that answers later through a callback. Because time passes in between,
 * the callback first checks that the processor still exists, and leaveKnobAt() then checks that
 * the part index still means the same part. The levels are normalised throughout and become
 * readable values only in the menu text.
 */
#include "editor/tools/LaneTurnOff.h"

#include "editor/DialogSeam.h"
#include "editor/tools/CallOutTexts.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <algorithm>
#include <utility>

namespace
{
// Starts at 1 because a juce::PopupMenu reports 0 when it is dismissed. The three levels stay next
// to each other and before Cancel, since the menu callback tests for them as a range.
enum TurnOffItem
{
    highestItem = 1,
    lowestItem,
    presentItem,
    cancelItem
};

// The count check and the read happen under one lock, so the part cannot go away between them. A
// missing part gives 1, which means no shift in presentLevel().
int entryMeasureOf (VeskSamplerAudioProcessor& processor, int part)
{
    const juce::ScopedLock lock (processor.getPartSyncLock());
    if (part < 0 || part >= processor.getPartCount())
        return 1;
    return processor.getPartClamped (part).arrangeEnterMeasure;
}

// Prefers the value the engine is applying during playback, and otherwise reads the lane at the
// playhead. A timeline lane is read relative to its part's entry: with entry measure 5 and the
// playhead at 6.5, the lane is read at 2.5. Entries below 1 shift nothing.
float presentLevel (VeskSamplerAudioProcessor& processor, int part, AutomationTarget target, const AutomationLane& lane)
{
    float live = 0.0f;
    if (processor.isPlaying() && processor.getEngine().laneValue (part, (int) target, live))
        return AutomationLane::toNormalised ((int) target, live);

    auto position = processor.getPlayheadMeasures();
    if (lane.mode == AutomationLane::timeline)
        position -= std::max (entryMeasureOf (processor, part) - 1, 0);
    return lane.valueAt (position);
}

// Sets the knob of the lane's part as one gesture, which the history records. The knob shows the
// selected part, so the lane's part is selected first; a part that is gone keeps its knob.
void leaveKnobAt (VeskSamplerAudioProcessor& processor, int part, std::pair<juce::uint32, juce::uint32> generations,
                  const juce::String& id, float level)
{
    // The generations were taken when the menu opened. If either has changed, the same index may
    // now belong to a different part, so no knob is touched.
    if (generations != std::make_pair (processor.getTemplateGeneration(), processor.getPartLayoutGeneration())
        || part < 0 || part >= processor.getPartCount())
        return;
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
        return;
    if (processor.getSelectedPartIndex() != part)
        processor.selectPart (part);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (level);
    parameter->endChangeGesture();
}
} // namespace

juce::String automationKnobParameterId (AutomationTarget target)
{
    switch (target)
    {
        case AutomationTarget::Cutoff: return "generativeFilterCutoff";
        case AutomationTarget::Resonance: return "generativeFilterResonance";
        case AutomationTarget::Volume: return "generativePartGain";
        case AutomationTarget::Pan: return "generativePartPan";
    }
    return {};
}

juce::String automationTargetName (AutomationTarget target)
{
    switch (target)
    {
        case AutomationTarget::Cutoff: return "Cutoff";
        case AutomationTarget::Resonance: return "Resonance";
        case AutomationTarget::Volume: return "Volume";
        case AutomationTarget::Pan: return "Pan";
    }
    return {};
}

// Highest and lowest come from the lane's points, not from the curve between them. A lane without
// points gives an empty menu and zero levels, and returning early keeps the iterators below from
// being read at the end of an empty list.
TurnOffChoices buildTurnOffMenu (VeskSamplerAudioProcessor& processor, int part, AutomationTarget target,
                                 const AutomationLane& lane)
{
    TurnOffChoices choices;
    if (lane.points.empty())
        return choices;

    const auto [low, high] = std::minmax_element (lane.points.begin(), lane.points.end(),
                                                  [] (const auto& a, const auto& b) { return a.y < b.y; });
    choices.highest = high->y;
    choices.lowest = low->y;
    choices.present = presentLevel (processor, part, target, lane);

    choices.menu.addSectionHeader ("Where should the " + automationTargetName (target) + " stay?");
    choices.menu.addItem (highestItem, "Highest (" + formatAutomationValue (target, choices.highest) + ")");
    choices.menu.addItem (lowestItem, "Lowest (" + formatAutomationValue (target, choices.lowest) + ")");
    choices.menu.addItem (presentItem, "Present (" + formatAutomationValue (target, choices.present) + ")");
    choices.menu.addSeparator();
    choices.menu.addItem (cancelItem, "Cancel");
    return choices;
}

void askWhereToLeaveKnobThenTurnOff (vesk::DialogSeam& seam, VeskSamplerAudioProcessor& processor, int part,
                                     AutomationTarget target, std::function<void()> turnOff,
                                     std::function<void()> cancel, juce::Component* attachTo)
{
    jassert (turnOff != nullptr);
    const auto lane = processor.getAutomationLane (part, target);
    // There is no level to ask about here, so turnOff runs directly and this function opens no
    // undo transaction around it.
    if (lane.mode == AutomationLane::off || lane.points.empty())
    {
        turnOff();
        return;
    }

    auto choices = buildTurnOffMenu (processor, part, target, lane);
    auto options = juce::PopupMenu::Options();
    if (attachTo != nullptr)
        options = options.withTargetComponent (attachTo);

    // Holds what it needs by value, the processor behind its lifetime token: the editor that asked
    // may be gone by the time the user picks, and so may the processor.
    seam.showMenu (choices.menu, options,
                   [&processor, alive = processor.getLifetimeToken(), generations = std::make_pair (processor.getTemplateGeneration(), processor.getPartLayoutGeneration()),
                    id = automationKnobParameterId (target), part, highest = choices.highest,
                    lowest = choices.lowest, present = choices.present, turnOff = std::move (turnOff),
                    cancel = std::move (cancel)] (int result)
                   {
                       // Has to come first: the processor is captured by reference, and everything
                       // below uses it.
                       if (alive.expired())
                           return;
                       // Catches both 0 for a dismissed menu and the Cancel item.
                       if (result < highestItem || result > presentItem)
                       {
                           if (cancel)
                               cancel();
                           return;
                       }
                       // These are the levels the menu displayed; "present" does not follow
                       // playback while the menu is open.
                       const auto level = result == highestItem ? highest : result == lowestItem ? lowest : present;
                       auto& history = processor.getUndoHistory();
                       // Groups the knob move and turnOff into a single undo step. turnOff runs
                       // even when leaveKnobAt() found its part gone and did nothing.
                       history.beginTransaction ("Turn off automation");
                       leaveKnobAt (processor, part, generations, id, level);
                       turnOff();
                       history.endTransaction();
                   });
}
