#pragma once

#include "editor/AlertToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The six moods of a template as tick boxes, three to a row, for the save question.
class MoodChecklist : public juce::Component
{
public:
    // The table order, which is also the order a template keeps its moods in.
    static const std::array<const char*, 6> moodNames;

    // A toggle whose box is outlined in the accent colour while it has the keyboard focus, so that
    // tabbing through the list shows where Space will tick.
    class MoodToggle : public AlertToggle
    {
    public:
        explicit MoodToggle (const juce::String& mood) : AlertToggle (mood) {}

        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    // Each toggle starts on when the list holds its name exactly.
    explicit MoodChecklist (const std::vector<juce::String>& currentMoods);

    // The ticked moods, in table order.
    std::vector<juce::String> getSelectedMoods() const;

    void resized() override;

    MoodToggle& toggle (int index) { return *toggles[(size_t) index]; }

private:
    std::array<std::unique_ptr<MoodToggle>, 6> toggles;

    JUCE_DECLARE_NON_COPYABLE (MoodChecklist)
};
