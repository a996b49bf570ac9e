#pragma once

#include "sampler/effects/ChannelStrip.h"
#include "sampler/effects/ChannelStripSettings.h"
#include "Instrument.h"
#include "sampler/AutoMapping.h"
#include "sampler/InstrumentReaders.h"
#include "SamplerSound.h"
#include "SamplerVoice.h"
#include "SamplerVoiceGroup.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

/*  The sample player: MIDI channels 1 to 16, each with its own instrument, sound settings and
    effect chain, mixed into one output.

    Per-channel arrays have 17 entries indexed directly by MIDI channel; entry 0 holds nothing.
    The audio thread calls renderNextBlock and applyOutputFade and pushes the channels' settings
    between blocks; everything else runs on the message thread. The only lock the audio thread
    takes is the synthesiser's own, held for each whole block.
*/
class SamplerEngine
{
public:
    static constexpr int numChannelSlots = 17;
    static constexpr int numVoices = 64;

    /** Path, last-write time and size of an instrument file; empty for anything else. */
    struct FileIdentity
    {
        juce::String path;
        juce::int64 modificationTimeMs = 0;
        juce::int64 size = 0;

        static FileIdentity of (const juce::File& file);

        bool matches (const FileIdentity& other) const noexcept
        {
            return path == other.path && modificationTimeMs == other.modificationTimeMs && size == other.size;
        }
    };

    /** An instrument decoded ahead of use for one channel. Shared by pointer and never changed
        once the job that built it has finished; its sounds may sit in a cache and in the
        synthesiser at the same time.
    */
    struct PreparedSounds
    {
        int channel = 1;
        FileIdentity file;
        juce::String name, about;
        int rangeLow = -1, rangeHigh = -1;

        /** The key range that was decoded. */
        int lowNote = 0, highNote = 127;

        bool lowMemory = false;
        std::vector<juce::ReferenceCountedObjectPtr<SamplerSound>> sounds;

        /** Decoded bytes over all sounds: bytes per sample x channels x frames. */
        juce::int64 totalBytes = 0;
    };

    using LoadCallback = std::function<void (bool, const juce::StringArray&, const juce::StringArray&, const juce::String&)>;
    using PrepareCallback = std::function<void (std::shared_ptr<PreparedSounds>, const juce::String&)>;

    /** What getChannelStats reports about the sounds of one channel. */
    struct InstrumentStats
    {
        int sampleCount = 0;
        int lowestRoot = 0;
        int highestRoot = 0;
        int velocityLayers = 0;
        int maxChannels = 0;
        double maxSampleRate = 0.0;
        bool hasLoops = false;
        bool hasRoundRobins = false;
        double longestSeconds = 0.0;
    };

    /*  The engine's synthesiser: 64 SamplerVoices and the sounds of all 16 channels in one list.
        It keeps per-channel sound settings and hands them to a voice at note-on, takes one member
        of each round-robin group in turn, and renders every voice into the buffer of its MIDI
        channel instead of the output.

        The synthesiser's lock guards the voice list, the sound list, the round-robin counters and
        the per-channel tables.
    */
    class PolySynth : public juce::Synthesiser
    {
    public:
        PolySynth();

        void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

        /** Grows the note-on working lists and the round-robin table so that note-ons over the
            current sound list allocate nothing. Call after the sound list changed (message thread).
        */
        void reserveNoteOnStorage();

        /** Adds a voice that the synthesiser owns from then on and keeps it in the list of
            sampler voices, which the engine's setters and the block render walk without a cast.
            The engine's voices are all added this way, before any block is rendered.
        */
        void addSamplerVoice (SamplerVoice* voice);

        const std::vector<SamplerVoice*>& getSamplerVoices() const noexcept    { return samplerVoices; }

        /** The synthesiser's own lock, for the engine's live setters. */
        const juce::CriticalSection& getLock() const noexcept    { return lock; }

        int getNumSoundsInList() const noexcept    { return sounds.size(); }
        SamplerSound* getSamplerSound (int index) const noexcept;

        /** The take counter of a round-robin group, or -1 when the group has not been played. */
        int getRoundRobinCounter (int channel, int loNote, int hiNote, int loVelocity, int hiVelocity) const;

        struct GroupKey
        {
            int channel, loNote, hiNote, loVelocity, hiVelocity;

            bool operator< (const GroupKey& o) const noexcept
            {
                if (channel != o.channel)       return channel < o.channel;
                if (loNote != o.loNote)         return loNote < o.loNote;
                if (hiNote != o.hiNote)         return hiNote < o.hiNote;
                if (loVelocity != o.loVelocity) return loVelocity < o.loVelocity;
                return hiVelocity < o.hiVelocity;
            }

            bool operator== (const GroupKey& o) const noexcept    { return ! (*this < o) && ! (o < *this); }
        };

        /** Ordered by key; entries are created at 0 on first use and never removed. */
        std::vector<std::pair<GroupKey, int>> roundRobinCounters;

        std::array<bool, numChannelSlots> channelGlideOn {};
        std::array<float, numChannelSlots> channelGlideSeconds {};
        std::array<juce::ADSR::Parameters, numChannelSlots> channelEnvelope {};
        std::array<float, numChannelSlots> channelGainDb {};
        std::array<float, numChannelSlots> channelPan {};
        std::array<float, numChannelSlots> channelCutoff {};
        std::array<float, numChannelSlots> channelQ {};
        std::array<double, numChannelSlots> channelLastNote {};
        std::array<bool, numChannelSlots> channelHasLastNote {};
        std::array<juce::AudioBuffer<float>, numChannelSlots> channelBuffers;

    protected:
        void renderVoices (juce::AudioBuffer<float>& ignored, int startSample, int numSamples) override;
        using juce::Synthesiser::renderVoices;

        /** The framework's stealing rule, with a working list that is never freed: the
            framework's own empties (and so frees) its list on every steal.
        */
        juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber) const override;

    private:
        struct Candidate
        {
            SamplerSound* sound;
            int listIndex;
            int roundRobin;
            GroupKey key;
        };

        int& counterFor (const GroupKey& key);

        /** The sampler voices in the order of the voice list. */
        std::vector<SamplerVoice*> samplerVoices;

        /** The playing voices and their channels' buffers, gathered for each render; as long as
            the voice list, so that gathering never allocates.
        */
        std::vector<SamplerVoiceGroup::Entry> playing;

        std::vector<Candidate> candidates;
        std::vector<Candidate> chosen;
        mutable std::vector<juce::SynthesiserVoice*> stealable;

        JUCE_DECLARE_NON_COPYABLE (PolySynth)
    };

    SamplerEngine();
    ~SamplerEngine();

    void prepareToPlay (double newSampleRate, int samplesPerBlock, int numChannels);
    void prepareChannelStrips (const juce::dsp::ProcessSpec& spec);

    /** Renders one block from sample 0 and adds it onto what the output holds. drySum, when given,
        receives in its first numSamples samples the plain sum of the 16 channels before their
        effects and gains; it is grown when shorter than that, never shrunk.
    */
    void renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples,
                          juce::AudioBuffer<float>* drySum);

    /** One block of the output fade, run on the final output. */
    void applyOutputFade (juce::AudioBuffer<float>& buffer, int numSamples);

    void setChannelStripParameters (int channel, const ChannelStripSettings& s);

    // Live per-channel settings: stored for the next note-on and given to the channel's sounding
    // voices under the synthesiser's lock. A value equal to the stored one changes nothing and
    // returns without walking the voices.
    void setChannelEnvelope (int channel, const juce::ADSR::Parameters& p);
    void setChannelGainPan (int channel, float gainDb, float pan);
    void setChannelFilter (int channel, float cutoffHz, float q);
    void setChannelGlide (int channel, bool on, float seconds);

    /** Fades the channel's sounding voices out over 5 ms, after which they end. */
    void fadeOutChannelVoices (int channel);

    juce::String getChannelName (int channel) const;
    juce::String getChannelAbout (int channel) const;
    bool hasChannelInstrument (int channel) const;
    bool getChannelKeyRange (int channel, int& low, int& high) const;
    bool hasSoundFor (int channel, int note) const;
    juce::String getZoneNameFor (int channel, int note) const;
    InstrumentStats getChannelStats (int channel) const;

    // Loading, installing and moving instruments; message thread only. Channels are 1..16.

    /** Reads and decodes the file on the calling thread. On failure returns false with the reason
        in error and leaves the channel as it was.
    */
    bool loadInstrumentForChannel (int channel, const juce::File& file, juce::String& error);

    /** Decodes the zones in the channel's requested range (all zones when none lies there) and
        puts them on the channel. Returns false, changing nothing, when no zone gives a playable
        sound.
    */
    bool installInstrument (int channel, std::unique_ptr<Instrument> instrument);

    void installPreparedSounds (const PreparedSounds& prepared);
    void clearChannel (int channel);

    /** Entry c of the mapping is the new channel of what channel c holds. */
    void remapChannels (const int mapping[numChannelSlots]);

    /** True when the channel holds this very file (same path, time and size), decoded over at
        least the requested range and with the current low-memory setting.
    */
    bool isSameInstrumentLoaded (int channel, const juce::File& file) const;

    /** Reads and decodes on the pool; only the latest of all asynchronous loads is installed and
        has its callback called, on the message thread.
    */
    void loadInstrumentForChannelAsync (int channel, const juce::File& file, LoadCallback onDone);

    /** Makes every asynchronous load under way a superseded one: it installs nothing and calls
        nothing. For when what the loads were started for has gone (the parts were replaced).
    */
    void supersedeLoads() noexcept    { ++loadTicket; }

    /** The same when the latest asynchronous load (a file or a folder) was started for this
        channel: what the channel was emptied of does not come back when that load ends.
    */
    void supersedeLoadsOnChannel (int channel) noexcept;

    /** Auto-Maps a folder onto the channel at once, names deciding the notes: on success the
        instrument becomes the auto-mapped one of the channel (with no per-file results) and is
        installed. False, leaving the channel as it was, for a channel outside 1..16 or when the
        mapper made no instrument; leftOut and corrected get the mapper's two report lists.
    */
    bool loadFolderForChannel (int channel, const juce::File& folder, juce::StringArray& leftOut,
                               juce::StringArray& corrected, juce::String& error,
                               AutoMapping::MappingMode mode = AutoMapping::melodic);

    /** Auto-Maps a folder on the pool, as the latest of all asynchronous loads. A melodic map
        keeps its per-file results for review, and an empty instrument named after the folder
        when no file could be placed; a drum kit keeps no results.
    */
    void loadInstrumentFromFolderForChannelAsync (int channel, const juce::File& folder, AutoMapping::PitchSource pitchSource,
                                                  AutoMapping::MappingMode mode, LoadCallback onDone);

    /** The readers of SFZ files and instrument JSON; until they are given, loading either kind
        fails with a clear error. Set before the first load: the loading jobs read them.
    */
    void setInstrumentReaders (InstrumentReaders readers)                   { instrumentReaders = std::move (readers); }

    /** Decodes an instrument on the pool (on up to 4 threads) without installing it. Progress and
        the result are posted to the message thread. A sample folder is Auto-Mapped in the mode
        given, the names deciding the notes.
    */
    void prepareSoundsAsync (int channel, const juce::File& file, PrepareCallback onDone,
                             int lowNote, int highNote, std::function<void (float)> onProgress,
                             AutoMapping::MappingMode folderMode = AutoMapping::melodic);

    static constexpr int maxDecoderThreads = 4;

    /** Decoder threads a prepare job may use, 1..maxDecoderThreads; lowered only to measure. */
    std::atomic<int> decoderThreadLimit { maxDecoderThreads };

    // The auto-mapped instrument under review; message thread only.

    /** The Auto-Mapper: the folder mapping and the rules applied to the per-file results after
        each edit. Until it is given, folder loads fail and edits change nothing. Set before the
        first load: the loading jobs read it.
    */
    void setAutoMappingRules (AutoMapping::Rules rules)                      { autoMappingRules = std::move (rules); }

    /** Puts a freshly mapped instrument on the channel with its per-file results, decoding every
        zone: the install step of the folder loads. An instrument without zones is kept too, so
        that files can still be placed. False for a channel outside 1..16.
    */
    bool installAutoMapped (int channel, std::unique_ptr<Instrument> instrument,
                            std::vector<AutoMapping::FileResult> results);

    /** Rebuilds the instrument and the channel's sounds from the per-file results, decoding only
        files that have no sound yet.
    */
    bool rebuildAutoMapped();
    bool placeFileResult (int index, int note);
    bool useNameNotesForAll();
    bool useDetectedNotesForAll();
    bool transposeAutoMapped (int semitones, juce::String& error);
    void renameAutoMapped (const juce::String& name);
    void setAutoMappedAbout (const juce::String& about);
    void clearAutoMapped();

    const Instrument* getAutoMapped() const noexcept                          { return autoMapped.get(); }
    int getAutoMappedChannel() const noexcept                                 { return autoMappedChannel; }
    int getAutoMappedTranspose() const noexcept                               { return autoMappedTranspose; }
    const std::vector<AutoMapping::FileResult>& getFileResults() const noexcept { return fileResults; }

    PolySynth& getSynth() noexcept                          { return synth; }
    const ChannelStrip& getStrip (int channel) const        { return strips[(size_t) juce::jlimit (0, 16, channel)]; }
    double getSampleRate() const noexcept                   { return sampleRate; }

    // Written by the owner.
    std::atomic<float> masterGain { 1.0f };
    std::atomic<float> templateGain { 1.0f };
    std::atomic<float> fadeTarget { 1.0f };
    std::atomic<float> fadeSeconds { 1.0f };
    std::atomic<bool> lowMemoryMode { false };
    std::array<std::pair<int, int>, numChannelSlots> requestedRange;

    // Read by the owner.
    std::atomic<float> fadeLevel { 1.0f };
    std::atomic<bool> nonFiniteSeen { false };
    std::atomic<int> nonFiniteSide { -1 };

private:
    static bool isChannel (int channel) noexcept    { return channel >= 1 && channel <= 16; }

    template <typename Function>
    void forVoicesOnChannel (int channel, Function&& f);

    void scanForNonFinite (int numSamples) noexcept;

    using SoundList = std::vector<juce::ReferenceCountedObjectPtr<SamplerSound>>;

    /** Builds the sounds of the zones overlapping [low, high] on up to maxDecoderThreads threads,
        keeping those with audio in zone order.
    */
    SoundList decodeZones (const Instrument& instrument, int channel, bool lowMemory, int low, int high,
                           const std::function<void (float)>& onProgress);

    SoundList decodeAllZones (const Instrument& instrument, int channel, bool lowMemory);
    void installSounds (int channel, const juce::String& name, const juce::String& about,
                        int rangeLow, int rangeHigh, const SoundList& sounds);
    void replaceChannelSounds (int channel, const SoundList& sounds);

    /** Runs f on the message thread unless the engine has gone by then. */
    void postToMessageThread (std::function<void()> f) const;

    juce::ThreadPool pool;
    std::atomic<juce::int64> loadTicket { 0 };
    int latestLoadChannel = 0; // of the load holding the current ticket; message thread
    std::atomic<bool> shuttingDown { false };
    std::shared_ptr<int> lifetime = std::make_shared<int> (0);
    PolySynth synth;
    juce::AudioFormatManager formatManager;
    std::array<ChannelStrip, numChannelSlots> strips;

    std::array<juce::String, numChannelSlots> channelName, channelAbout;
    std::array<int, numChannelSlots> channelRangeLow, channelRangeHigh;
    std::array<bool, numChannelSlots> channelLoaded {};
    std::array<bool, numChannelSlots> channelLowMemory {};
    std::array<std::pair<int, int>, numChannelSlots> decodedRange;
    std::array<FileIdentity, numChannelSlots> channelFile;

    std::unique_ptr<Instrument> autoMapped;
    int autoMappedChannel = 0;
    std::vector<AutoMapping::FileResult> fileResults;
    AutoMapping::Rules autoMappingRules;
    InstrumentReaders instrumentReaders;

    /** Makes the instrument, its results and its decoded sounds the channel's auto-mapped ones. */
    void takeAutoMapped (int channel, std::unique_ptr<Instrument> instrument, std::vector<AutoMapping::FileResult> results,
                         const SoundList& sounds);
    /** Drops the auto-mapped instrument and its results; the channel's sounds stay. */
    void forgetAutoMapped();
    int autoMappedTranspose = 0;

    float fadeCurrent = 1.0f;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (SamplerEngine)
};
