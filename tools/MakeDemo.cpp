// vesk_make_demo <output folder>: writes the demo template and the instruments it plays into the
// folder (created when missing). The build runs it so that a fresh build can play at once.

#include "DemoInstruments.h"
#include "DemoTemplate.h"

#include <juce_core/juce_core.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2 || juce::String (juce::CharPointer_UTF8 (argv[1])).isEmpty())
    {
        std::cerr << "Usage: vesk_make_demo <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));

    if (folder.existsAsFile() || ! folder.createDirectory())
    {
        std::cerr << "Couldn't create folder: " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::String error;

    if (! DemoInstruments::writeAll (folder, error) || ! DemoTemplate::write (folder, error)
        || ! DemoTemplate::verify (folder, error))
    {
        std::cerr << error << "\n";
        return 1;
    }

    return 0;
}
