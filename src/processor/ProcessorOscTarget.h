#pragma once

#include "control/OscCommandTarget.h"

class VeskSamplerAudioProcessor;

// The processor as the OSC commands see it. Made for each message; holds only the reference.
class ProcessorOscTarget final : public OscCommandTarget
{
public:
    explicit ProcessorOscTarget (VeskSamplerAudioProcessor& p) : processor (p) {}

    GenerativeEngine& getEngine() override;
    void editEngine (const std::function<void (GenerativeEngine&)>& edit) override;
    juce::RangedAudioParameter* findParameter (const juce::String& parameterID) override;
    void setPlaying (bool shouldPlay) override;
    bool isPlaying() const override;
    void startAtMeasure (int measure) override;
    void setKey (int root, int mode) override;
    int getSelectedPartIndex() const override;
    bool isMasterFxEditing() const override;
    void setMasterReverbFreeze (bool frozen) override;

private:
    VeskSamplerAudioProcessor& processor;
};
