#pragma once

#include "processor/VeskSamplerAudioProcessor.h"

#if defined (VESK_DEMO_DIR)
// A project saved with the demo template open, as a host keeps it; written once per test program.
inline juce::File demoProject()
{
    static const juce::TemporaryFile file ("vesk-host-project");
    static const bool written = [] {
        VeskSamplerAudioProcessor saving;
        juce::String error;
        if (! saving.openTemplateFile (juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp"), error, true))
            return false;
        juce::MemoryBlock state;
        saving.getStateInformation (state);
        return file.getFile().replaceWithData (state.getData(), state.getSize());
    }();
    return written ? file.getFile() : file.getFile().getNonexistentSibling();
}
#endif
