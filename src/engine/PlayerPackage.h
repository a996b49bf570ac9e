#pragma once

#include "engine/GenerativeTemplate.h"

#include <juce_core/juce_core.h>

// Writes a template with its MIDI files and instruments as one package (a ZIP archive, extension
// "veskpack") for the companion player. The template inside refers to its files by paths relative
// to its own place in the package. Instruments named in starterInstrumentNames are listed but not
// stored: the player has them. progress, when given, goes from 0 to 1 while the archive is
// written. On failure the message is in error, nothing is left under the target's name and an
// existing target keeps its content. Runs on a worker thread, on a copy of the template.
bool exportTemplatePackage (const GenerativeTemplate& templateToExport, const juce::StringArray& starterInstrumentNames,
                            const juce::File& target, double* progress, juce::String& error);

namespace PlayerPackage
{
// The template's folder name inside a package: its name made a legal, safe file name, or
// "Template" when nothing usable is left.
juce::String folderNameFor (const juce::String& templateName);
} // namespace PlayerPackage
