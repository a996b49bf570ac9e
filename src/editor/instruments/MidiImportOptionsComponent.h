#pragma once

#include "ui/widgets/SmallDisplays.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The options panel of the MIDI import chooser: the grid the imported notes' lengths are
// quantised to. It always starts at "Off" and ignores the file highlighted in the chooser.
class MidiImportOptionsComponent : public juce::FilePreviewComponent
{
public:
    MidiImportOptionsComponent();

    // 0 Off, 1 Quarter, 2 8th, 3 16th, 4 32nd: the choices of the quantize parameter.
    int quantizeIndex() const { return gridList.getSelectedId() - 1; }

    juce::ComboBox& getGridList() noexcept { return gridList; }

    void resized() override;
    void selectedFileChanged (const juce::File&) override {}

private:
    juce::Label caption;
    ClickAwayComboBox gridList;

    JUCE_DECLARE_NON_COPYABLE (MidiImportOptionsComponent)
};
