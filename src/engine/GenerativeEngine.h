#pragma once

#include "engine/GenerativeTemplate.h"
#include "engine/PartMidiSequence.h"
#include "engine/PartPlayState.h"
#include "engine/RelaxedAtomic.h"
#include "common/SharedText.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Turns the current template into timed MIDI note events, one audio block at a time; part i plays
// on its own MIDI channel. renderNextBlock runs on the audio thread; every other operation runs on
// the message thread while the processor has suspended audio, so the engine takes no lock of its
// own. The exceptions are read or written on other threads while audio runs: the template name
// (kept in a SharedText), the mute and solo flags, and what the audio thread moves every block
// (the play position, the lanes' values, the template's key, mode, tempo and meter), each a single
// atomic value; see "Published while playing" below.
//
// Times are int64 sample counts since playback started (sample 0 is measure 1, beat 1); a beat is a
// quarter note. Every random decision comes from the one generator `random`, which the owner seeds;
// the order of the draws decides the music a seed produces.
class GenerativeEngine
{
public:
    static constexpr int flagCount = 16; // per-part flags; a template holds at most 15 parts

    GenerativeEngine();

    //==============================================================================================
    // Lifecycle (message thread, audio suspended).

    // An empty template (no parts) becomes current; the flags and MIDI loops are cleared; reset().
    void clearTemplate();

    // Reads a template file. On failure returns false with the reader's message in error and
    // leaves the engine as it was.
    bool loadTemplate (const juce::File& file, juce::String& error);
    // Makes an already-read template current, as a successful loadTemplate does.
    void installTemplate (GenerativeTemplate loaded);

    // Renames the template. Safe while other threads read the name through getTemplateName.
    void setTemplateName (const juce::String& newName);
    juce::String getTemplateName() const;
    bool tryGetTemplateName (juce::String& out) const; // never waits; for the audio thread

    // Back to the start: time 0, no pending notes, every part's play state at its start values.
    // Allocates nothing while the part count is unchanged, so the audio thread may call it.
    void reset();

    // Sends the note-off of every note the engine has sounded and not yet ended, at offset 0 of
    // out, and forgets them: a reset or a jump otherwise leaves them ringing. Audio thread.
    void endSoundingNotes (juce::MidiBuffer& out);

    // Changes the sample rate. While playing, every stored time is rescaled so that playback goes
    // on in place, times on the measure or beat grid staying exactly on it. A rate that is not
    // above 0 (not a number counts as 0) resets the engine, which then plays nothing until it
    // gets a real rate.
    void setSampleRate (double newRate);

    // The rules a part is reset to under the current template's mode.
    PartRules stockPartRules() const;

    //==============================================================================================
    // Rendering (audio thread).

    // Appends the block's note-ons and note-offs to out at offsets 0..numSamples-1 (out is never
    // cleared) and advances position by numSamples. Allocates nothing unless a queue must grow,
    // and the buffer itself only when it lacks room (size it ahead with MidiBuffer::ensureSize).
    void renderNextBlock (juce::MidiBuffer& out, int numSamples);

    // The time before which a part's next event is taken in a block ending at blockEnd: leaders
    // and followers plan four measures ahead, a part with a pause target 5 ms ahead.
    juce::int64 eventHorizon (int part, juce::int64 blockEnd) const;

    bool isLookAheadFollower (int part) const;
    bool isLookAheadLeader (int part) const;
    bool goesFirstOnTie (int part) const;

    // The part's note-on at t is silenced because a part pausing it sounds (or is about to).
    bool isPaused (int part, juce::int64 t) const;

    //==============================================================================================
    // Arrangement (a part enters at a measure, plays some measures, rests some, plays again).

    // The part has an arrangement and does not play in the measure of t.
    bool isResting (int part, juce::int64 t) const;

    // The first sample of the first entry after the measure of t (within 4096 measures), or -1:
    // also without an arrangement and for an index that names no part.
    juce::int64 nextEntryTime (int part, juce::int64 t) const;

    // The first sample of the entry that began the play stretch holding t; -1 while resting.
    juce::int64 currentEntryTime (int part, juce::int64 t) const;

    // The first sample of the latest entry at or before the measure of t, resting or not; or -1.
    juce::int64 lastEntryAtOrBefore (int part, juce::int64 t) const;

    // Restarts playback at the first sample of a measure (1-based; below 2 means the start).
    // MIDI and Drum parts continue in phase with a run that played through from the start.
    void seekToMeasure (int measure);

    //==============================================================================================
    // Key and scale.

    // The key/scale schedule position of t in measures from 0, after its end and inner-loop rules;
    // length receives the schedule's length.
    double keyScaleSchedulePosition (juce::int64 t, double& length) const;

    // Changes the current key and scale: pending notes move by the interval rule, parts on the
    // mode's default scale follow the mode, and soon after a snapshot held notes that clash end.
    void setKeyScale (int root, int mode);

    // What setKeyScale writes into a template (the key, the mode, and the scale of the parts on
    // the mode's default scale), for a template that is no engine's: a snapshot's copy.
    static void writeKeyScale (GenerativeTemplate& t, int root, int mode);

    // What the processor calls with the host's key parameters before every block: only a change
    // of the parameters changes the key, so that a key the schedule has set stays in force.
    void applyKeyScaleParameters (int root, int mode);

    // True when applyKeyScaleParameters would take these as a new key. Any thread.
    bool isNewKeyParameters (int root, int mode) const noexcept { return root != keyParameterRoot || mode != keyParameterMode; }

    int transposeForKeyChange (int note, int part, int oldRoot, int oldMode, int newRoot, int newMode) const;

    // The nearest note of the mode's default scale, upwards first; the note itself when none lies
    // within 6 semitones.
    static int snapToScale (int note, int root, int mode);

    // Stores a new schedule (changes sorted by position); the change in force applies anew at the
    // next update.
    void setKeyScaleSchedule (KeyScaleList schedule);

    //==============================================================================================
    // Drum parts.

    // Step `step` of a Euclidean pattern (steps limited to 1..32, pulses to 0..steps) is a hit.
    static bool euclideanHit (int steps, int pulses, int rotation, std::uint64_t step);

    //==============================================================================================
    // MIDI parts (message thread, audio suspended).

    // Stores a part's loop (its notes put in start order); nothing for a part without a slot.
    void setPartMidiSequence (int part, PartMidiSequence sequence);

    // The loop's notes as they would sound: moved into the key (below 0: the template's key) and
    // by octaves (below -999: the part's own shift), limited to 0..127.
    std::vector<int> transposedPartNotes (int part, int keyRoot, int octave) const;

    // The semitones a part's loop moves from the key of its file into the template's key, -5..+6.
    int midiKeyShift (int part) const;

    //==============================================================================================
    // Automation (lanes are stored on the message thread and evaluated once per block).

    // Stores a lane (sorted and clamped) and restarts its run-time state, ending any override.
    void setAutomationLane (int part, int target, AutomationLane lane);

    // 0 no lane, 1 set up but not driving its target now, 2 driving it, 3 overridden by the user.
    int automationLaneStatus (int part, int target) const;

    //==============================================================================================
    // Part management (message thread, audio suspended). Each returns false, changing nothing,
    // when refused. Part i always plays on channel i + 1; links, flags, MIDI loops, play states
    // and the named states' entries follow the parts.

    bool addPart();
    bool duplicatePart (int index); // the copy goes to the end of the list
    bool removePart (int index);
    bool reorderParts (const std::vector<int>& order); // new part j = old part order[j]

    // Sets a part's kind and its imported-MIDI file; the path is also readable on other threads.
    void setPartKind (int part, int kind, const juce::File& midiFile);
    juce::String getImportedMidiPath (int part) const;

    // The notes a MIDI or Drum part plays between two positions in measures (from 0), for the
    // arrangement grid: at most maxPreviewNotes.
    struct PreviewNote
    {
        double start = 0.0;  // measures
        double length = 0.0; // measures
        float level = 0.0f;  // 0..1: velocity (MIDI) or drum (ascending keys)
    };
    static constexpr size_t maxPreviewNotes = 4000;
    void previewPartNotes (int part, double from, double to, std::vector<PreviewNote>& out) const;

    //==============================================================================================
    // Look-ahead links (message thread, and the processor's parameter push before each block).

    // Links a part to the part it watches. A synced link that would close a circle of synced
    // followers is stored without its sync; a watched part that is not another part unlinks.
    void setPartLookAhead (int part, bool enabled, int watchPart, bool sync, int mode, float measures, float probability);

    // The same for a template that is no engine's: a snapshot's copy.
    static void setPartLookAhead (GenerativeTemplate& t, int part, bool enabled, int watchPart, bool sync, int mode,
                                  float measures, float probability);

    //==============================================================================================
    // Shared queries.

    // The note the part sounds at t (the lowest of the earliest started), or -1. A drum note counts
    // as sounding for one step only.
    int soundingNote (int part, juce::int64 t) const;

    // The note moved by whole octaves into low..high, or -1 when no octave of it fits.
    static int foldIntoRange (int note, int low, int high);

    // Adds the slot of the note being placed (noteWindowStart..noteWindowEnd) to the part's
    // sounding intervals, dropping intervals older than 8 seconds.
    void recordSoundingInterval (int part);

    // A velocity drawn from the part's range (bounds in either order, limited to 1..127).
    int randomVelocity (int part);

    //==============================================================================================
    // Time units, from the template's tempo and meter and the sample rate, at the moment of use.
    //
    // Tempos are read through these limits: a template tempo of 1..1000 BPM and a part tempo
    // (its multiplier times the template tempo) of 0.01..4000 BPM. Files may hold any tempo, and
    // the number of events in a block grows with it; nothing the program sets comes near the
    // upper limits (at most 400 BPM times 4).
    static constexpr double maxTemplateTempo = 1000.0;
    static constexpr double maxPartTempo = 4000.0;
    static double limitTemplateTempo (double bpm) noexcept;
    double templateTempo() const;
    double partTempo (const GenerativePart& part) const;

    double beatsPerMeasure() const;
    juce::int64 measureSamples() const;        // truncated; arrangement measures
    juce::int64 roundedMeasureSamples() const; // rounded; chords, drum starts, look-ahead windows
    juce::int64 roundedBeatSamples() const;    // rounded; runs and MIDI loops
    double partBeatLength (const GenerativePart& part) const;
    double drumStepLength (const GenerativePart& part) const;
    double measurePosition (int measure, double beat) const;

    // MIDI loops: a time in beats of the part's own tempo in samples, and the length of one pass
    // of the part's loop, rounded to whole beats of the template's tempo and at least one beat
    // (0 without a loop).
    juce::int64 midiOffset (const GenerativePart& part, double beats) const;
    juce::int64 midiPassLength (int part) const;

    //==============================================================================================
    // Generative parts.

    // The work at a Generative part's event: aligns chords and runs, places a note or a chord, and
    // moves the part on by one slot. May end the pass without placing anything (the part is then
    // past the horizon, or another part must go first).
    void playGenerativeEvent (int part, juce::int64 blockEnd);

    // Places a note (or a chord in chord mode) of length L at time a; the note, or -1 for a rest.
    int startGenerativeNote (int part, juce::int64 length, juce::int64 time);

    // Draws a note from the part's range by its rule tables; anchor >= 0 is then the only harmony
    // reference; excluded is never chosen. -1 (and no draw) when nothing is allowed.
    int chooseNote (int part, juce::int64 time, int anchor, int excluded);

    double chooseNoteLengthBeats (int part, bool inRun);
    int nearestOtherPartNote (int part, juce::int64 time) const;
    int pauserNextNote (int part, juce::int64 time) const;

    //==============================================================================================
    // Chords and arpeggios.

    // The notes of a chord, ascending. At most a root and five tones, or root, fifth and octave.
    struct ChordNotes
    {
        static constexpr int capacity = 8;
        std::array<int, capacity> notes {};
        int size = 0;

        void add (int note) noexcept
        {
            if (size < capacity)
                notes[(size_t) size++] = note;
        }
        void sort() noexcept { std::sort (notes.begin(), notes.begin() + size); }
    };

    int chooseChordRoot (int part, juce::int64 length, juce::int64 time);
    ChordNotes buildChord (const GenerativePart& part, int root) const;
    bool playChord (int partIndex, const GenerativePart& part, int root, juce::int64 time, juce::int64 length);

    //==============================================================================================
    // Published while playing: what other threads (the editor, external control, the state chunk)
    // may read while blocks render. Each is one relaxed atomic load of what the audio thread last
    // wrote, so every value is whole, though two of them may come from neighbouring blocks.

    juce::int64 playPosition() const noexcept   { return position; }   // the next block's first sample
    juce::int64 playBlockStart() const noexcept { return blockStart; } // the last block's first sample

    // The template's key (0..11), mode, tempo (BPM) and meter as they are now; the default
    // template's without one.
    int currentKey() const noexcept;
    int currentMode() const noexcept;
    double currentTempo() const noexcept;
    int currentMeterNumerator() const noexcept;
    int currentMeterDenominator() const noexcept;

    // The mute and solo rule on the 16 flags: a soloed part sounds; else a muted one is silent;
    // else a part is silent exactly when another is soloed (the only rule past the 16 flags).
    bool isPartSilenced (int index) const noexcept { return isSilencedByMuteSolo (index); }

    // The value of a part's lane (an AutomationTarget) while the lane drives its target; false,
    // leaving value as it was, while it does not or when there is no such lane.
    bool laneValue (int part, int target, float& value) const noexcept;

    //==============================================================================================
    // Engine state. Read by the processor (position, scheduleEnded, the lane slots) and written by
    // it (mute, solo, reverb freeze) on the message thread. The mute and solo flags are written on
    // other threads while audio runs (a part is silent when muted, or when any part is soloed and
    // it is not), so each is a single atomic flag.
    juce::int64 noteWindowStart = -1;
    juce::int64 noteWindowEnd = -1;
    std::optional<GenerativeTemplate> tmpl;
    double sampleRate = 44100.0;
    RelaxedAtomic<juce::int64> position { 0 };
    RelaxedAtomic<juce::int64> blockStart { 0 };
    int appliedChangeIndex = -1;
    bool scheduleEnded = false;
    std::vector<PartPlayState> playStates;
    std::vector<PendingNoteOff> pendingNoteOffs;
    std::vector<PendingNoteOn> pendingNoteOns;
    std::vector<PartMidiSequence> midiSequences;
    std::array<RelaxedAtomic<bool>, flagCount> partMuted {};
    std::array<RelaxedAtomic<bool>, flagCount> partSoloed {};
    int keyChangeCutCountdown = 0;
    std::array<bool, flagCount> partReverbFreeze {};
    juce::Random random;

private:
    // Room the note queues keep, so that steady playing never grows them.
    static constexpr size_t reservedNotes = 2048;

    int partCount() const noexcept;
    bool isPart (int index) const noexcept { return index >= 0 && index < partCount(); }
    bool isDrumPart (int index) const noexcept;
    bool informsHarmony (int index) const noexcept; // not a Drum part, or drums inform harmony
    bool isFollowing (int part) const noexcept;
    bool isSilencedByMuteSolo (int part) const noexcept;
    bool isSilenced (const PendingNoteOn& note) const;
    void clearFlags();
    void reservePlayStates();

    void performNoteOff (juce::MidiBuffer& out, size_t index, int numSamples);
    void performNoteOn (juce::MidiBuffer& out, size_t index, int numSamples);
    void performPartEvent (int part, juce::int64 time, juce::int64 blockEnd);
    bool mustYieldTo (int part, juce::int64 time, juce::int64 blockEnd) const;
    juce::int64 articulatedLength (const GenerativePart& part, juce::int64 slot) const;
    void queueNoteOn (const PendingNoteOn& note);
    int drawWeightedNote (int count);

    // Applies the key/scale change in force at the time; sets scheduleEnded past an "end".
    void updateKeyScaleSchedule (juce::int64 time);
    bool startsPastScheduleEnd (int part, juce::int64 start) const;

    // Renews a follower's look-ahead window once its time has reached the window's end.
    void updateLookAheadWindow (int part, juce::int64 time);

    // Lets the synced followers of a part play with its note (-1 for a rest), in a chain.
    void triggerFollowers (int leader, juce::int64 time, juce::int64 length, int note);
    void triggerFollowersInChain (int leader, juce::int64 time, juce::int64 length, int note, std::uint64_t chain);
    static constexpr int maxChainParts = 64;

    juce::int64 measureOf (juce::int64 t) const;
    juce::int64 measureStart (juce::int64 measure) const;
    void seekMidiPart (int part, juce::int64 start);

    // One step of a Drum part, one note of a MIDI part's loop, and the automation lanes.
    void playDrumStep (int part, juce::int64 time);
    void playMidiPartStep (int part, juce::int64 time);
    void updateAutomation (juce::int64 time);

    void appendPart (GenerativePart part, PartMidiSequence loop);
    void syncImportedMidiPaths();

    SharedText templateName;

    // The latest time the key/scale schedule was evaluated at; it never goes back while playing.
    juce::int64 keyScaleScheduleTime = 0;

    // The parts' imported-MIDI paths, for readers on other threads.
    std::array<SharedText, flagCount> importedMidiPaths;

    // The host's key parameters as last applied; read on other threads by isNewKeyParameters.
    RelaxedAtomic<int> keyParameterRoot { -1 };
    RelaxedAtomic<int> keyParameterMode { -1 };

    // Scratch for chooseNote: the pitch classes other parts sound, and the kept candidates.
    std::vector<int> soundingPitchClasses;
    struct Candidate
    {
        int note;
        double weight;
    };
    std::array<Candidate, 128> candidates {};

    JUCE_DECLARE_NON_COPYABLE (GenerativeEngine)
};
