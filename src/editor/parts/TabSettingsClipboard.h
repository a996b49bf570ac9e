#pragma once

#include "engine/GenerativePart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

class VeskSamplerAudioProcessor;

// A section of a tab whose settings can be copied from one part and pasted onto another: host
// parameters, optionally with the part's rule tables or its drum pattern.
struct TabSettingSection
{
    juce::StringArray parameterIds;
    bool includesRules = false;
    bool includesDrumPattern = false;
};

// Every section by key ("gen.performance", "fx.delay", "drum.all" ...), built on first use.
const std::map<juce::String, TabSettingSection>& tabSettingSections();

// Whether the ID belongs to one of the three effect sections.
bool isEffectParameter (const juce::String& parameterId);

// The one copy of a section's settings the window holds.
struct CopiedTabSettings
{
    struct Value
    {
        juce::String parameterId;
        float normalisedValue = 0.0f;
    };

    bool hasCopy = false;
    juce::String sectionKey, sourceLabel;
    std::vector<Value> values;
    bool hasRules = false;
    PartRules rules;
    bool hasDrumPattern = false;
    std::vector<DrumLane> drumLanes;
    int drumSteps = 0, drumResolution = 0;
    float drumSwing = 0.0f;
    int drumSwingUnit = 0;

    void clear() { *this = CopiedTabSettings {}; }
};

// "Master FX" while the effects edit the master, else "Part 2" or "Part 2 (Bass)".
juce::String describeControlOwner (VeskSamplerAudioProcessor& processor);

// The tab menus and their copy and paste serve only effect sections while the master effects are
// edited, and otherwise need at least one part.
bool tabSettingsAvailable (VeskSamplerAudioProcessor& processor, const juce::String& sectionKey);

// Copy, paste and clear for one section, with the paste naming where the copy came from.
juce::PopupMenu buildTabMenu (const CopiedTabSettings& copied, const juce::String& sectionKey, const juce::String& title);

// Takes the snapshot of a section from the selected part (or the master effects); false for an
// unknown key or an unavailable section, keeping the old copy.
bool copyTabSettings (VeskSamplerAudioProcessor& processor, CopiedTabSettings& copied, const juce::String& sectionKey);

// Writes the copy onto the selected part (or the master effects) as one undo step named
// "Paste <title> Settings"; false without a copy of this section.
bool pasteTabSettings (VeskSamplerAudioProcessor& processor, const CopiedTabSettings& copied,
                       const juce::String& sectionKey, const juce::String& title);
