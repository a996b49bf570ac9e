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
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class ExternalControlMappings;
class OscServer;
namespace osc
{
struct Message;
}

// The one audio processor of every deliverable: it owns the generative engine and the sampler,
// publishes the 82 host parameters, keeps them in step with the selected part and runs the audio
// block. The editor library installs the factory that builds its window, so this library never
// depends on GUI code of its own.
//
// Threads: processBlock runs on the audio thread; everything else on the message thread unless
// said otherwise. Message-thread edits of the template run inside the edit scope.
class VeskSamplerAudioProcessor : public juce::AudioProcessor,
                                  private juce::AudioProcessorValueTreeState::Listener,
                                  private juce::AsyncUpdater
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
    std::function<void (const juce::File&)> openTemplateFileCallback;
    std::function<void()> stateChangedCallback;

    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;

    //==============================================================================================
    // Every message-thread edit of the template, a part, the key or the automation lanes runs
    // inside this scope: audio processing is suspended under the callback lock, so a running block
    // finishes first and the host gets silence until the outermost scope closes.
    void beginEngineEdit();
    void endEngineEdit();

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
    bool isMasterFxEditing() const noexcept { return masterFxEditing.load(); }
    bool isPartParameter (const juce::String& parameterId) const;

    // Held by the message thread while it copies between the selected part and the parameters;
    // the audio thread only tries it.
    const juce::CriticalSection& getPartSyncLock() const noexcept { return partSyncLock; }

    void setKeyScaleSchedule (KeyScaleList schedule);
    void setTemplateGameAudio (bool isGameAudio);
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

    // Loads every part's instrument onto its channel, now, and every MIDI part's file.
    void reloadPartInstruments();

    // The live template becomes the saved form that isTemplateModified compares with.
    void commitEdit();
    bool isTemplateModified() const;
    juce::String getTemplateName() const;
    juce::File getCurrentTemplateFile() const { return currentTemplateFile; }

    const juce::StringArray& getRecentTemplates() const noexcept { return recentTemplates; }
    void clearRecentTemplates() { recentTemplates.clear(); }

    //==============================================================================================
    // Transport and small editing helpers.

    void setPlaying (bool shouldPlay);
    bool isPlaying() const noexcept { return playing.load(); }

    // Starts playback at a measure (1-based); 1 or less is the start.
    void startFromMeasure (int measure);

    // The playhead as a 1-based, fractional measure; 0 while stopped.
    double getCurrentMeasure() const;

    void setKey (int root, int mode);

    void setAutoMappedAbout (const juce::String& text);
    SamplerEngine::InstrumentStats getSelectedPartSampleRange() const;

    //==============================================================================================
    // Owned engines, for the editor and the tests.
    GenerativeEngine& getEngine() noexcept             { return engine; }
    const GenerativeEngine& getEngine() const noexcept { return engine; }
    SamplerEngine& getSampler() noexcept               { return sampler; }
    const ChannelStrip& getMasterStrip() const noexcept { return masterStrip; }
    SamplePreviewPlayer& getPreview() noexcept          { return preview; }
    ChannelSixteenTestVoice& getTestVoice() noexcept    { return testVoice; }
    const Metronome& getMetronome() const noexcept      { return metronome; }

    // Stops the sample preview and asks what it plays (empty while nothing plays).
    void stopPreview() { preview.stop(); }
    juce::String getPreviewName() const { return preview.getPreviewName(); }

    // The instrument file (or sample folder) each channel holds, and the one a part asked for
    // that could not be loaded; index = MIDI channel, entry 0 unused.
    std::array<juce::String, SamplerEngine::numChannelSlots> channelInstrumentPaths;
    std::array<juce::String, SamplerEngine::numChannelSlots> missingInstrumentPaths;
    juce::StringArray missingInstrumentReport;
    juce::StringArray recentInstruments;

    // Seconds of the fade the editor runs between templates, and whether its tempo light blinks.
    std::atomic<float> templateFadeSeconds { 1.0f };
    std::atomic<bool> tempoBlink { true };

    // Host transport as the last block saw it; the editor reads these.
    std::atomic<bool> hostTempoValid { false }, hostTempoUsed { false }, hostMeterValid { false },
        hostPositionValid { false };
    std::atomic<double> lastHostTempo { 120.0 };

    // The user chose the template's tempo over the host's (after a template load).
    std::atomic<bool> useTemplateTempo { false };
    std::atomic<double> tempoAtChoice { 0.0 };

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

    OscServer& getOscServer() noexcept { return *oscServer; }
    ExternalControlMappings& getExternalControlMappings() noexcept { return *externalControlMappings; }

    // Where replies to an OSC sender go.
    static constexpr int oscReplyPort = 8001;

private:
    static constexpr int maxRecentItems = 10;
    static void keepRecentLimit (juce::StringArray& list);

    // One parameter, found once: its object and its real value.
    struct ParameterRef
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* value = nullptr;

        float get() const noexcept { return value != nullptr ? value->load() : 0.0f; }
    };

    ParameterRef findParameter (const juce::String& id) const;

    // Writes a plain value through the parameter's range and tells the host and every listener.
    static void setParameterValue (const ParameterRef& ref, float plainValue);

    void bindParameters();
    void applyPartParameters (int index);
    void applyPartToSampler (int index);
    void applyMasterStrip();

    // The selected-part parameter moved without selectPart: show the new part.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    //==============================================================================================
    // The block.
    void readHostTransport (int numSamples);
    void runEngineBlock (juce::MidiBuffer& midi, int numSamples);
    void requestHardStop();
    void applyControllerMappings (juce::MidiBuffer& midi);        // learns or applies each controller message
    bool isRecording() const noexcept { return false; }          // the recorder comes with recording
    void feedRecorder (const juce::AudioBuffer<float>&, int) {}  // hands a block to the recorder
    void finishBlock (juce::AudioBuffer<float>& buffer, int numSamples, bool preFx);
    void prepareOutputStage (double sampleRate, int samplesPerBlock, int numChannels);
    void resetMetronome (double sampleRate, juce::int64 counter);
    float limiterGain (int channel) const;

    //==============================================================================================
    int engineEditDepth = 0; // guarded by the callback lock

    SamplerEngine sampler;
    GenerativeEngine engine;
    ChannelStrip masterStrip;
    SamplePreviewPlayer preview;
    ChannelSixteenTestVoice testVoice;
    Metronome metronome;
    SafetyLimiter limiter;
    juce::AudioBuffer<float> preFxBuffer;
    std::atomic<bool> preFxRecording { false };
    bool engineRunsThisBlock = false;
    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 512;

    juce::ThreadPool libraryPool;
    juce::ThreadPool importPool;

    juce::StringArray recentTemplates;
    juce::File currentTemplateFile;
    juce::String savedTemplateText;
    bool dirtyDiffLogged = false;
    bool gameAudioAnswered = false;

    // Transport and requests; the audio thread consumes the requests at its next block.
    std::atomic<bool> playing { false };
    std::atomic<bool> restartRequested { false };
    std::atomic<int> restartMeasure { 1 };
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<double> noteOffCountdown { -1.0 }; // seconds of release tail left; -1 none
    bool hostSyncStarted = false;
    double lastHostPosition = -1.0;
    std::atomic<int> hostNumerator { 4 }, hostDenominator { 4 };
    std::atomic<double> hostTempo { 120.0 };

    // Parameter synchronisation.
    juce::CriticalSection partSyncLock;
    std::atomic<bool> pushingParameters { false };
    std::set<juce::String> partParameterIds;
    std::atomic<bool> masterFxEditing { false };
    std::atomic<bool> masterReverbFreeze { false };

    struct Bound
    {
        ParameterRef ref;
        float lastSeen = 0.0f; // the value the parameter had when the part was last shown or read
    };
    std::vector<Bound> partBindings;   // the per-part table, in table order
    std::vector<Bound> effectBindings; // the 21 effect parameters and the freeze
    std::array<Bound, 5> lookAheadBindings;
    int shownPartIndex = -1;  // the part the parameters show; guarded by partSyncLock
    bool shownMaster = false; // the effect parameters show the master effects

    ParameterRef masterGainParam, keyRootParam, keyModeParam, tempoParam, meterParam, selectedPartParam,
        metronomeEnabledParam, metronomeGainParam, syncToHostParam;

    std::vector<juce::Colour> partColours;

    std::shared_ptr<bool> lifetime = std::make_shared<bool> (true);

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
