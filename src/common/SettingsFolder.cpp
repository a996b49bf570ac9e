#include "common/SettingsFolder.h"

#include <cstdlib>

namespace SettingsFolder
{
juce::File linuxFolder()
{
    // A relative path in the variable is to be ignored, as the convention says; the framework's
    // own test for an absolute path would also take one that starts with a tilde.
    const auto* configHome = std::getenv ("XDG_CONFIG_HOME");
    const juce::String fromEnvironment (juce::CharPointer_UTF8 (configHome != nullptr ? configHome : ""));
    const auto base = fromEnvironment.startsWithChar ('/')
                          ? juce::File (fromEnvironment)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    return base.getChildFile ("VESK Audio");
}

void applyTo (juce::PropertiesFile::Options& options)
{
   #if JUCE_LINUX
    // The framework takes an absolute folder name as it is.
    options.folderName = linuxFolder().getFullPathName();
   #else
    juce::ignoreUnused (options);
   #endif
}
} // namespace SettingsFolder
