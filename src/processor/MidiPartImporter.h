#pragma once

#include "engine/GenerativeEngine.h"
#include "engine/PartMidiSequence.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

// Imports MIDI files into parts: the file is read on the processor's import pool, and the notes
// are installed into the part on the message thread, with a report about the file's key name
// and its empty measures. Only the newest import is installed; an older one, or one whose part
// no longer is the MIDI part naming its file (removed, moved, another template), is dropped
// without its callback. Completions hold only the processor's weak lifetime token, so none runs
// once the processor is gone.
//
// Message thread, except the reading itself.
class MidiPartImporter
{
public:
    // ok, the reader's error, the report for the user (possibly empty), and the key the notes are
    // taken to be in.
    using Callback = std::function<void (bool ok, const juce::String& error, const juce::String& report, int keyRoot, bool minor)>;

    struct Options
    {
        int quantize = 0; // 0 off, 1 quarter, 2 8th, 3 16th, 4 32nd
        bool melodyOnly = false;
        bool snapTriplets = false;
    };

    struct Hooks
    {
        std::function<int()> selectedPartIndex;
        std::function<Options()> options;                       // what the selected part's parameters show
        std::function<void (const std::function<void()>&)> edit; // runs a change with processing suspended
    };

    MidiPartImporter (GenerativeEngine& engine, juce::ThreadPool& pool, std::weak_ptr<bool> lifetime, Hooks hooks);

    // The selected part becomes a MIDI part naming the file at once; its notes follow when the
    // file has been read.
    void loadImportedMidiAsync (const juce::File& midiFile, Callback callback);

    // The same for a selected part that already is a MIDI part; when the new file cannot be read,
    // the part names its previous file again. Any other selection is refused at once.
    void replaceSelectedPartMidiAsync (const juce::File& midiFile, Callback callback);

    static const juce::String& selectMidiPartMessage();

    // What the user is told about a file that was read: a file name naming another key than its
    // notes are in, and its empty measures (measures of measureBeats beats), one blank line apart.
    static juce::String reportText (const PartMidiSequence& sequence, const juce::String& name, double measureBeats);

    // "A Minor", "C Major".
    static juce::String keyText (int root, bool minor);

private:
    struct Job
    {
        int part = 0;
        juce::File file;
        Options options;
        Callback callback;
        int generation = 0;
    };

    void finishMidiImport (const Job& job, PartMidiSequence sequence);
    bool partNamesFile (int part, const juce::File& file) const;

    GenerativeEngine& engine;
    juce::ThreadPool& pool;
    std::weak_ptr<bool> lifetime;
    Hooks hooks;
    std::atomic<int> importGeneration { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiPartImporter)
};
