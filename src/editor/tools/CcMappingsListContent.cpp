/*
 * Lists the processor's external-control mappings as rows and removes them on request. A button
 * changes the mappings first, and a rebuild then makes all rows anew from what is left, so the
 * rows are never edited in place. Clear All rebuilds directly, while a row's button has to defer
 * it.
 */
#include "editor/tools/CcMappingsListContent.h"

#include "control/ExternalControlMappings.h"

namespace
{
// The host parameter's name, or the ID itself when no parameter has it.
juce::String parameterName (VeskSamplerAudioProcessor& processor, const juce::String& paramID)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withID->paramID == paramID)
                return withID->getName (64);
    return paramID;
}
} // namespace

CcMappingsListContent::CcMappingsListContent (VeskSamplerAudioProcessor& p) : processor (p)
{
    clearAllButton.setComponentID ("clearAllButton");
    clearAllButton.onClick = [this]
    {
        processor.getExternalControlMappings().clearAll();
        // Rebuilding inside this click is possible because the button is a member and not one of
        // the rows being destroyed.
        rebuild();
    };
    addAndMakeVisible (clearAllButton);

    rebuild();
    // Comes after the first rebuild, as the height depends on the row count.
    setSize (380, heightFor ((int) rows.size()));
}

CcMappingsListContent::~CcMappingsListContent() = default;

int CcMappingsListContent::heightFor (int rowCount)
{
    // A row takes 26 pixels and a gap of 2. Three rows give 154, none gives 90 instead of 70, and
    // 17 would need 546 but get 520.
    return juce::jlimit (90, 520, 28 * rowCount + 70);
}

void CcMappingsListContent::rebuild()
{
    // Destroying the old labels and buttons also takes them out of this component's children.
    rows.clear();
    for (const auto& mapping : processor.getExternalControlMappings().getMappings())
    {
        const auto source = mapping.kind == ExternalControlMappings::oscAddressKind ? mapping.oscAddress
                                                                                    : "CC " + juce::String (mapping.ccNumber);
        auto row = std::make_unique<Row>();
        row->label.setText (source + " - " + parameterName (processor, mapping.paramID), juce::dontSendNotification);
        row->label.setFont (juce::Font (13.0f));
        row->label.setColour (juce::Label::textColourId, juce::Colours::white);
        row->label.setComponentID ("row" + juce::String ((int) rows.size()));
        row->clear.setComponentID ("clear" + juce::String ((int) rows.size()));
        // Copied for the lambda, since the mapping reference doesn't outlive this loop pass.
        const auto paramID = mapping.paramID;
        row->clear.onClick = [this, paramID]
        {
            processor.getExternalControlMappings().removeForParameter (paramID);
            postRebuild();
        };
        addAndMakeVisible (row->label);
        addAndMakeVisible (row->clear);
        rows.push_back (std::move (row));
    }
    // Called by hand because a rebuild leaves the size unchanged, so JUCE wouldn't lay out the new
    // rows.
    resized();
}

void CcMappingsListContent::postRebuild()
{
    // The window may close before the message loop gets to the callback; the pointer is then null
    // and nothing happens.
    juce::Component::SafePointer<CcMappingsListContent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->rebuild();
    });
}

void CcMappingsListContent::resized()
{
    auto area = getLocalBounds().reduced (10);
    // Taken first, so the button keeps its place when the rows use up the height. A row that finds
    // no space left gets a height of 0.
    clearAllButton.setBounds (area.removeFromBottom (std::min (28, area.getHeight())));

    for (auto& row : rows)
    {
        auto line = area.removeFromTop (std::min (26, area.getHeight()));
        area.removeFromTop (std::min (2, area.getHeight()));
        row->clear.setBounds (line.removeFromRight (std::min (56, line.getWidth())));
        line.removeFromRight (std::min (6, line.getWidth()));
        row->label.setBounds (line);
    }
}
