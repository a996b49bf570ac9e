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

// The bytes of every entry read so far against the bytes of all entries, published to the
// watcher; and the watcher's stop.
struct ReadCounter
{
    PackageWriting* writing = nullptr;
    juce::int64 total = 0, done = 0;

    bool stopped() const { return writing != nullptr && writing->stop.load(); }

    void add (int bytes)
    {
        done += bytes;
        if (writing != nullptr)
            writing->progress.store (juce::jlimit (0.0, 0.99, (double) done / (double) std::max<juce::int64> (total, 1)));
    }
};

// An entry's source as the archive reads it: counted, and failing once a stop is asked for. A
// source that could not be opened fails its first read, as an unreadable file does.
class CountedSource final : public juce::InputStream
{
public:
    CountedSource (std::unique_ptr<juce::InputStream> s, ReadCounter& c) : source (std::move (s)), counter (c) {}

    juce::int64 getTotalLength() override { return source != nullptr ? source->getTotalLength() : -1; }
    bool isExhausted() override { return source != nullptr && source->isExhausted(); }
    juce::int64 getPosition() override { return source != nullptr ? source->getPosition() : 0; }
    bool setPosition (juce::int64 position) override { return source != nullptr && source->setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        if (source == nullptr || counter.stopped())
            return -1;
        const auto n = source->read (destination, maxBytes);
        if (n > 0)
            counter.add (n);
        return n;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    ReadCounter& counter;
};

// The package file as the archive writes it: nothing more is written once a stop is asked for.
class StoppableOutput final : public juce::OutputStream
{
public:
    StoppableOutput (juce::OutputStream& o, const ReadCounter& c) : out (o), counter (c) {}

    void flush() override { out.flush(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write (const void* data, size_t bytes) override { return ! counter.stopped() && out.write (data, bytes); }

private:
    juce::OutputStream& out;
    const ReadCounter& counter;
};
} // namespace

namespace PlayerPackage
{
juce::String folderNameFor (const juce::String& templateName)
{
    return safeEntryName (templateName.trim(), "Template");
}
} // namespace PlayerPackage

bool exportTemplatePackage (const GenerativeTemplate& t, const juce::StringArray& starterInstrumentNames,
                            const juce::File& target, PackageWriting* writing, juce::String& error)
{
    if (writing != nullptr)
        writing->progress.store (0.0);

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

    ReadCounter counter { writing };
    juce::ZipFile::Builder builder;
    const auto addEntry = [&] (std::unique_ptr<juce::InputStream> source, juce::int64 size, int compression,
                               const juce::String& path, juce::Time time)
    {
        counter.total += size;
        builder.addEntry (new CountedSource (std::move (source), counter), compression, path, time);
    };
    const auto addFile = [&] (const juce::File& file, int compression, const juce::String& path)
    {
        addEntry (file.createInputStream(), file.getSize(), compression, path, file.getLastModificationTime());
    };
    addEntry (std::make_unique<juce::MemoryInputStream> (manifestText.toRawUTF8(), manifestText.getNumBytesAsUTF8(), true),
              (juce::int64) manifestText.getNumBytesAsUTF8(), 9, FileConstants::packageManifestName, now);
    addEntry (std::make_unique<juce::MemoryInputStream> (lockedTemplate, true), (juce::int64) lockedTemplate.getSize(), 9,
              templateFolder + folder + ".vtp", now);
    for (const auto& name : midiFiles.namesInOrder)
        addFile (midiFiles.fileByName[name], 9, templateFolder + "MIDI/" + name);
    for (const auto& [name, file] : instruments.fileByName)
        if (! starterInstrumentNames.contains (name, false))
            addFile (file, 0, FileConstants::packageInstrumentsFolder + name);

    const auto partial = target.getSiblingFile (target.getFileName() + ".partial");
    partial.deleteFile();

    {
        juce::FileOutputStream out (partial, 16384);
        if (! out.openedOk())
            return fail (error, "Couldn't write to " + target.getFullPathName());

        StoppableOutput stoppable (out, counter);
        const bool written = builder.writeToStream (stoppable, nullptr);
        out.flush();
        const auto length = out.getPosition();

        // The stream's buffer can hide a short write, so the file's size on disk is checked too.
        if (! counter.stopped() && (! written || out.getStatus().failed() || partial.getSize() != length))
        {
            partial.deleteFile();
            return fail (error, "Couldn't finish writing the file (is the disk full?).");
        }
    }

    if (counter.stopped())
    {
        partial.deleteFile();
        error = {};
        return false;
    }

    // A rename: the old package stays whole until the new one takes its place.
    if (! partial.replaceFileIn (target))
    {
        partial.deleteFile();
        return fail (error, "Couldn't save to " + target.getFullPathName());
    }

    if (writing != nullptr)
        writing->progress.store (1.0);
    return true;
}
