// Feeds arbitrary bytes as a settings file (written into a folder of this process) to the reader
// every settings file of the program goes through. Whatever the bytes, reading must come back,
// and a file it can't read must be set aside with the defaults in use; what it read must save and
// read back to the same values.
#include "common/SettingsFile.h"
#include "common/StartupNotices.h"

#include "FuzzTarget.h"

#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-fuzz-settings-" + juce::String ((int) getpid()));
        f.createDirectory();
        return f;
    }();

    const auto file = folder.getChildFile ("Fuzz.settings");
    const auto aside = folder.getChildFile ("Fuzz.settings.damaged");
    aside.deleteFile();
    if (! file.replaceWithData (data, size))
        return 0;

    juce::StringPairArray values;
    {
        SettingsFile settings (file);
        values = settings.getAllProperties();
        const auto setAside = aside.existsAsFile();
        if (setAside != ! StartupNotices::takeAll().isEmpty() || (setAside && values.size() != 0))
            std::abort();
        if (! settings.save())
            std::abort();
    }

    // A value holding XML comes back in the writer's layout, so only the names are compared. What
    // was saved must read without being set aside again.
    aside.deleteFile();
    SettingsFile again (file);
    if (aside.existsAsFile() || again.getAllProperties().getAllKeys() != values.getAllKeys())
        std::abort();
    return 0;
}
