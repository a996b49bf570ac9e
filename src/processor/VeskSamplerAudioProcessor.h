#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The one audio processor of every deliverable. The editor library installs the factory that
// builds its window, so this library never depends on GUI code of its own.
class VeskSamplerAudioProcessor : public juce::AudioProcessor
{
public:
    using EditorFactory = std::function<juce::AudioProcessorEditor* (VeskSamplerAudioProcessor&)>;

    VeskSamplerAudioProcessor();
    ~VeskSamplerAudioProcessor() override;

    static void setEditorFactory (EditorFactory factory);

    // The 82 host parameters in the order hosts list them.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState parameters;

    // Every message-thread edit of the template, a part, the key or the automation lanes runs
    // inside this scope: audio processing is suspended under the callback lock, so a running block
    // finishes first and the host gets silence until the outermost scope closes.
    void beginEngineEdit();
    void endEngineEdit();

    struct EngineEditScope
    {
        explicit EngineEditScope (VeskSamplerAudioProcessor& p) : processor (p) { processor.beginEngineEdit(); }
        ~EngineEditScope() { processor.endEngineEdit(); }
        EngineEditScope (const EngineEditScope&) = delete;
        EngineEditScope& operator= (const EngineEditScope&) = delete;
        VeskSamplerAudioProcessor& processor;
    };

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 3.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    int engineEditDepth = 0; // guarded by the callback lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskSamplerAudioProcessor)
};
