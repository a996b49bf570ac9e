#pragma once

#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/widgets/PartRangeStrip.h"
#include "ui/widgets/VeskKeyboardComponent.h"

// The on-screen keyboard's and the range strip's view of the processor's parts. Part fields that
// the audio thread may be copying from the parameters are read under the part-sync lock, and a
// channel's release time under the synthesiser's lock, which guards the channel tables.
VeskKeyboardComponent::Parts makeKeyboardParts (VeskSamplerAudioProcessor& processor);

// The lowest and highest key the lanes of the Drum part at index play; false for a part that is
// not a Drum part or has no lanes.
bool drumPartKeyRange (VeskSamplerAudioProcessor& processor, int index, int& low, int& high);

class ProcessorPartRangeModel : public PartRangeStrip::Model
{
public:
    explicit ProcessorPartRangeModel (VeskSamplerAudioProcessor& p) : processor (p) {}

    int partCount() override;
    void selectPart (int index) override;
    bool isMidiPart (int index) override;
    bool isDrumPart (int index) override;
    void midiNoteRange (int index, int& low, int& high) override;
    bool drumKeyRange (int index, int& low, int& high) override;
    void storedRange (int index, int& low, int& high) override;
    float storedGainDb (int index) override;
    juce::Colour colour (int index) override;
    bool isMuted (int index) override;
    bool isSoloed (int index) override;
    bool instrumentKeyRange (int channel, int& low, int& high) override;
    juce::RangedAudioParameter* parameter (const juce::String& id) override;
    void beginUndoTransaction (const juce::String& name) override;
    void endUndoTransaction() override;

private:
    VeskSamplerAudioProcessor& processor;
};
