#pragma once

#include "sampler/AutoMapping.h"
#include "ui/widgets/SmallDisplays.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The two options shown inside the Auto-Map folder chooser: how the folder is mapped and where a
// melodic file's root comes from. The chooser's completion reads them when it closes, so a choice
// changed while the chooser is open is the one used. The highlighted folder is ignored.
class AutoMapPitchSourceOptionsComponent : public juce::FilePreviewComponent
{
public:
    AutoMapPitchSourceOptionsComponent();
    ~AutoMapPitchSourceOptionsComponent() override;

    AutoMapping::MappingMode getMappingMode() const;
    AutoMapping::PitchSource getPitchSource() const;

    void resized() override;
    void selectedFileChanged (const juce::File&) override {}

    juce::Label mappingCaption { {}, "Mapping" };
    ClickAwayComboBox mappingBox;
    juce::Label pitchCaption { {}, "Pitch Source" };
    ClickAwayComboBox pitchSourceBox;

    static constexpr int panelWidth = 320, panelHeight = 112;

private:
    JUCE_DECLARE_NON_COPYABLE (AutoMapPitchSourceOptionsComponent)
};
