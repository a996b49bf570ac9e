#pragma once

#include "control/ExternalControlSettings.h"
#include "engine/GenerativeEngine.h"
#include "processor/ChannelSixteenTestVoice.h"
#include "processor/Metronome.h"
#include "processor/SafetyLimiter.h"
#include "processor/SamplePreviewPlayer.h"
#include "sampler/effects/ChannelStrip.h"
#include "sampler/SamplerEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class AudioRecorder;
class AutomationLanes;
class AutomationRecordingListener;
class DirtyDiffLog;
class ExternalControlMappings;
class HostTransport;
class InstrumentLoader;
class LoudnessFitter;
class MidiPartImporter;
class NamedStates;
class OscServer;
class PartListOperations;
class PartSync;
class TemplatePreloadCache;
class HeapTrimmer;
class TemplatePreloader;
class TemplateSession;
class UndoHistory;
struct TemplateCheckItem;
namespace osc
{
struct Argument;
struct Message;
}

// The one audio processor of every deliverable: it owns the generative engine and the sampler,
// publishes the 82 host parameters and runs the audio block. Its named operations open the edit
// scope where they change the template and hand the work to their collaborators: PartSync keeps
// the parameters in step with the selected part, HostTransport follows the host and carries the
// transport requests, TemplateSession keeps the file, the saved form, the recent lists and the
// channels' instruments; AudioRecorder writes takes of the output, UndoHistory records the edits,
// NamedStates keeps the template's states and their ramps, AutomationLanes and the
// AutomationRecordingListener edit and record the parts' lanes. The editor library installs the factory that builds its window, so this
// library never depends on GUI code of its own.
//
// Threads: processBlock runs on the audio thread; everything else on the message thread unless
// said otherwise. Message-thread edits of the template run inside the edit scope.
class VeskSamplerAudioProcessor : public juce::AudioProcessor
{
public:
    using EditorFactory = std::function<juce::AudioProcessorEditor* (VeskSamplerAudioProcessor&)>;

    VeskSamplerAudioProcessor();
    ~VeskSamplerAudioProcessor() override;

    static void setEditorFactory (EditorFactory factory);

    // The 82 host parameters in the order hosts list them.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================================
    // Set by the open editor (empty while none is open); each call site checks for emptiness.
    std::function<void (const juce::File&)> onLoadTemplateFile;
    std::function<void()> onStateChanged;

    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;

    //==============================================================================================
    // Every message-thread edit of the template, a part, the key or the automation lanes runs
    // inside this scope: audio processing is suspended under the callback lock, so a running block
    // finishes first and the host gets silence until the outermost scope closes.
    void beginEngineEdit();
    void endEngineEdit();
    // For a change of the template outside the edit scope (any thread, no lock).
    void noteTemplateChanged() noexcept;

    struct EngineEditScope
    {
        explicit EngineEditScope (VeskSamplerAudioProcessor& p) : processor (p) { processor.beginEngineEdit(); }
        ~EngineEditScope() { processor.endEngineEdit(); }
        EngineEditScope (const EngineEditScope&) = delete;
        EngineEditScope& operator= (const EngineEditScope&) = delete;
        VeskSamplerAudioProcessor& processor;
    };

    //==============================================================================================
    // The framework's processor.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Prepares the master strip and the 16 part strips for the current rate, block size and
    // output channels; their delay and reverb memories are emptied. Inside the edit scope.
    void prepareChannelStrips();

    //==============================================================================================
    // Parameters and the selected part.

    // Copies the parameters into the selected part (only what moved since it was last shown, and
    // only when the part-sync lock is free at once), the template's tempo, meter and key, and
    // every part's settings into the sampler and the strips. Audio thread every block, and the
    // message thread before the template is read.
    void applyParametersToEngine();

    // Shows the selected part (or the master effects) in the parameters.
    void pushSelectedPartToParameters();

    void selectPart (int index);
    int getSelectedPartIndex() const;
    int getSelectedPartChannel() const;

    // A copy of the live template as it would be saved.
    GenerativeTemplate snapshotTemplate() const;

    void syncGlobalParametersFromTemplate();
    void setMasterFxEditing (bool shouldEditMaster);
    bool isMasterFxEditing() const noexcept;
    void setMasterReverbFreeze (bool frozen);
    bool isMasterReverbFrozen() const noexcept;
    bool isPartParameter (const juce::String& parameterId) const;

    // Held by the message thread while it copies between the selected part and the parameters;
    // the audio thread only tries it.
    const juce::CriticalSection& getPartSyncLock() const noexcept;

    void setKeyScaleSchedule (KeyScaleList schedule);
    void setTemplateGameAudio (bool isGameAudio);
    // Whether the template's kind (sampler or VESK Core) is known: answered, or set by an open.
    void setTemplateKindSettled (bool settled);
    bool isTemplateKindSettled() const;
    void setTemplateMoods (const juce::StringArray& moods);

    // After the tempo parameter was set: keeps the template's tempo over the host's when they
    // differ by half a BPM or more. False, changing nothing, when the host reported no tempo.
    bool holdTemplateTempoIfDifferent();

    juce::Colour getPartColour (int index);
    juce::String reverbDiagnosticLine() const;
    juce::String nonFiniteReport() const;

    //==============================================================================================
    // Templates.

    // Opens a template file and loads every part's instrument and MIDI file. False leaves the
    // live template as it was, with the reader's message in error.
    bool openTemplateFile (const juce::File& file, juce::String& error, bool addToRecent);

    // The file and the outcome of the last openTemplateFile, for a caller that opened through the
    // editor's callback, which returns nothing.
    struct TemplateOpenOutcome
    {
        juce::File file;
        bool opened = false;
        juce::String error;
    };
    const TemplateOpenOutcome& getLastTemplateOpen() const noexcept { return lastTemplateOpen; }

    // Counts the times the live template was replaced as a whole (opened, reset, new, restored by
    // the host), so that work started on one template can tell it is no longer the one loaded.
    juce::uint32 getTemplateGeneration() const noexcept { return templateGeneration; }
    // Counts the removals, duplications and moves of parts, which give part indexes new meanings.
    juce::uint32 getPartLayoutGeneration() const noexcept { return partLayoutGeneration; }
    // Held weakly by work that may finish after the processor is gone; expired once it is.
    std::weak_ptr<bool> getLifetimeToken() const noexcept { return lifetime; }
    void forgetLastTemplateOpen() { lastTemplateOpen = {}; }

    // Loads every part's instrument onto its channel, now, and every MIDI part's file.
    void reloadPartInstruments();

    // An empty template (no parts) with playback stopped and the channels emptied.
    void newTemplate();

    // Opens the last saved form again; the current file stays. "Nothing to reset to." before
    // the first save or open.
    bool resetTemplate (juce::String& error);

    // Saves into the folder named after the template (the chosen file's folder when it has that
    // name, else a new child folder), with copies of the parts' MIDI files beside it.
    bool saveTemplateToFolder (const juce::File& file, juce::String& error);
    void copyPartMidiFilesForSave (GenerativeTemplate& snapshot, const juce::File& templateFile);

    // What the export for the companion player is built from: an unnamed template takes the
    // package's name. Always true.
    bool exportForPlayer (const juce::File& packageFile, GenerativeTemplate& out, juce::String& error);

    // What is wrong with the live template, or could be better, as it sounds now and in each
    // named state: problems first, then notes. Changes nothing.
    std::vector<TemplateCheckItem> checkTemplate() const;

    // The window title's name: "No template loaded", the name or "Untitled", in ** when modified.
    juce::String getTemplateDisplayName() const;

    // The live template becomes the saved form that isTemplateModified compares with.
    void markTemplateSaved();
    void commitEdit() { markTemplateSaved(); }
    bool isTemplateModified() const;
    // isTemplateModified for a caller that asks it over and over (the window title, four times a
    // second): it compares again only when something the answer depends on was reported changed
    // (an edit, a move of the parameters, a commit, an instrument, a mute, the host's tempo or
    // meter), and at least every eighth call for a change made past the reports. Message thread.
    bool pollTemplateModified() const;
    // While the marker file exists, appends once per saved form how the template came to differ
    // from it (a timer calls this every 30 seconds).
    void writeDirtyDiffLog();
    juce::String getTemplateName() const;
    juce::File getCurrentTemplateFile() const;

    const juce::StringArray& getRecentTemplates() const noexcept;
    void clearRecentTemplates();

    //==============================================================================================
    // The part list (message thread, processing suspended). Part numbers and positions are
    // 1-based, indices 0-based; each refusal is false with nothing changed. Adding, removing,
    // duplicating and moving parts clear the undo history.
    bool addPart();
    bool addDrumPart();
    bool removePart (int partNumber);
    bool duplicatePart (int partNumber);
    bool movePart (int from, int to);
    bool applyPartOrder (const std::vector<int>& order); // entry k: the old index of the part at k
    bool loadInstrumentPathOnChannel (const juce::String& path, int channel);
    bool setPartRules (int partIndex, const PartRules& rules);
    void setPartDrumSettings (int partIndex, int steps, int resolution, float swing, int swingUnit);
    void setPartDrumLanes (int partIndex, std::vector<DrumLane>&& lanes);

    //==============================================================================================
    // MIDI files into parts (message thread). The file is read in the background; the callback
    // (which may be empty) gets ok, the reader's error, the report for the user and the key the
    // notes are taken to be in, on the message thread, unless a newer import or a change of the
    // part list made the import stale.
    using MidiImportCallback = std::function<void (bool ok, const juce::String& error, const juce::String& report, int keyRoot, bool minor)>;

    // The selected part becomes a MIDI part naming the file at once; its notes follow.
    void loadImportedMidiAsync (const juce::File& midiFile, MidiImportCallback callback);
    // For a selected MIDI part: a file that cannot be read leaves it naming its previous file.
    void replaceSelectedPartMidiAsync (const juce::File& midiFile, MidiImportCallback callback);

    //==============================================================================================
    // Loudness measuring: only on the measurement's own instance (see LoudnessFitter).

    struct LoudnessRender
    {
        std::vector<double> powers; // K-weighted mean squares of consecutive 100 ms, both channels summed
        float peak = 0.0f;          // linear, of both channels, after the gain
        bool cancelled = false;
    };

    // Renders the template from its start with the seed, in 512-sample blocks at 44100 Hz, and
    // measures it after a gain of gainDb. progress (may be empty) hears the fraction done every 64
    // blocks and stops the render by returning false; sink (may be empty) sees each block after the
    // gain.
    LoudnessRender renderOfflineForLoudness (double seconds, int seed, double gainDb, std::function<bool (double)> progress,
                                             std::function<void (const juce::AudioBuffer<float>&)> sink = {});
    bool isOfflineMeasuring() const noexcept { return offlineMeasuring; }

    //==============================================================================================
    // Template preload (message thread): decodes a template's instruments ahead of a switch, so
    // that openTemplateFile installs them without decoding. Empty, or why the template could not
    // be read; the callbacks (either may be empty) run on the message thread.
    juce::String preloadTemplate (const juce::File& templateFile, std::function<void (float)> onProgress,
                                  std::function<void()> onDone);
    // True when a cached preload was removed; a running one is abandoned.
    bool forgetPreloadedTemplate (const juce::File& templateFile);
    // Every running preload is abandoned and the cache emptied.
    void forgetAllPreloadedTemplates();
    bool isTemplatePreloading (const juce::File& templateFile) const;
    // done runs once the running preload of the file is cached; never when it is abandoned first.
    // False, keeping nothing, when none runs or the running one was already abandoned.
    bool waitForTemplatePreload (const juce::File& templateFile, std::function<void()> done);

    // The templates preloaded for a switch, for the tests and the status reports.
    TemplatePreloadCache& getTemplatePreloadCache() noexcept { return *preloadCache; }

    // Writes the line to the framework's logger and keeps it in the diagnostic log (at most
    // maxDiagnosticLines; clearFirst starts a new report).
    void appendDiagnosticLine (const juce::String& line, bool clearFirst);
    juce::StringArray getDiagnosticLog() const;
    static constexpr int maxDiagnosticLines = 400;

    //==============================================================================================
    // Transport and small editing helpers.

    void setPlaying (bool shouldPlay);
    bool isPlaying() const noexcept;

    // Starts playback at a measure (1-based); 1 or less is the start.
    void startFromMeasure (int measure);

    // The playhead as a 1-based, fractional measure; 0 while stopped.
    double getCurrentMeasure() const;

    void setKey (int root, int mode);

    void setAutoMappedAbout (const juce::String& text);
    SamplerEngine::InstrumentStats getSelectedPartSampleRange() const;

    //==============================================================================================
    // Undo: the one history of every edit and parameter gesture (message thread).
    UndoHistory& getUndoHistory() noexcept { return *undoHistory; }

    //==============================================================================================
    // Named states (message thread). A recall changes the part values at once and ramps part
    // volumes and mutes on a 33 ms timer.
    TemplateState captureState (const juce::String& name) const;
    KeyScaleList captureArrangement() const;
    bool storeState (const juce::String& name, juce::String& error);
    juce::String recallState (const juce::String& name, double rampSeconds); // empty, or the error
    juce::String applyState (const TemplateState& state, double rampSeconds, bool allowRestart, bool direct);
    bool deleteState (const juce::String& name);
    juce::String getCurrentStateName() const;
    bool currentStateDiffers() const;

    //==============================================================================================
    // Automation lanes and automation recording (message thread).

    // A copy of a part's lane; an empty lane that is off for a part that does not exist.
    AutomationLane getAutomationLane (int partIndex, AutomationTarget target) const;

    // Stores a lane without suspending processing; callers beside the audio thread use
    // setAutomationLane, which does.
    void storeAutomationLane (int partIndex, AutomationTarget target, AutomationLane lane);
    void setAutomationLane (int partIndex, AutomationTarget target, AutomationLane lane);

    // The selected part's lane goes off without points; its length and chance stay.
    void clearAutomationLane (AutomationTarget target);

    // Measures since the start of playback (0-based); while a take records without playback,
    // the wall clock moves it on.
    double getSongPositionMeasures() const;

    // A take records the moves of cutoff, resonance, volume and pan; its end turns each moved
    // target into a lane of the part selected at its start.
    void startAutomationRecording();
    void stopAutomationRecording();
    bool isRecordingAutomation() const;

    // The clock, in milliseconds, of the state ramps and of the song position while automation
    // records without playback: the framework's high-resolution counter unless replaced.
    void setMillisecondClock (std::function<double()> clock);

    //==============================================================================================
    // Saving the auto-mapped instrument into the library; message thread. The outcome reaches
    // done (which may be empty) on the message thread: false with a message for every refusal
    // and failure, true with an empty message once the file is written.
    void saveConfirmedInstrumentToLibrary (const juce::String& name, std::function<void (bool, juce::String)> done);
    void overwriteConfirmedInstrumentInLibrary (const juce::File& target, const juce::String& name,
                                                std::function<void (bool, juce::String)> done);

    // The checks and the copy both saves share; null with the reason in error.
    std::unique_ptr<Instrument> saveAutoMappedInstrument (const juce::String& name, juce::String& error);

    //==============================================================================================
    // Instruments on parts (message thread). The asynchronous loads read and decode on the
    // sampler's pool and call back (the callback may be empty) once on the message thread, unless
    // a later load, or a change that replaces or moves the parts, supersedes them. Each acts on
    // the part and channel it was started for: the selected part's, a new part's on an empty
    // template.
    using InstrumentLoadCallback = SamplerEngine::LoadCallback;
    void loadInstrumentAsync (const juce::File& file, InstrumentLoadCallback onDone);
    void loadInstrumentFromFolderAsync (const juce::File& folder, AutoMapping::PitchSource pitchSource,
                                        AutoMapping::MappingMode mode, InstrumentLoadCallback onDone);

    // The undo and redo of "Change Drum Kit": the kit back on the channel, then exactly these lanes.
    void restoreDrumKit (int partIndex, int channel, const juce::File& kit, std::vector<DrumLane> lanes);

    // The selected part follows its channel's instrument: its pitch range, a Drum part's lanes
    // (true only when existing lanes were replaced by different ones).
    void applyInstrumentRangeToPart();
    bool fitDrumLanesToKit();

    // Drops the Auto-Map under review and puts back what the channel held before it.
    void cancelAutoMapImport();
    void unloadSelectedInstrument();

    // Set by the editor just before a save; the next save reads it and clears it.
    void setConvertSamplesOnNextSave (bool shouldConvert) noexcept { convertSamplesOnNextSave = shouldConvert; }
    bool getConvertSamplesOnNextSave() const noexcept { return convertSamplesOnNextSave; }

    //==============================================================================================
    // Owned engines, for the editor and the tests.
    GenerativeEngine& getEngine() noexcept             { return engine; }
    const GenerativeEngine& getEngine() const noexcept { return engine; }
    SamplerEngine& getSampler() noexcept               { return sampler; }
    const ChannelStrip& getMasterStrip() const noexcept { return masterStrip; }
    SamplePreviewPlayer& getPreview() noexcept          { return preview; }
    ChannelSixteenTestVoice& getTestVoice() noexcept    { return testVoice; }
    const Metronome& getMetronome() const noexcept      { return metronome; }

    // The recorder of the processor's output, for the record button and its save dialog. A take
    // records the output after the master effects and the template fade, or, when the dry
    // option is on as it starts, the sum of the parts before any effect.
    AudioRecorder& getRecorder() noexcept;
    void setRecordPreFx (bool recordDry) noexcept { preFxRecording.store (recordDry); }
    bool getRecordPreFx() const noexcept { return preFxRecording.load(); }

    // Stops the sample preview and asks what it plays (empty while nothing plays).
    void stopPreview() { preview.stop(); }
    juce::String getPreviewName() const { return preview.getPreviewName(); }

    //==============================================================================================
    // Collaborators, for the editor and the tests.

    // The current file, the saved form, the recent lists and the channels' instruments (with the
    // missing-instrument report).
    TemplateSession& getTemplateSession() noexcept;
    const TemplateSession& getTemplateSession() const noexcept;

    // The transport and the host transport as the last block saw it.
    HostTransport& getHostTransport() noexcept;
    const HostTransport& getHostTransport() const noexcept;

    //==============================================================================================
    // External control: the OSC receiver and the MIDI CC mappings (message thread).

    // "Off", "Listening on UDP port N" or why nothing listens.
    juce::String getOscStatusText() const;
    // Stores and saves the settings, then restarts the receiver (when enabled) with its
    // statistics and the last problem cleared. The port is clamped to 1..65535.
    void setOscSettings (const ExternalControlSettings::OscSettings& settings);
    // The same, keeping the listen settings.
    void setOscSettings (bool enabled, int port);
    const ExternalControlSettings::OscSettings& getOscSettings() const noexcept { return oscSettings; }
    void clearOscStatus();
    const juce::String& getLastOscProblem() const noexcept { return lastOscProblem; }
    void reportOscProblem (const juce::String& problem) { lastOscProblem = problem; }

    OscServer& getOscServer() noexcept { return *oscServer; }
    ExternalControlMappings& getExternalControlMappings() noexcept { return *externalControlMappings; }

    // Where replies to an OSC sender go.
    static constexpr int oscReplyPort = 8001;
    // One message to ip on the reply port; true when every byte left.
    bool sendOscReply (const juce::String& ip, const juce::String& address, const std::vector<osc::Argument>& arguments);

    //==============================================================================================
    // What the editor reads and sets of the parts and the timeline (message thread). Indexes are
    // 0-based; one that names no part reads as none and changes nothing.

    int getPartCount() const noexcept;
    // The first part below 0, the last past the end; with no parts a default part of its own.
    GenerativePart& getPartClamped (int index);
    bool isMidiPart (int index) const noexcept;
    bool isDrumPart (int index) const noexcept;
    // The part's four rule tables, or the stock ones for an index that names no part.
    PartRules rulesOfPart (int index) const;
    // The lowest and highest note a MIDI part's imported notes sound at in the template's key
    // and the part's octave shift; both 0 without notes.
    void getMidiPartNoteRange (int index, int& low, int& high) const;
    // Without CR, LF and tab, trimmed, at most 24 characters; empty gives "Part <channel>".
    void setPartName (int index, const juce::String& name);
    // Every MIDI part snaps its notes to the template's scale, and the selected one shows it.
    void snapMidiPartsToScale();
    // The MIDI part at index snaps to the scale while it still holds this file; false when not.
    bool snapMidiPartToScale (int index, const juce::File& heldFile);
    // The loudness trim, to the nearest 0.1 dB (halves away from zero) within -24..+24.
    bool setTemplateGainDb (float dB);
    // The selected part's lane drives its parameter again after a move by hand.
    void resumeAutomation (AutomationTarget lane);
    void clearAllSolos();
    void clearAllMutes();
    bool anyPartMuted() const noexcept;
    bool isPartSilenced (int index) const noexcept;
    // The name of the first loaded sound on the channel that answers the key and has a name; empty
    // when none does.
    juce::String soundNameForKey (int channel, int key) const;

    // The play position in measures, 0-based; 0 before the sample rate is known.
    double getPlayheadMeasures() const;
    // The key/scale change in force at a 1-based measure, -1 when none.
    int keyScaleChangeAtMeasure (int measure) const;
    // For measures 1..n, how often the key/scale schedule has looped back by then (entry 0 is 0).
    std::vector<int> keyScaleChangesPerMeasure (int measureCount) const;
    bool transposeAutoMappedInstrument (int semitones, juce::String& error);

    //==============================================================================================
    // Options the editor shows; each is one atomic, saved with the host state.

    // Seconds of the fade the editor runs between templates (0..10).
    float getTemplateFadeSeconds() const noexcept        { return templateFadeSeconds.load(); }
    void setTemplateFadeSeconds (float seconds) noexcept { templateFadeSeconds.store (seconds); }

    // Whether the editor's tempo light blinks.
    bool isTempoBlinkOn() const noexcept         { return tempoBlink.load(); }
    void setTempoBlink (bool shouldBlink) noexcept { tempoBlink.store (shouldBlink); }

private:
    // The loudness measurement's own instance: no receiver, no recording thread, no starter
    // content, no timers or listeners meant for the one the user works with.
    friend class LoudnessFitter;
    explicit VeskSamplerAudioProcessor (bool offlineMeasuringInstance);

    //==============================================================================================
    // The block.
    void applyControllerMappings (juce::MidiBuffer& midi); // learns or applies each controller message
    bool isRecording() const noexcept;
    void feedRecorder (const juce::AudioBuffer<float>& block, int numSamples) noexcept; // hands a block to the recorder
    void applyParametersInBlock (bool quiet); // the block's form of applyParametersToEngine
    void finishBlock (juce::AudioBuffer<float>& buffer, int numSamples, bool preFx);
    void prepareOutputStage (double sampleRate, int samplesPerBlock, int numChannels);
    void resetMetronome (double sampleRate, juce::int64 counter);
    float limiterGain (int channel) const;

    // Library saves: the part of both saves after the library and the target are settled, and
    // the completion on the message thread.
    void queueInstrumentSave (const juce::File& target, const juce::String& name, std::function<void (bool, juce::String)> done);
    void onInstrumentSaved (int channel, const juce::String& pathAtRequest, const juce::String& targetPath, bool ok);

    //==============================================================================================
    int engineEditDepth = 0; // guarded by the callback lock
    bool convertSamplesOnNextSave = false;

    SamplerEngine sampler;
    GenerativeEngine engine;
    ChannelStrip masterStrip;
    SamplePreviewPlayer preview;
    ChannelSixteenTestVoice testVoice;
    Metronome metronome;
    SafetyLimiter limiter;
    juce::AudioBuffer<float> preFxBuffer;
    std::atomic<bool> preFxRecording { false };
    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 512;
    // What pollTemplateModified's last comparison saw.
    struct ModifiedInputs
    {
        bool loaded = false;
        juce::uint32 templateRevision = 0, sessionRevision = 0, muted = 0;
        bool hostTempoUsed = false;
        float tempoParameter = 0.0f;
        double tempo = 0.0;
        int meterNumerator = 0, meterDenominator = 0;

        bool operator== (const ModifiedInputs& o) const noexcept
        {
            return loaded == o.loaded && templateRevision == o.templateRevision && sessionRevision == o.sessionRevision
                   && muted == o.muted && hostTempoUsed == o.hostTempoUsed && tempoParameter == o.tempoParameter
                   && tempo == o.tempo && meterNumerator == o.meterNumerator && meterDenominator == o.meterDenominator;
        }
    };
    ModifiedInputs modifiedInputs() const;
    mutable ModifiedInputs polledInputs;
    mutable bool polledModified = false;
    mutable int pollsSinceComparison = -1; // -1 before the first comparison
    bool lastBlockSilent = false; // audio thread: the last block's output was exact silence before the metronome

    // The block's own parameters, found once.
    const std::atomic<float>* metronomeEnabledValue = nullptr;
    const std::atomic<float>* metronomeGainValue = nullptr;

    // Built from references to the members above, so declared after them.
    std::unique_ptr<HostTransport> transport;
    std::unique_ptr<TemplateSession> session;
    std::unique_ptr<PartSync> partSync;

    juce::ThreadPool libraryPool;
    juce::ThreadPool importPool;

    std::atomic<float> templateFadeSeconds { 1.0f };
    GenerativePart noPart; // what getPartClamped gives while the template has no parts
    std::atomic<bool> tempoBlink { true };

    std::vector<juce::Colour> partColours;

    std::shared_ptr<bool> lifetime = std::make_shared<bool> (true);

    // The recorder writes its takes on this thread; destroyed after the recorder, which finishes
    // a running take when it goes.
    juce::TimeSliceThread recordingThread { "VESK Recording" };
    std::unique_ptr<AudioRecorder> recorder;

    // Collaborators (VeskSamplerAudioProcessorCollaborators.cpp), built at the end of construction.
    void createCollaborators();
    void disconnectCollaborators(); // first in the destructor: no listener outlives its target
    std::function<double()> millisecondClock { [] { return juce::Time::getMillisecondCounterHiRes(); } };
    std::unique_ptr<AutomationRecordingListener> automationListener;
    std::unique_ptr<AutomationLanes> automationLanes;
    std::unique_ptr<UndoHistory> undoHistory;
    std::unique_ptr<NamedStates> namedStates;
    std::unique_ptr<DirtyDiffLog> dirtyDiffLog;

    // The part list and the preload cache (VeskSamplerAudioProcessorParts.cpp).
    void createPartCollaborators();
    bool countLayoutChange (bool changed); // true when a part operation changed the layout
    std::unique_ptr<PartListOperations> partList;
    std::unique_ptr<InstrumentLoader> instrumentLoader;
    void createInstrumentLoader();
    void setPartPitchRange (int partIndex, int low, int high);
    std::unique_ptr<TemplatePreloadCache> preloadCache;
    std::unique_ptr<TemplatePreloader> preloader;
    std::unique_ptr<HeapTrimmer> heapTrimmer; // after a switch or a forgotten preload freed sample audio
    TemplateOpenOutcome lastTemplateOpen;
    juce::uint32 templateGeneration = 0; // message thread
    juce::uint32 automationTakeTemplateGeneration = 0; // the template an automation take was started on
    juce::uint32 partLayoutGeneration = 0; // message thread
    juce::CriticalSection diagnosticLock;

    // MIDI import into parts (VeskSamplerAudioProcessorImport.cpp).
    void createImportCollaborators();
    std::unique_ptr<MidiPartImporter> midiImporter;
    juce::StringArray diagnosticLog;

    // External control, set up at the end of construction (and so torn down first).
    void startExternalControl();
    void handleOscMessage (const osc::Message& message);
    bool offlineMeasuring = false; // the loudness measurement's own instance starts no receiver
    ExternalControlSettings::OscSettings oscSettings;
    juce::String oscStartError;  // the text of the last failed start
    juce::String lastOscProblem; // the last problem the command dispatcher reported
    std::unique_ptr<ExternalControlMappings> externalControlMappings;
    std::unique_ptr<OscServer> oscServer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskSamplerAudioProcessor)
};
