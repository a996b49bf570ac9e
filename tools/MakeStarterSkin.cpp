// vesk_make_starter_skin <skins folder>: writes the starter skin, the skin export's pictures
// without their labels (a finished look, with nothing written over the controls' texts), as the
// folder "VESK Starter" inside the given folder (replacing an earlier one). The build runs it into
// the starter content's "Skins" folder.

#include "ui/skins/Skin.h"
#include "ui/skins/SkinTemplate.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2 || juce::String (juce::CharPointer_UTF8 (argv[1])).isEmpty())
    {
        std::cerr << "Usage: vesk_make_starter_skin <skins folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;

    const auto skins = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));
    const auto folder = skins.getChildFile ("VESK Starter");

    if (folder.exists() && ! folder.deleteRecursively())
    {
        std::cerr << "Couldn't replace " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::String error;
    if (! writeSkinTemplateFolder (folder, "VESK Starter", error, /* labelled */ false))
    {
        std::cerr << error << "\n";
        return 1;
    }

    // What ships must load as it is.
    const auto skin = Skin::loadFromFolder (folder, error);
    if (skin == nullptr || ! skin->warnings.isEmpty())
    {
        std::cerr << "The starter skin doesn't load cleanly: " << (skin == nullptr ? error : skin->warnings.joinIntoString ("; ")) << "\n";
        return 1;
    }
    return 0;
}
