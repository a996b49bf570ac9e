#pragma once

#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct TemplateCheckItem;

// The Check Template window's content: what the processor's template checker finds, problems and
// notes, as a summary line and a report, checked again every second, on "Check again" and when the
// editor asks for the open window again; "Copy report" puts both texts on the clipboard. A report
// that did not change is left alone, so the refresh never moves what the user is reading. Message
// thread only.
class CheckTemplateDialogContent : public juce::Component, private juce::Timer
{
public:
    explicit CheckTemplateDialogContent (VeskSamplerAudioProcessor& processor);
    ~CheckTemplateDialogContent() override;

    void buildReport();

    // The summary line and the report text for the findings; the summary of a template with no
    // parts says so.
    static juce::String summaryFor (const std::vector<TemplateCheckItem>& findings, bool hasParts);
    static juce::String reportFor (const std::vector<TemplateCheckItem>& findings);

    void resized() override;

private:
    void timerCallback() override;
    void copyReport();

    VeskSamplerAudioProcessor& processor;
    juce::Label summaryLabel;
    juce::TextEditor reportBox;
    juce::TextButton checkAgainButton { "Check again" }, copyReportButton { "Copy report" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckTemplateDialogContent)
};
