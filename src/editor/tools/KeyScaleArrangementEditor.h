#pragma once

#include "editor/tools/CommitField.h"
#include "engine/GenerativeTemplate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class VeskSamplerAudioProcessor;

// The call-out editor of the template's key/scale schedule: one row per change (measure, beat,
// key, scale, section), what happens at the end, and a repeated section. A schedule that does not
// start at Measure 1, Beat 1 is shown with a starting change in the template's key and scale, which
// reaches the template only with the user's first edit. Every edit goes to the processor at once
// and is one undo step "Key/Scale Arrangement"; the editor follows changes made
// elsewhere on a 250 ms timer, except while the user types a measure or a duration. Values typed
// but not committed when the editor goes are committed then.
class KeyScaleArrangementEditor : public juce::Component, private juce::Timer
{
public:
    // The schedule as the processor takes it.
    using ScheduleSnapshot = KeyScaleList;

    explicit KeyScaleArrangementEditor (VeskSamplerAudioProcessor& processor);
    ~KeyScaleArrangementEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    ScheduleSnapshot snapshot() const { return schedule; }
    // Pushes the working copy to the processor and posts a rebuild.
    void scheduleRefresh();
    // The end of every edit: pushes the working copy and records one undo step when it differs.
    void commit (const ScheduleSnapshot& before);
    // Reads the schedule back from the template and sets every control.
    void rebuildRows();
    void layoutRows();
    void readRows();
    void insertChangeAfter (int rowIndex);
    void removeChange (int rowIndex);
    void updateTitle();
    bool isEditingText() const;

    void fillChangeCombo (juce::ComboBox& combo, const juce::String& firstItem, int measure, double beat) const;
    static juce::String keyScaleChangeLabel (const KeyScaleChange& change);

    // The (section, number) pairs the section combos offer, in their order (id = position + 1).
    static const std::vector<std::pair<int, int>>& sectionChoices();
    static void fillSectionCombo (juce::ComboBox& combo);
    // The grouped scale list (id = mode + 1).
    static void fillScaleCombo (juce::ComboBox& combo);
    // How many beats the beat combos offer in a meter.
    static int beatChoices (int numerator, int denominator);

    struct ChangeRow
    {
        juce::TextButton insert { "+" };
        CommitField measure;
        juce::ComboBox beat, key, scale, section;
        juce::TextButton remove { "x" };
    };

    // The controls, for the tests.
    juce::Label title, endLabel, durationLabel, loopBackLabel, repeatLabel, loopEndLabel, firstEndingLabel;
    juce::Label measureColumn, beatColumn, keyColumn, scaleColumn, sectionColumn, help;
    juce::ComboBox endCombo, loopBackCombo, repeatCountCombo, loopEndCombo, firstEndingCombo;
    CommitField durationField;
    juce::TextButton scheduleButton { "Off" }, repeatButton { "Repeat a section: OFF" };
    juce::Viewport viewport;
    juce::Component rowContainer;
    std::vector<std::unique_ptr<ChangeRow>> rows;
    juce::TextButton clearAllButton { "Clear all" };

private:
    void timerCallback() override;
    bool templateDiffers() const;
    // The schedule as the template holds it: without the starting change while that is only shown.
    ScheduleSnapshot asStored (ScheduleSnapshot shown) const;
    void buildRows();
    void postRebuild();
    void setEnd();
    void setOuterDuration();
    void chooseLoopBack();
    void chooseRepeatCount();
    void chooseLoopEnd (juce::ComboBox& combo, int& measure, double& beat);
    double automaticDuration() const;

    VeskSamplerAudioProcessor& processor;
    ScheduleSnapshot schedule;
    int meterNumerator = 4, meterDenominator = 4;
    bool rowsStale = false;
    bool startShownOnly = false; // the first change was added for the view, not read from the template
    juce::uint32 templateGeneration = 0; // of the template the working copy was read from

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyScaleArrangementEditor)
};
