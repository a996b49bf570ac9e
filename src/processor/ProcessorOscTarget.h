#pragma once

#include "control/OscCommandTarget.h"

class VeskSamplerAudioProcessor;

// The processor as the OSC commands see it. Made for each message, and copied by what waits
// beyond it (a load waiting for a preload, a preload's replies), which the processor runs only
// while it lives; holds only the reference.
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
    juce::String recallState (const juce::String& name, double fadeSeconds) override;
    juce::File getTemplatesFolder() override;
    bool loadTemplate (const juce::File& file, juce::String& error) override;
    juce::String preloadTemplate (const juce::File& file, std::function<void (float)> onProgress,
                                  std::function<void()> onDone) override;
    bool waitForPreload (const juce::File& file, std::function<void()> done) override;
    void forgetPreloadedTemplate (const juce::File& file) override;
    void forgetAllPreloadedTemplates() override;
    bool sendOscReply (const juce::String& ip, const juce::String& address, const std::vector<osc::Argument>& arguments) override;
    void reportOscProblem (const juce::String& problem) override;
    std::shared_ptr<OscCommandTarget> retain() override;

private:
    VeskSamplerAudioProcessor& processor;
};
