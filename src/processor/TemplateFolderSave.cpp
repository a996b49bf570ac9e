/*
 * Chooses the folder a template is saved into and brings its MIDI files along. copyPartMidiFiles
 * takes the file name from a part's source path, checks the source with isCopyableMidiFile, copies
 * it with copyInto and only then points the part at the copy. Failures aren't reported: a part
 * whose copy can't be made keeps its old path.
 */
#include "processor/TemplateFolderSave.h"

#include "common/RegularFile.h"
#include "common/SaveTemporary.h"
#include "engine/GenerativeTemplate.h"

#include <map>

namespace TemplateFolderSave
{
juce::File folderFor (const juce::File& chosen, const juce::String& name)
{
    // With the name "Blue", choosing Songs/x gives Songs/Blue, and choosing Songs/Blue/x gives
    // Songs/Blue again, so a repeated save doesn't nest a second Blue folder.
    const auto parent = chosen.getParentDirectory();
    return parent.getFileName() == name ? parent : parent.getChildFile (name);
}

juce::String fileNameOf (const juce::String& path)
{
    // Without a separator both searches give -1, so the substring starts at 0 and the whole text
    // is the name.
    const auto slash = std::max (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    return path.substring (slash + 1);
}

juce::String fileNameWithoutExtensionOf (const juce::String& path)
{
    const auto name = fileNameOf (path);
    const auto dot = name.lastIndexOfChar ('.');
    // A dot at index 0 starts no extension: ".mid" stays whole, while "a.b.mid" becomes "a.b".
    return dot > 0 ? name.substring (0, dot) : name;
}

bool isCopyableMidiFile (const juce::File& file)
{
    // Classified first: opening a FIFO would wait for a writer.
    if (RegularFile::classify (file, RegularFile::textCap) != RegularFile::Kind::regular)
        return false;

    const auto stream = RegularFile::open (file, RegularFile::textCap);
    if (stream == nullptr)
        return false;

    char header[4] {};
    // A file shorter than four bytes fails on the read count, before the bytes are compared.
    return stream->read (header, 4) == 4 && std::memcmp (header, "MThd", 4) == 0;
}

namespace
{
// Copies through a temporary file beside the destination, renamed into place once whole.
bool copyInto (const juce::File& source, const juce::File& destination)
{
    juce::MemoryBlock bytes;
    if (! RegularFile::readAll (source, RegularFile::textCap, bytes))
        return false;

    const auto temporary = SaveTemporary::besideTarget (destination);
    if (! temporary.replaceWithData (bytes.getData(), bytes.getSize()))
    {
        // A partly written temporary must not stay behind in the user's folder.
        temporary.deleteFile();
        return false;
    }
    if (! temporary.moveFileTo (destination))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}
} // namespace

void copyPartMidiFiles (GenerativeTemplate& snapshot, const juce::File& templateFile)
{
    const auto midiFolder = templateFile.getParentDirectory().getChildFile ("MIDI");
    std::map<juce::String, juce::String> copiedFrom; // destination -> the source this save copied there

    for (auto& part : snapshot.parts)
    {
        if (part.kind != PartKind::Midi)
            continue;
        const auto sourcePath = part.importedMidi.getFullPathName();
        if (sourcePath.isEmpty() || ! part.importedMidi.existsAsFile())
            continue;
        if (! midiFolder.isDirectory() && ! midiFolder.createDirectory())
            continue;

        const auto destination = midiFolder.getChildFile (fileNameOf (sourcePath));
        if (destination.getFullPathName() == sourcePath)
            continue;

        // Keyed by destination, so two sources with the same file name in different folders meet
        // here.
        const auto earlier = copiedFrom.find (destination.getFullPathName());
        if (earlier != copiedFrom.end())
        {
            // Another part's copy has this name: the same source shares it, another keeps its path.
            if (earlier->second == sourcePath)
                part.importedMidi = destination;
            continue;
        }

        if (isCopyableMidiFile (part.importedMidi) && copyInto (part.importedMidi, destination))
        {
            copiedFrom[destination.getFullPathName()] = sourcePath;
            part.importedMidi = destination;
        }
    }
}
} // namespace TemplateFolderSave
