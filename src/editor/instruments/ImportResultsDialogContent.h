#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VeskSamplerAudioProcessor;

// The content of the "Auto-Map Import Results" window: the per-file results of the import under
// review, with its actions.
class ImportResultsDialogContent : public juce::Component
{
public:
    explicit ImportResultsDialogContent (VeskSamplerAudioProcessor& processor);
    ~ImportResultsDialogContent() override;

    std::function<void()> onFinished;
    std::function<void (juce::Component& anchor)> onSave;
    std::function<void()> onCancelImport;
    std::function<void()> onKeyboardModeChanged;
    std::function<void (int note)> onHighlightNote;
    std::function<void (const juce::String& error)> onError;

    void rebuildRows();

private:
    VeskSamplerAudioProcessor& processor;
    juce::TextButton cancelImportButton { "Cancel Import" }, saveButton { "Save..." };

    JUCE_DECLARE_NON_COPYABLE (ImportResultsDialogContent)
};
