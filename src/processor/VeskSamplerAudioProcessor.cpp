#include "processor/VeskSamplerAudioProcessor.h"

namespace
{
VeskSamplerAudioProcessor::EditorFactory& editorFactory()
{
    static VeskSamplerAudioProcessor::EditorFactory factory;
    return factory;
}
} // namespace

VeskSamplerAudioProcessor::VeskSamplerAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
}

VeskSamplerAudioProcessor::~VeskSamplerAudioProcessor() = default;

void VeskSamplerAudioProcessor::setEditorFactory (EditorFactory factory)
{
    editorFactory() = std::move (factory);
}

void VeskSamplerAudioProcessor::beginEngineEdit()
{
    const juce::ScopedLock lock (getCallbackLock());
    if (engineEditDepth++ == 0)
        suspendProcessing (true);
}

void VeskSamplerAudioProcessor::endEngineEdit()
{
    const juce::ScopedLock lock (getCallbackLock());
    // Only the outermost scope resumes, so an edit that calls another edit keeps audio held off.
    if (engineEditDepth > 0 && --engineEditDepth == 0)
        suspendProcessing (false);
}

void VeskSamplerAudioProcessor::prepareToPlay (double, int) {}

void VeskSamplerAudioProcessor::releaseResources() {}

bool VeskSamplerAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

void VeskSamplerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

juce::AudioProcessorEditor* VeskSamplerAudioProcessor::createEditor()
{
    if (auto& factory = editorFactory())
        return factory (*this);
    return nullptr;
}

bool VeskSamplerAudioProcessor::hasEditor() const
{
    return static_cast<bool> (editorFactory());
}

const juce::String VeskSamplerAudioProcessor::getName() const
{
    return "VESK Sampler";
}

void VeskSamplerAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void VeskSamplerAudioProcessor::setStateInformation (const void*, int) {}
