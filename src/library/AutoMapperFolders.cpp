/*
 * Reads an audio folder by file name and turns a folder of drum samples into an instrument. The
 * melodic list covers one folder, while the drum list descends through sub-folders and remembers
 * each visited folder by device and inode. The drum mapping takes that list in path order, gets a
 * key, a take and a velocity layer from each name through AutoMapper's name readers, and keeps one
 * file per key and layer. Zones are built only after the last file has been considered, since a
 * key's velocity ranges depend on how many layers it ended up with.
 */
#include "AutoMapperFolders.h"

#include "common/RegularFile.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <sys/stat.h>

namespace
{
const char* const audioWildcard = "*.wav;*.aif;*.aiff;*.flac;*.ogg";

bool isListedAudio (const juce::File& file)
{
    return ! file.getFileName().startsWith (".")
        && RegularFile::classify (file, RegularFile::mediaCap) == RegularFile::Kind::regular;
}

// The device and inode of a folder, links followed; false when it can't be looked at.
bool folderIdentity (const juce::File& folder, std::pair<dev_t, ino_t>& identity)
{
    struct stat info;
    if (stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;
    identity = { info.st_dev, info.st_ino };
    return true;
}

// Depth first. The folder is recorded in `seen` before its contents are visited, so a link back to
// a parent returns at once. A folder that can't be looked at adds no files and doesn't stop the
// rest.
void collectDrumFiles (const juce::File& folder, std::set<std::pair<dev_t, ino_t>>& seen, juce::Array<juce::File>& files)
{
    std::pair<dev_t, ino_t> identity;
    if (! folderIdentity (folder, identity) || ! seen.insert (identity).second)
        return;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, audioWildcard))
        if (isListedAudio (file))
            files.add (file);

    auto folders = folder.findChildFiles (juce::File::findDirectories, false);
    // The first path to reach a folder claims it, so a fixed order decides which path its files
    // are listed under when links offer several.
    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });

    for (const auto& sub : folders)
        collectDrumFiles (sub, seen, files);
}

juce::String missingKeyMessage()
{
    return "Couldn't work out a key for any audio file. Name the files with a key (e.g. \"Kick_C1\" or \"Snare_038\") "
           "or by drum (kick, snare, hihat, tom, crash, ride ...).";
}

struct Candidate
{
    juce::File file;
    int take = 1;
};
} // namespace

namespace AutoMapperFolders
{
juce::StringArray nameTokens (const juce::String& baseName)
{
    // Split as bytes, so that a name that is not valid UTF-8 is read no differently.
    juce::StringArray tokens;
    std::string token;
    // The added space flushes the last token; without it "Kick_rr2" would yield only "Kick". Empty
    // tokens from doubled separators are dropped.
    for (const auto c : baseName.toStdString() + " ")
    {
        if (c == '_' || c == '-' || c == ' ' || c == '.')
        {
            if (! token.empty())
                tokens.add (juce::String::fromUTF8 (token.data(), (int) token.size()));
            token.clear();
        }
        else
        {
            token += c;
        }
    }
    return tokens;
}

// Each range starts one above the end of the previous one, so 0..127 is covered without gaps or
// overlap. Three layers give 0..42, 43..84 and 85..127.
std::pair<int, int> velocityRange (int k, int numLayers)
{
    return { k == 0 ? 0 : k * 127 / numLayers + 1, (k + 1) * 127 / numLayers };
}

std::unique_ptr<Instrument> emptyInstrument (const juce::String& name)
{
    auto instrument = std::make_unique<Instrument>();
    instrument->name = name;
    instrument->about.clear();
    instrument->version = 0;
    instrument->rangeLow = instrument->rangeHigh = -1;
    return instrument;
}

juce::Array<juce::File> melodicFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, audioWildcard))
        if (isListedAudio (file))
            files.add (file);

    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName()) < 0;
    });
    return files;
}

juce::Array<juce::File> drumKitFiles (const juce::File& folder)
{
    std::set<std::pair<dev_t, ino_t>> seen;
    juce::Array<juce::File> files;
    collectDrumFiles (folder, seen, files);

    // Files were gathered folder by folder, so the whole list is sorted again. This order settles
    // which of two files with equal takes is kept.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
    return files;
}

std::unique_ptr<Instrument> mapDrumKit (const juce::File& folder, juce::StringArray& skipped, juce::StringArray& notes,
                                        juce::String& error, const AutoMapper::StopCheck& shouldStop)
{
    // key -> layer -> the file kept there
    std::map<int, std::map<int, Candidate>> kit;
    const auto anotherTake = " (another take of the same drum, not used)";

    for (const auto& file : drumKitFiles (folder))
    {
        // Files placed before the stop are kept, so stopping early can return a partial kit.
        if (shouldStop && shouldStop())
            break;

        const auto baseName = file.getFileNameWithoutExtension();
        // "Kick_C1" gives 24 and "Snare_038" gives 38. "Kick 2" gives 2, which is below 24 and not
        // a note name, so its key comes from the drum words instead.
        const auto named = AutoMapper::drumKeyFromName (baseName);

        // A bare small number (Kick 2) is a take or a count, not a key; a note name always is.
        auto key = AutoMapper::containsNotePattern (baseName) ? named : (named >= 24 ? named : -1);

        if (key == -1)
        {
            // The relative path lets a folder name supply the drum: "Snare/01.wav" lands on 38.
            key = AutoMapper::drumNoteFromWords (file.getRelativePathFrom (folder));

            if (key == -1)
            {
                skipped.add (file.getFileName());
                continue;
            }

            notes.add (file.getFileName() + ": no key in the name, put on " + AutoMapper::noteText (key) + " (key "
                       + juce::String (key) + ") from its name");
        }

        Candidate candidate { file, 1 };
        // Stays -1 when no token names a layer. As a map key, -1 sorts before the named layers, so
        // such a file becomes the softest one.
        auto layer = -1;
        // The last take token wins, but the first layer word does. A name without a take counts as
        // take 1.
        for (const auto& token : nameTokens (baseName))
        {
            if (const auto take = AutoMapper::takeFromToken (token); take >= 0)
                candidate.take = take;
            else if (layer == -1)
                layer = AutoMapper::velocityLayerFromWord (token);
        }

        auto& layers = kit[key];
        const auto slot = layers.find (layer);

        if (slot == layers.end())
        {
            layers.emplace (layer, candidate);
        }
        else if (candidate.take < slot->second.take)
        {
            // The lowest take stays whatever order the files arrive in, and the displaced one is
            // reported. On a tie the earlier path stays.
            skipped.add (slot->second.file.getFileName() + anotherTake);
            slot->second = candidate;
        }
        else
        {
            skipped.add (file.getFileName() + anotherTake);
        }
    }

    if (kit.empty())
    {
        error = missingKeyMessage();
        return nullptr;
    }

    auto instrument = emptyInstrument (folder.getFileName());

    for (const auto& [key, layers] : kit)
    {
        const auto numLayers = (int) layers.size();
        auto k = 0;

        // The map runs from soft to loud, and `k` counts the layers present rather than using
        // their values. A key with only "pp" and "ff" therefore gets 0..63 and 64..127.
        for (const auto& entry : layers)
        {
            Zone z;
            z.sampleFile = entry.second.file;
            z.rootNote = z.loNote = z.hiNote = key;
            std::tie (z.loVelocity, z.hiVelocity) = velocityRange (k, numLayers);
            z.roundRobin = 0;
            instrument->zones.push_back (z);
            ++k;
        }
    }

    return instrument;
}
} // namespace AutoMapperFolders
