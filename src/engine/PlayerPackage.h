#pragma once

#include "engine/GenerativeTemplate.h"

#include <juce_core/juce_core.h>

#include <atomic>

// What the package writer shares with a thread that watches it.
struct PackageWriting
{
    std::atomic<double> progress { 0.0 }; // 0..1, moved on as the entries' bytes are read
    std::atomic<bool> stop { false };     // asks the writer to stop; it then leaves nothing behind
};

// Writes a template with its MIDI files and instruments as one package (a ZIP archive, extension
// "veskpack") for the companion player. The template inside refers to its files by paths relative
// to its own place in the package. Instruments named in starterInstrumentNames are listed but not
// stored: the player has them. writing, when given, hears the progress (0 to 1 as the entries
// are read) and may ask for a stop, which is heard between reads and writes: the half-written
// file is removed and false comes back with an empty error. On failure the message is in error,
// nothing is left under the target's name and an existing target keeps its content. Runs on a
// worker thread, on a copy of the template.
bool exportTemplatePackage (const GenerativeTemplate& templateToExport, const juce::StringArray& starterInstrumentNames,
                            const juce::File& target, PackageWriting* writing, juce::String& error);

namespace PlayerPackage
{
// The template's folder name inside a package: its name made a legal, safe file name, or
// "Template" when nothing usable is left.
juce::String folderNameFor (const juce::String& templateName);
} // namespace PlayerPackage
