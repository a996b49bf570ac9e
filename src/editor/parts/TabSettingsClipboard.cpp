/*
 * Copies the settings of one editor tab and pastes them into the same tab of another part, or
 * between a part and the master effects. A table maps each section key to its parameter ids and
 * tells whether part rules or a drum pattern go along. Copying stores normalised values and copies
 * of the part data in CopiedTabSettings; pasting writes them to whatever is selected then, inside
 * one undo transaction. Both refuse a section that is not available at the moment, and the menu
 * offers pasting only for the section that was copied.
 */
#include "editor/parts/TabSettingsClipboard.h"

#include "engine/GenerativeTemplate.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"

namespace
{
// Joins sections into one for the ".all" keys. An id found in two of them is kept once, so a paste
// does not set it twice, and a flag is set if one of them has it. at() throws for an unknown key,
// so the joined sections must already be in the map.
TabSettingSection unionOf (const std::map<juce::String, TabSettingSection>& sections, std::initializer_list<const char*> keys)
{
    TabSettingSection joined;
    for (const auto* key : keys)
    {
        const auto& s = sections.at (key);
        for (const auto& id : s.parameterIds)
            joined.parameterIds.addIfNotAlreadyThere (id);
        joined.includesRules = joined.includesRules || s.includesRules;
        joined.includesDrumPattern = joined.includesDrumPattern || s.includesDrumPattern;
    }
    return joined;
}

// The begin and end calls let the host treat the change as one complete gesture, as it does when a
// user moves a control. The value is normalised, from 0 to 1.
void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

const std::map<juce::String, TabSettingSection>& tabSettingSections()
{
    // Built on the first call and kept for the life of the program, so references to its sections
    // stay valid.
    static const auto sections = []
    {
        std::map<juce::String, TabSettingSection> s;
        s["gen.performance"] = { { "generativeRest", "generativeArticulation", "generativeMicroDelay", "generativePartGain",
                                   "generativePartPan", "generativeVelocityMin", "generativeVelocityMax" } };
        s["gen.runs"] = { { "generativePhraseLength", "generativePhraseLengthRange", "generativeRunProbability",
                            "generativeRunRoundRobinCount", "generativeRunNoteLength", "generativeRandomizeRunNoteLength" } };
        s["gen.chords"] = { { "generativeChordMode", "generativeChordType", "generativeArpStyle", "generativeChordRate",
                              "generativeVoicing", "generativeChordArpProbability" } };
        s["gen.lookahead"] = { { "generativeLookAheadWatchPart", "generativeLookAheadMode", "generativeLookAheadSync",
                                 "generativeLookAheadMeasures", "generativeLookAheadProbability", "generativePauseTargetPart" } };
        // Rules are part data and not parameters, so the id list is empty and only the flag tells
        // the copy to take them.
        s["gen.rules"] = { {}, true, false };
        s["midi.performance"] = { { "generativeMidiPlayPercent", "generativeMicroDelay", "generativeMidiArticulation",
                                    "generativePartGain", "generativePartPan", "generativeMidiVelocityMin",
                                    "generativeMidiVelocityMax" } };
        s["midi.melody"] = { { "generativeMidiMelodyOnly", "generativeMidiNoteLengthQuantize", "generativeMidiSnapTriplets",
                               "generativeMidiSnapToScale", "generativePauseTargetPart" } };
        // Likewise without parameters: the lanes, steps, resolution and swing are read from the
        // part itself.
        s["drum.pattern"] = { {}, false, true };
        s["drum.mix"] = { { "generativeRest", "generativeMicroDelay", "generativePartGain", "generativePartPan",
                            "generativeVelocityMin", "generativeVelocityMax" } };
        // The "fx." prefix matters: tabSettingsAvailable uses it to tell what may be copied for
        // the master effects. A further effect section also has to be named in isEffectParameter.
        s["fx.reverb"] = { { "generativeReverbEnabled", "generativeReverbType", "generativeReverbRoomSize",
                             "generativeReverbDamping", "generativeReverbMix", "generativeReverbDiffuseSharp",
                             "generativeReverbBeforeDelay", "generativeReverbFreeze" } };
        s["fx.delay"] = { { "generativeDelayEnabled", "generativeDelayType", "generativeDelayTime", "generativeDelayFeedback",
                            "generativeDelayMix", "generativeDelaySyncEnabled", "generativeDelaySyncDivision" } };
        s["fx.chorus"] = { { "generativeChorusEnabled", "generativeChorusType", "generativeChorusRate", "generativeChorusDepth",
                             "generativeChorusMix", "generativeChorusSyncEnabled", "generativeChorusSyncDivision" } };
        s["arrange"] = { { "generativeArrangeEnter", "generativeArrangeLength", "generativeArrangeRest" } };
        // Has to come after the single sections, which unionOf looks up in s.
        s["gen.all"] = unionOf (s, { "gen.performance", "gen.runs", "gen.chords", "gen.lookahead", "gen.rules" });
        s["midi.all"] = unionOf (s, { "midi.performance", "midi.melody" });
        s["drum.all"] = unionOf (s, { "drum.pattern", "drum.mix" });
        return s;
    }();
    return sections;
}

bool isEffectParameter (const juce::String& parameterId)
{
    const auto& sections = tabSettingSections();
    for (const auto* key : { "fx.reverb", "fx.delay", "fx.chorus" })
        if (sections.at (key).parameterIds.contains (parameterId))
            return true;
    return false;
}

// Gives for example "Part 3 (Bass)", or "Part 3" for an automatic name. copyTabSettings keeps it
// as text, so the menu goes on naming the source as it was when copied, even if that part is
// renamed or moved later.
juce::String describeControlOwner (VeskSamplerAudioProcessor& processor)
{
    if (processor.isMasterFxEditing())
        return "Master FX";
    const auto index = processor.getSelectedPartIndex();
    auto label = "Part " + juce::String (index + 1);
    const auto& name = processor.getPartClamped (index).name;
    if (! isAutomaticPartName (name))
        label << " (" << name << ")";
    return label;
}

// With the master effects being edited, only effect sections apply; otherwise one existing part is
// enough. The kind of the part is not looked at here, which is why the drum steps test isDrumPart
// themselves.
bool tabSettingsAvailable (VeskSamplerAudioProcessor& processor, const juce::String& sectionKey)
{
    if (processor.isMasterFxEditing())
        return sectionKey.startsWith ("fx.");
    return processor.getPartCount() > 0;
}

juce::PopupMenu buildTabMenu (const CopiedTabSettings& copied, const juce::String& sectionKey, const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Copy " + title + " Settings");
    // The keys have to be equal: a copy of "gen.runs" cannot be pasted as "gen.all", although the
    // latter contains it. The item stays visible but disabled.
    if (copied.hasCopy && copied.sectionKey == sectionKey)
        menu.addItem (2, "Paste " + title + " Settings (from " + copied.sourceLabel + ")");
    else
        menu.addItem (2, "Paste " + title + " Settings", false);
    menu.addSeparator();
    // Clearing does not depend on the section, so a copy made in another tab can be dropped from
    // here.
    if (copied.hasCopy)
        menu.addItem (3, "Clear Copied Settings (from " + copied.sourceLabel + ")");
    else
        menu.addItem (3, "Clear Copied Settings", false);
    return menu;
}

bool copyTabSettings (VeskSamplerAudioProcessor& processor, CopiedTabSettings& copied, const juce::String& sectionKey)
{
    const auto& sections = tabSettingSections();
    const auto found = sections.find (sectionKey);
    // Refuses before anything is cleared, so a copy that fails leaves the earlier one usable.
    if (found == sections.end() || ! tabSettingsAvailable (processor, sectionKey))
        return false;
    const auto& section = found->second;

    // Drops what the previous copy held; otherwise its rules or drum pattern could be pasted along
    // with the new values.
    copied.clear();
    copied.hasCopy = true;
    copied.sectionKey = sectionKey;
    copied.sourceLabel = describeControlOwner (processor);
    for (const auto& id : section.parameterIds)
        if (auto* parameter = processor.parameters.getParameter (id))
            copied.values.push_back ({ id, parameter->getValue() });

    const auto master = processor.isMasterFxEditing();
    const auto s = processor.getSelectedPartIndex();
    if (section.includesRules && ! master)
    {
        copied.hasRules = true;
        copied.rules = processor.rulesOfPart (s);
    }
    if (section.includesDrumPattern && ! master && processor.isDrumPart (s))
    {
        // Held while all five fields are copied, so that lanes, steps and swing belong to the same
        // state of the part.
        const juce::ScopedLock lock (processor.getPartSyncLock());
        const auto& part = processor.getPartClamped (s);
        copied.hasDrumPattern = true;
        copied.drumLanes = part.drumLanes;
        copied.drumSteps = part.drumSteps;
        copied.drumResolution = part.drumResolution;
        copied.drumSwing = part.drumSwing;
        copied.drumSwingUnit = part.drumSwingUnit;
    }
    return true;
}

bool pasteTabSettings (VeskSamplerAudioProcessor& processor, const CopiedTabSettings& copied,
                       const juce::String& sectionKey, const juce::String& title)
{
    // The refusals come before beginTransaction, so a transaction that was begun also reaches
    // endTransaction.
    if (! copied.hasCopy || copied.sectionKey != sectionKey || ! tabSettingsAvailable (processor, sectionKey))
        return false;

    auto& history = processor.getUndoHistory();
    history.beginTransaction ("Paste " + title + " Settings");
    for (const auto& value : copied.values)
        if (auto* parameter = processor.parameters.getParameter (value.parameterId))
            setWithGesture (*parameter, value.normalisedValue);

    // Fixed here and captured by value below, so undo and redo go to the part that was pasted
    // into, whichever part is selected by then.
    const auto s = processor.getSelectedPartIndex();
    auto& p = processor;
    if (copied.hasRules)
    {
        const auto previous = processor.rulesOfPart (s);
        // Equal rules are not written again, and a step is recorded only when the processor
        // accepted the new ones. The redo function keeps its own copy of the rules, because copied
        // can be cleared or refilled before it runs.
        if (previous != copied.rules && processor.setPartRules (s, copied.rules))
            history.perform ("Paste Rules", [&p, s, previous] { p.setPartRules (s, previous); },
                             [&p, s, rules = copied.rules] { p.setPartRules (s, rules); });
    }
    if (copied.hasDrumPattern && processor.isDrumPart (s))
    {
        struct Pattern
        {
            std::vector<DrumLane> lanes;
            int steps, resolution;
            float swing;
            int swingUnit;
        };
        // Used for the paste itself, for undo and for redo. It captures the processor and the
        // index, not the local variables that are gone when the history calls it.
        auto apply = [&p, s] (const Pattern& pattern)
        {
            // Copied before the move because the pattern is const and may be applied again on a
            // later undo or redo.
            auto lanes = pattern.lanes;
            p.setPartDrumLanes (s, std::move (lanes));
            p.setPartDrumSettings (s, pattern.steps, pattern.resolution, pattern.swing, pattern.swingUnit);
        };
        Pattern previous;
        {
            // The lock covers only the reading of the old pattern; the block ends before apply
            // calls the setters.
            const juce::ScopedLock lock (processor.getPartSyncLock());
            const auto& part = processor.getPartClamped (s);
            previous = { part.drumLanes, part.drumSteps, part.drumResolution, part.drumSwing, part.drumSwingUnit };
        }
        const Pattern pasted { copied.drumLanes, copied.drumSteps, copied.drumResolution, copied.drumSwing, copied.drumSwingUnit };
        // previous has to be read before this line, or undo would bring back the pasted pattern.
        // Unlike the rules, the pattern is not compared first, so pasting an equal one still
        // records a step.
        apply (pasted);
        history.perform ("Paste Drum Pattern", [apply, previous] { apply (previous); }, [apply, pasted] { apply (pasted); });
    }
    history.endTransaction();
    return true;
}
