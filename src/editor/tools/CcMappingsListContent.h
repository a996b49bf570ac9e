#pragma once

#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The MIDI CC Mappings window's content: one row per external-control mapping (its source and the
// parameter it drives) with a "Clear" button that removes every mapping of that parameter, and
// "Clear All" below. The rows show the list as it was at the last rebuild; the window's height is
// set once, from the number of rows when it opened. Message thread only.
class CcMappingsListContent : public juce::Component
{
public:
    explicit CcMappingsListContent (VeskSamplerAudioProcessor& processor);
    ~CcMappingsListContent() override;

    // The content's height for a number of rows: 28 per row and 70, within 90..520.
    static int heightFor (int rows);

    // Rows again from a copy of the processor's mappings, laid out again.
    void rebuild();

    int getNumRows() const noexcept { return (int) rows.size(); }

    void resized() override;

private:
    struct Row
    {
        juce::Label label;
        juce::TextButton clear { "Clear" };
    };

    // The rows' own buttons delete themselves in a rebuild, so theirs waits for the message loop.
    void postRebuild();

    VeskSamplerAudioProcessor& processor;
    std::vector<std::unique_ptr<Row>> rows;
    juce::TextButton clearAllButton { "Clear All" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CcMappingsListContent)
};
