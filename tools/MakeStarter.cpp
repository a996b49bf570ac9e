// vesk_make_starter <output folder>: writes the starter content (instruments, extra instruments
// and a starter template) into the folder, created when missing. The build runs it and puts the
// result beside the program and inside the plug-in's bundle as "StarterContent".

#include "StarterContent.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2 || juce::String (juce::CharPointer_UTF8 (argv[1])).isEmpty())
    {
        std::cerr << "Usage: vesk_make_starter <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));
    if (folder.existsAsFile() || ! folder.createDirectory())
    {
        std::cerr << "Couldn't create folder: " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::String error;
    if (! StarterContent::write (folder, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}
