#include "engine/PlayerPackage.h"

#include "engine/MidiImport.h"
#include "engine/TemplateContainer.h"
#include "common/FileConstants.h"

#include <map>

namespace
{
// An entry name that stays inside its folder on every system that unpacks the archive: no
// separators of any kind, and never a name made only of dots.
juce::String safeEntryName (const juce::String& name, const juce::String& fallback)
{
    const auto legal = juce::File::createLegalFileName (name).trim();
    return legal.isEmpty() || legal.containsOnly (".") ? fallback : legal;
}

// A name for the file inside its folder of the package: the same file keeps the name it was
// given; a different file with a name already taken gets " (2)", " (3)" ... before its extension.
struct EntryNames
{
    std::map<juce::String, juce::File> fileByName; // name order, for the manifest
    std::vector<juce::String> namesInOrder;        // the order files were first met
    juce::StringPairArray nameByPath;

    juce::String nameFor (const juce::File& file, const juce::String& fallback)
    {
        const auto path = file.getFullPathName();
        if (nameByPath.containsKey (path))
            return nameByPath[path];

        const auto base = safeEntryName (file.getFileName(), fallback);
        auto name = base;
        for (int n = 2; fileByName.count (name) > 0; ++n)
            name = juce::File::createFileWithoutCheckingPath (base).getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                 + juce::File::createFileWithoutCheckingPath (base).getFileExtension();

        fileByName[name] = file;
        namesInOrder.push_back (name);
        nameByPath.set (path, name);
        return name;
    }
};

bool fail (juce::String& error, const juce::String& message)
{
    error = message;
    return false;
}
} // namespace

namespace PlayerPackage
{
juce::String folderNameFor (const juce::String& templateName)
{
    return safeEntryName (templateName.trim(), "Template");
}
} // namespace PlayerPackage

bool exportTemplatePackage (const GenerativeTemplate& t, const juce::StringArray& starterInstrumentNames,
                            const juce::File& target, double* progress, juce::String& error)
{
    if (progress != nullptr)
        *progress = 0.0;

    if (t.gameAudio)
        return fail (error, "This is a Game Audio template, made for a game, and Game Audio templates never go to VESK Player.");
    if (t.parts.empty())
        return fail (error, "This template has no parts to export.");

    const auto folder = PlayerPackage::folderNameFor (t.name);
    auto json = juce::JSON::parse (GenerativeTemplate::toJsonString (t));
    auto* partsArray = json["parts"].getArray();
    if (partsArray == nullptr || partsArray->size() != (int) t.parts.size())
        return fail (error, "Couldn't prepare the template for export.");

    EntryNames instruments, midiFiles;

    for (size_t i = 0; i < t.parts.size(); ++i)
    {
        const auto& part = t.parts[i];
        auto* object = partsArray->getReference ((int) i).getDynamicObject();
        if (object == nullptr)
            continue;

        const auto label = "Part " + juce::String ((int) i + 1);

        if (part.instrument != juce::File())
        {
            // Only a saved instrument file (by its tag) goes into a package: a template from
            // someone else could otherwise name any readable file and have it sent on.
            if (! FileConstants::isTaggedFile (part.instrument, FileConstants::instrumentExtension, FileConstants::instrumentTag))
                return fail (error, label + "'s instrument isn't a saved VESK instrument, so it can't be sent to VESK Player. "
                                            "Save it to your VESK Library first, then export again.");

            const auto name = instruments.nameFor (part.instrument, "Instrument" + FileConstants::instrumentExtension);
            object->setProperty ("instrument", "../../" + FileConstants::packageInstrumentsFolder + name);
        }

        if (part.kind == PartKind::Midi)
        {
            if (! part.importedMidi.existsAsFile())
                return fail (error, label + "'s MIDI file can't be found: " + part.importedMidi.getFullPathName());
            if (! MidiImport::readsAsMidiFile (part.importedMidi))
                return fail (error, label + "'s MIDI file isn't a MIDI file: " + part.importedMidi.getFullPathName());

            object->setProperty ("importedMidi", "MIDI/" + midiFiles.nameFor (part.importedMidi, "MIDI.mid"));
        }
    }

    auto* manifest = new juce::DynamicObject();
    juce::var manifestVar (manifest);
    manifest->setProperty ("format", 1);
    manifest->setProperty ("templateName", t.name);
    manifest->setProperty ("templateFolder", folder);
    manifest->setProperty ("numParts", (int) t.parts.size());
    manifest->setProperty ("createdBy", "VESK Sampler");
    juce::Array<juce::var> instrumentList;
    for (const auto& [name, file] : instruments.fileByName)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("file", name);
        entry->setProperty ("bytes", (juce::int64) file.getSize());
        entry->setProperty ("included", ! starterInstrumentNames.contains (name, false));
        instrumentList.add (juce::var (entry));
    }
    manifest->setProperty ("instruments", instrumentList);

    const auto now = juce::Time::getCurrentTime();
    const auto manifestText = juce::JSON::toString (manifestVar, false);
    const auto lockedTemplate = TemplateContainer::lock (juce::JSON::toString (json, false));
    const auto templateFolder = FileConstants::packageTemplatesFolder + folder + "/";

    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (manifestText.toRawUTF8(), manifestText.getNumBytesAsUTF8(), true),
                      9, FileConstants::packageManifestName, now);
    builder.addEntry (new juce::MemoryInputStream (lockedTemplate, true), 9, templateFolder + folder + ".vtp", now);
    for (const auto& name : midiFiles.namesInOrder)
        builder.addFile (midiFiles.fileByName[name], 9, templateFolder + "MIDI/" + name);
    for (const auto& [name, file] : instruments.fileByName)
        if (! starterInstrumentNames.contains (name, false))
            builder.addFile (file, 0, FileConstants::packageInstrumentsFolder + name);

    const auto partial = target.getSiblingFile (target.getFileName() + ".partial");
    partial.deleteFile();

    {
        juce::FileOutputStream out (partial, 16384);
        if (! out.openedOk())
            return fail (error, "Couldn't write to " + target.getFullPathName());

        const bool written = builder.writeToStream (out, progress);
        out.flush();
        const auto length = out.getPosition();

        // The stream's buffer can hide a short write, so the file's size on disk is checked too.
        if (! written || out.getStatus().failed() || partial.getSize() != length)
        {
            partial.deleteFile();
            return fail (error, "Couldn't finish writing the file (is the disk full?).");
        }
    }

    // A rename: the old package stays whole until the new one takes its place.
    if (! partial.replaceFileIn (target))
    {
        partial.deleteFile();
        return fail (error, "Couldn't save to " + target.getFullPathName());
    }

    if (progress != nullptr)
        *progress = 1.0;
    return true;
}
