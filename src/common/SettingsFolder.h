#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Where the program keeps its per-user settings files.
//
// On Linux they follow the XDG base-directory convention: one folder for the product, "VESK Audio",
// under $XDG_CONFIG_HOME, or under ~/.config when that variable is unset, empty or not an absolute
// path. The framework would otherwise put each file in a hidden folder of its own directly in the
// home folder. Other platforms keep the framework's places.
namespace SettingsFolder
{
// The product's settings folder on Linux (whether or not it exists yet).
juce::File linuxFolder();

// Points a per-user properties file's options at the product's settings folder on Linux; the
// file's name (application name and suffix) stays as the options give it. Does nothing elsewhere.
void applyTo (juce::PropertiesFile::Options& options);
} // namespace SettingsFolder
