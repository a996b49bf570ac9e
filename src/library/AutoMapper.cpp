// Melodic Auto-Map: reading a folder into per-file results, settling collisions, the user's
// placements, the report and the instrument built from the results.

#include "AutoMapper.h"

#include "AutoMapperFolders.h"
#include "sampler/SampleFileReader.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace
{
// Shared by two failures: analysis that produced no results at all, and results of which none
// could be placed.
const char* const noRootNote = "Couldn't infer a root note for any audio file in this folder.";

// Where a file goes when its name and its measured pitch are known (or not).
void decide (AutoMapper::FileResult& r, AutoMapper::PitchSource pitchSource)
{
    // The status records how the note was chosen: 0 name and audio agree, 1 audio preferred over a
    // differing name, 2 name preferred over differing audio, 3 name alone, 4 audio alone, 5
    // neither. A name saying 60 with audio heard as 62 gives note 62 and status 1 when the source
    // is detected, otherwise note 60 and status 2. Status 6 is set later, by resolveCollisions().
    if (r.nameNote < 0)
    {
        r.placedNote = r.detectedNote;
        r.status = r.detectedNote >= 0 ? 4 : 5;
    }
    else if (r.detectedNote < 0 || r.detectedNote == r.nameNote)
    {
        r.placedNote = r.nameNote;
        r.status = r.detectedNote < 0 ? 3 : 0;
    }
    else if (pitchSource == AutoMapping::detected)
    {
        r.placedNote = r.detectedNote;
        r.status = 1;
    }
    else
    {
        r.placedNote = r.nameNote;
        r.status = 2;
    }

    // A copy of the choice before collisions, which resolveCollisions() needs to give a losing
    // file its note back.
    r.autoNote = r.placedNote;
    r.autoStatus = r.status;
}
} // namespace

std::vector<AutoMapper::FileResult> AutoMapper::analyseMelodicFolder (const juce::File& folder, juce::AudioFormatManager& formats,
                                                                      PitchSource pitchSource, juce::String& error,
                                                                      const StopCheck& shouldStop)
{
    error.clear();

    if (! folder.isDirectory())
    {
        error = "Not a folder: " + folder.getFullPathName();
        return {};
    }

    std::vector<FileResult> results;

    for (const auto& file : AutoMapperFolders::melodicFiles (folder))
    {
        // A stop keeps the files finished so far; they still go through collision settling and are
        // returned like a complete list.
        if (shouldStop && shouldStop())
            break;

        FileResult r;
        r.file = file;
        const auto baseName = file.getFileNameWithoutExtension();
        r.nameNote = noteFromName (baseName);

        for (const auto& token : AutoMapperFolders::nameTokens (baseName))
        {
            // A token that reads as a take is used up here even when a take is already set, so it
            // is never tried as a velocity word. The first nonzero take and the first layer word
            // in the name win.
            if (const auto take = takeFromToken (token); take >= 0)
            {
                if (r.take == 0)
                    r.take = take;
            }
            else if (r.layer == -1)
            {
                if (const auto layer = velocityLayerFromWord (token); layer >= 0)
                {
                    r.layer = layer;
                    r.layerWord = token;
                }
            }
        }

        // Only recorded for the caller: decide() does not place a file by this number.
        if (r.nameNote == -1)
            r.numberInName = numberFromName (baseName);

        // A file that gives no reader still gets a result, and its name alone can place it.
        if (auto reader = SampleFileReader::create (formats, file))
            r.detectedNote = detectRootNote (*reader);

        decide (r, pitchSource);
        results.push_back (r);
    }

    if (results.empty())
        error = noRootNote;
    else
        resolveCollisions (results);

    return results;
}

// Statuses 5 and 6 go to skipped, 1 and 4 to notes. Files placed by their name (0, 2 and 3) are
// not mentioned.
void AutoMapper::melodicReport (const std::vector<FileResult>& results, juce::StringArray& skipped, juce::StringArray& notes)
{
    for (const auto& r : results)
    {
        const auto name = r.file.getFileName();

        switch (r.status)
        {
            case 5: skipped.add (name); break;
            case 6: skipped.add (name + " (duplicate root note with another file)"); break;
            case 1:
                notes.add (name + ": filename suggested " + noteText (r.nameNote) + ", detected " + noteText (r.detectedNote)
                           + " - used the detected pitch");
                break;
            case 4: notes.add (name + ": no note name in filename, used detected pitch " + noteText (r.detectedNote)); break;
            default: break;
        }
    }
}

std::unique_ptr<Instrument> AutoMapper::buildInstrument (const juce::String& name, const std::vector<FileResult>& results)
{
    // note -> layer -> the files of that layer
    std::map<int, std::map<int, std::vector<const FileResult*>>> groups;

    // Notes outside 0..127 are left out, which covers the -1 of unplaced files. The groups hold
    // pointers into results, and the maps keep notes and layers ascending, as the range arithmetic
    // below requires.
    for (const auto& r : results)
        if (r.placedNote >= 0 && r.placedNote <= 127)
            groups[r.placedNote][r.layer].push_back (&r);

    if (groups.empty())
        return nullptr;

    auto instrument = AutoMapperFolders::emptyInstrument (name);

    for (auto note = groups.begin(); note != groups.end(); ++note)
    {
        // Neighbouring notes share the keys between them, and both sides use the same midpoint, so
        // there is no gap or overlap. Roots 60 and 64 meet at (60 + 64) / 2 = 62: the lower takes
        // keys up to 62, the upper starts at 63. The first and last notes stretch to 0 and 127.
        const auto previous = note == groups.begin() ? groups.end() : std::prev (note);
        const auto next = std::next (note);
        const auto loNote = previous == groups.end() ? 0 : (previous->first + note->first) / 2 + 1;
        const auto hiNote = next == groups.end() ? 127 : (note->first + next->first) / 2;
        const auto numLayers = (int) note->second.size();
        // Counts the layers present on this note, not their own numbers: a note with only layers 0
        // and 2 asks for ranges 0 of 2 and 1 of 2.
        auto k = 0;

        for (auto& [layer, files] : note->second)
        {
            // Files without a take (0) sort first, and equal takes go by natural name order, where
            // "2" comes before "10".
            std::stable_sort (files.begin(), files.end(), [] (const FileResult* a, const FileResult* b)
            {
                if (a->take != b->take)
                    return a->take < b->take;
                return a->file.getFileName().compareNatural (b->file.getFileName()) < 0;
            });

            auto highestTake = 0;
            for (const auto* f : files)
                highestTake = std::max (highestTake, f->take);

            for (const auto* f : files)
            {
                Zone z;
                z.sampleFile = f->file;
                z.rootNote = note->first;
                z.loNote = loNote;
                z.hiNote = hiNote;
                std::tie (z.loVelocity, z.hiVelocity) = AutoMapperFolders::velocityRange (k, numLayers);
                // A file without a take joins the rotation after the numbered ones: takes 0, 1 and
                // 2 become round robins 3, 1 and 2. When no file in the layer has a take, all stay
                // 0.
                z.roundRobin = f->take > 0 ? f->take : (highestTake > 0 ? highestTake + 1 : 0);
                instrument->zones.push_back (z);
            }

            ++k;
        }
    }

    return instrument;
}

// The lower number wins a contested place: the user's choice, then name and audio in agreement,
// then the audio's note, then a note resting on the name.
int AutoMapper::collisionPriority (const FileResult& r)
{
    if (r.placedByUser)
        return 0;
    if (r.status == 0)
        return 1;
    if (r.status == 1 || r.status == 4)
        return 2;
    return 3;
}

// Lets one file hold each combination of note, layer and take. Earlier losers first get their
// automatic note back, so the function can run again after any change: if A and B both want 60 and
// A is moved to 62, B returns to 60. A user-placed loser is not restored.
void AutoMapper::resolveCollisions (std::vector<FileResult>& results)
{
    for (auto& r : results)
    {
        if (r.status == 6 && ! r.placedByUser)
        {
            r.placedNote = r.autoNote;
            r.status = r.autoStatus;
        }
    }

    std::map<std::tuple<int, int, int>, size_t> holders;

    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& r = results[i];
        if (r.placedNote < 0)
            continue;

        // The first file to arrive claims the place, and a later one takes it only with a strictly
        // better priority, so ties, including two user placements, go to the file earlier in the
        // list.
        const auto [it, claimed] = holders.try_emplace ({ r.placedNote, r.layer, r.take }, i);
        const auto& holder = results[it->second];

        if (! claimed && ! holder.placedByUser && collisionPriority (r) < collisionPriority (holder))
            it->second = i;
    }

    // Losers are marked in a second pass because a holder can still change during the first.
    // autoNote and autoStatus are left alone for the next call's restore.
    for (size_t i = 0; i < results.size(); ++i)
    {
        auto& r = results[i];
        if (r.placedNote < 0 || holders[{ r.placedNote, r.layer, r.take }] == i)
            continue;

        r.status = 6;
        r.placedNote = -1;
    }
}

// Switches every file with a detected pitch to it, except those placed by the user. The automatic
// choice is overwritten too, so a later restore follows the new source instead of the old one.
void AutoMapper::useDetectedNotes (std::vector<FileResult>& results)
{
    for (auto& r : results)
    {
        if (r.placedByUser || r.detectedNote < 0)
            continue;

        r.placedNote = r.detectedNote;
        r.status = r.nameNote < 0 ? 4 : (r.nameNote != r.detectedNote ? 1 : 0);
        r.autoNote = r.placedNote;
        r.autoStatus = r.status;
    }

    resolveCollisions (results);
}

// The counterpart for names: a name of 60 gives status 0 with audio at 60, 3 with no detected
// pitch and 2 with audio at 62. Files without a name note keep their present choice.
void AutoMapper::useNameNotes (std::vector<FileResult>& results)
{
    for (auto& r : results)
    {
        if (r.placedByUser || r.nameNote < 0)
            continue;

        r.placedNote = r.nameNote;
        r.status = r.detectedNote == r.nameNote ? 0 : (r.detectedNote < 0 ? 3 : 2);
        r.autoNote = r.placedNote;
        r.autoStatus = r.status;
    }

    resolveCollisions (results);
}

// A note of -1 takes the file off the keyboard; an index outside the list is ignored. The mark
// placedByUser then shields the file from both bulk switches, and autoNote keeps the automatic
// choice.
void AutoMapper::placeByUser (std::vector<FileResult>& results, int index, int note)
{
    if (index < 0 || index >= (int) results.size())
        return;

    auto& r = results[(size_t) index];
    r.placedByUser = true;
    r.placedNote = note;

    if (note == -1)
        r.status = 5;
    else if (r.nameNote < 0 || note != r.nameNote)
        r.status = r.nameNote < 0 ? 4 : 1;
    else
        r.status = note == r.detectedNote ? 0 : (r.detectedNote < 0 ? 3 : 2);

    // The new placement can push out an automatic holder, and the note just vacated can go back to
    // a file that had lost it, so the whole list is settled again.
    resolveCollisions (results);
}

// Middle C, 60, is "C4" here, since 60 / 12 - 1 = 4; the range runs from 0 as "C-1" to 127 as
// "G9".
juce::String AutoMapper::noteText (int note)
{
    if (note < 0)
        return "no note";

    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (names[note % 12]) + juce::String (note / 12 - 1);
}

juce::String AutoMapper::describe (const FileResult& r)
{
    const auto says = [&] (int heard) { return "the name says " + noteText (r.nameNote) + ", the audio sounds like " + noteText (heard); };

    switch (r.status)
    {
        case 0: return "the name and the audio agree";
        case 1: return r.placedByUser ? "placed by you" : says (r.detectedNote) + " - placed on " + noteText (r.placedNote);
        case 2: return says (r.detectedNote) + " - placed by the name";
        case 3: return "the name says " + noteText (r.nameNote) + "; the audio gave no confident pitch to check it - placed by the name";
        case 4: return r.placedByUser ? "placed by you" : "no note in the name - the audio sounds like " + noteText (r.detectedNote);
        case 5:
            // Automatic placement gives status 5 only without a detected pitch, so a pitch here
            // means the user removed the file.
            return r.detectedNote < 0 ? "no note in the name and the audio gave no confident pitch - NOT placed"
                                      : "left off the keyboard (the audio sounds like " + noteText (r.detectedNote) + ")";
        case 6:
        {
            // placedNote is already -1 for a loser, so the text names the contested note from
            // autoNote. The longer sentence after this block is kept for a name and an automatic
            // note that differ.
            if (r.nameNote < 0 || r.autoNote < 0 || r.autoNote == r.nameNote)
            {
                const juce::String lead = r.layer < 0 && r.take <= 0 ? "another file already sits on "
                                                                     : "another file is already the same layer and take on ";
                return lead + noteText (r.autoNote >= 0 ? r.autoNote : r.nameNote) + " - NOT placed";
            }

            return says (r.autoNote) + ", and another file already sits on " + noteText (r.autoNote) + " - NOT placed";
        }
        default: return {};
    }
}

std::unique_ptr<Instrument> AutoMapper::mapFolder (const juce::File& folder, juce::AudioFormatManager& formats,
                                                   PitchSource pitchSource, MappingMode mode, juce::StringArray& skipped,
                                                   juce::StringArray& notes, juce::String& error, const StopCheck& shouldStop)
{
    error.clear();
    skipped.clear();
    notes.clear();

    // Tested before the mode is looked at, so both modes report a wrong path with the same
    // message.
    if (! folder.isDirectory())
    {
        error = "Not a folder: " + folder.getFullPathName();
        return nullptr;
    }

    if (mode == AutoMapping::drumKit)
        return AutoMapperFolders::mapDrumKit (folder, skipped, notes, error, shouldStop);

    const auto results = analyseMelodicFolder (folder, formats, pitchSource, error, shouldStop);
    if (results.empty())
        return nullptr;

    melodicReport (results, skipped, notes);
    auto instrument = buildInstrument (folder.getFileName(), results);

    // Reached when files were analysed but none has a usable note; skipped has already been filled
    // with their names.
    if (instrument == nullptr)
        error = noRootNote;

    return instrument;
}

// Gathers the mapping functions in one table, so code holding the Rules can call them without
// naming AutoMapper.
AutoMapping::Rules AutoMapper::rules()
{
    AutoMapping::Rules r;
    r.buildInstrument = &AutoMapper::buildInstrument;
    r.resolveCollisions = &AutoMapper::resolveCollisions;
    r.placeByUser = &AutoMapper::placeByUser;
    r.useDetectedNotes = &AutoMapper::useDetectedNotes;
    r.useNameNotes = &AutoMapper::useNameNotes;
    r.mapFolder = &AutoMapper::mapFolder;
    r.analyseMelodicFolder = &AutoMapper::analyseMelodicFolder;
    r.melodicReport = &AutoMapper::melodicReport;
    return r;
}
