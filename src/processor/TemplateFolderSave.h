#pragma once

#include <juce_core/juce_core.h>

struct GenerativeTemplate;

// The file rules of saving a template into its own folder, and of naming an export.
namespace TemplateFolderSave
{
    // The folder a template named `name` is saved into when the user chose `chosen`: the chosen
    // file's folder when that folder carries the template's name (exactly), else a child folder
    // of that name.
    juce::File folderFor (const juce::File& chosen, const juce::String& name);

    // The text after the last backslash or slash: a path written on another system names its
    // file the same way.
    juce::String fileNameOf (const juce::String& path);

    // The name of a file without its extension, by the same rule.
    juce::String fileNameWithoutExtensionOf (const juce::String& path);

    // A regular file (checked before it is opened) no larger than the MIDI reader accepts that
    // starts with a Standard MIDI header.
    bool isCopyableMidiFile (const juce::File& file);

    // Copies the MIDI file of every MIDI part into the "MIDI" folder beside templateFile, and
    // points the snapshot's part at its copy once the copy is made. A file already there stays;
    // a file that is no real MIDI file, or whose name an earlier part's copy took, stays where it
    // is, as after a failed copy.
    void copyPartMidiFiles (GenerativeTemplate& snapshot, const juce::File& templateFile);
}
