#include "processor/ProcessorOscTarget.h"

#include "processor/VeskSamplerAudioProcessor.h"

GenerativeEngine& ProcessorOscTarget::getEngine() { return processor.getEngine(); }

void ProcessorOscTarget::editEngine (const std::function<void (GenerativeEngine&)>& edit)
{
    // The setters write plain template fields that the block reads, so the block waits.
    const VeskSamplerAudioProcessor::EngineEditScope scope (processor);
    edit (processor.getEngine());
}

juce::RangedAudioParameter* ProcessorOscTarget::findParameter (const juce::String& parameterID)
{
    return processor.parameters.getParameter (parameterID);
}

void ProcessorOscTarget::setPlaying (bool shouldPlay) { processor.setPlaying (shouldPlay); }
bool ProcessorOscTarget::isPlaying() const { return processor.isPlaying(); }
void ProcessorOscTarget::startAtMeasure (int measure) { processor.startFromMeasure (measure); }
void ProcessorOscTarget::setKey (int root, int mode) { processor.setKey (root, mode); }
int ProcessorOscTarget::getSelectedPartIndex() const { return processor.getSelectedPartIndex(); }
bool ProcessorOscTarget::isMasterFxEditing() const { return processor.isMasterFxEditing(); }
void ProcessorOscTarget::setMasterReverbFreeze (bool frozen) { processor.setMasterReverbFreeze (frozen); }
