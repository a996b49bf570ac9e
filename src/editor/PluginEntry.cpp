#include "editor/VeskSamplerAudioProcessorEditor.h"

// The framework's wrappers (standalone, VST3) create the processor through this function. The
// editor library installs the window factory here, before any host can ask for an editor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    VeskSamplerAudioProcessor::setEditorFactory ([] (VeskSamplerAudioProcessor& processor) -> juce::AudioProcessorEditor*
    {
        return new VeskSamplerAudioProcessorEditor (processor);
    });
    return new VeskSamplerAudioProcessor();
}
