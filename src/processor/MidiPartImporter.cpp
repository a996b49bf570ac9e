/*
 * Reads a MIDI file on the thread pool and hands its notes to a part on the message thread.
 * loadImportedMidiAsync first makes the part name the file, then queues the read; finishMidiImport
 * accepts the outcome only if no later import has started and the part still names that file.
 * Replacing a part's file uses the same path, with a callback around the caller's that puts the
 * earlier file back when the read fails.
 */
#include "processor/MidiPartImporter.h"

#include "engine/MidiImport.h"
#include "processor/EmptyMeasureReport.h"
#include "processor/TemplateCheck.h"

#include <juce_events/juce_events.h>

MidiPartImporter::MidiPartImporter (GenerativeEngine& e, juce::ThreadPool& p, std::weak_ptr<bool> token, Hooks h)
    : engine (e), pool (p), lifetime (std::move (token)), hooks (std::move (h))
{
}

const juce::String& MidiPartImporter::selectMidiPartMessage()
{
    static const juce::String text ("Select a MIDI part first. Replace works on a part that already holds a MIDI file.");
    return text;
}

juce::String MidiPartImporter::keyText (int root, bool minor)
{
    // The clamp keeps the root a valid pitch class: 14 is named like 11.
    return TemplateCheck::pitchName (juce::jlimit (0, 11, root)) + (minor ? " Minor" : " Major");
}

juce::String MidiPartImporter::reportText (const PartMidiSequence& sequence, const juce::String& name, double measureBeats)
{
    // A file that reads but gives no notes (a damaged one of which the header is all that is
    // left, or one of tempo and text only) makes a silent part: that is all there is to say.
    if (sequence.notes.empty())
        return "\"" + name + "\" holds no notes, so the part stays silent.";

    juce::String report;
    // The detected key appears in the text only; the key handed to the callback is keyRoot and
    // keyMinor.
    if (sequence.keyNameDiffers)
        report = "\"" + name + "\" is named as " + keyText (sequence.keyRoot, sequence.keyMinor) + ", but its own notes look like "
               + keyText (sequence.detectedRoot, sequence.detectedMinor)
               + " - the filename's key is what's actually being used. If the melody sounds off, this file may be mislabeled.";

    const auto empty = describeEmptyMeasures (longestEmptyMeasureRun (sequence, measureBeats), name);
    if (empty.isNotEmpty())
        report = report.isEmpty() ? empty : report + "\n\n" + empty;
    return report;
}

void MidiPartImporter::loadImportedMidiAsync (const juce::File& midiFile, Callback callback)
{
    Job job;
    job.part = hooks.selectedPartIndex();
    job.file = midiFile;
    // Done before the read so that partNamesFile can recognise the part when the notes arrive. The
    // function passed captures locals by reference, so the edit hook must run it before returning.
    hooks.edit ([&] { engine.setPartKind (job.part, PartKind::Midi, midiFile); });
    job.options = hooks.options();
    job.callback = std::move (callback);
    // Tells apart two imports of the same file into the same part, which partNamesFile alone would
    // both accept.
    job.generation = ++importGeneration;

    // The reader touches only the job's own values and the file.
    pool.addJob ([job = std::move (job), self = this, token = lifetime]() mutable
    {
        auto sequence = MidiImport::loadPartSequence (job.file, job.options.quantize, job.options.melodyOnly, job.options.snapTriplets);
        // Goes back to the message thread because the engine and the hooks must not be touched
        // from the pool.
        juce::MessageManager::callAsync ([job = std::move (job), self, token, sequence = std::move (sequence)]() mutable
        {
            // self is a raw pointer, so the token is checked before it is used; once the token has
            // expired, the result is dropped.
            if (token.lock() != nullptr)
                self->finishMidiImport (job, std::move (sequence));
        });
    });
}

bool MidiPartImporter::partNamesFile (int part, const juce::File& file) const
{
    if (! engine.tmpl.has_value() || part < 0 || part >= (int) engine.tmpl->parts.size())
        return false;
    const auto& p = engine.tmpl->parts[(size_t) part];
    return p.kind == PartKind::Midi && p.importedMidi == file;
}

// A superseded import ends here without calling its callback. Past this check engine.tmpl holds a
// value, since partNamesFile tested it.
void MidiPartImporter::finishMidiImport (const Job& job, PartMidiSequence sequence)
{
    // A newer import replaced this one, or the part it was for is no longer there.
    if (importGeneration.load() != job.generation || ! partNamesFile (job.part, job.file))
        return;

    const auto ok = ! sequence.failed;
    juce::String report;
    if (ok)
    {
        const auto& t = *engine.tmpl;
        report = reportText (sequence, job.file.getFileNameWithoutExtension(),
                             measureBeatsOf (t.meterNumerator.get(), t.meterDenominator.get()));
    }

    // Copied now because the sequence is moved into the engine before the callback needs these
    // values.
    const auto error = sequence.error;
    const auto root = sequence.keyRoot;
    const auto minor = sequence.keyMinor;

    // A failed read leaves the part's previous notes playing.
    if (ok)
        hooks.edit ([&] { engine.setPartMidiSequence (job.part, std::move (sequence)); });

    // Called after the edit, so on success the caller finds the new notes already set.
    if (job.callback)
        job.callback (ok, error, report, root, minor);
}

void MidiPartImporter::replaceSelectedPartMidiAsync (const juce::File& midiFile, Callback callback)
{
    const auto part = hooks.selectedPartIndex();
    const auto isMidiPart = engine.tmpl.has_value() && part >= 0 && part < (int) engine.tmpl->parts.size()
                         && engine.tmpl->parts[(size_t) part].kind == PartKind::Midi;
    if (! isMidiPart)
    {
        // The refusal is reported at once, before this method returns, unlike the outcome of a
        // read.
        if (callback)
            callback (false, selectMidiPartMessage(), {}, 0, false);
        return;
    }

    // Must be read before the import starts, which overwrites the part's file name straight away.
    const auto previous = engine.tmpl->parts[(size_t) part].importedMidi;
    loadImportedMidiAsync (midiFile, [this, part, previous, midiFile, callback = std::move (callback)] (bool ok, const juce::String& error,
                                                                                                  const juce::String& report, int root, bool minor)
    {
        // Restores the earlier file only while the part still names the failed one, so a part
        // changed since then is left alone; a part that had no file has nothing to restore.
        if (! ok && previous != juce::File() && partNamesFile (part, midiFile))
            hooks.edit ([&] { engine.setPartKind (part, PartKind::Midi, previous); });
        if (callback)
            callback (ok, error, report, root, minor);
    });
}
