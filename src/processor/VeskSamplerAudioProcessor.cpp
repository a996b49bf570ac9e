/*
 * Builds the processor from its collaborators and forwards public calls to them: HostTransport for
 * playback, TemplateSession for the file and its modified state, PartSync for moving values
 * between parameters and template. Edits to the engine run in an EngineEditScope that holds audio
 * off and may be nested. Whether the template is modified is answered by taking a snapshot in its
 * saved form and letting the session compare it, with a cheaper poll in front for frequent
 * callers. Part colours and diagnostic texts for the display are made here as well.
 */
#include "processor/VeskSamplerAudioProcessor.h"

#include "control/ExternalControlMappings.h"
#include "control/OscServer.h"
#include "library/AutoMapper.h"
#include "library/InstrumentJson.h"
#include "library/SfzReader.h"
#include "library/VeskLibrary.h"
#include "processor/AudioRecorder.h"
#include "processor/AutomationLanes.h"
#include "processor/AutomationRecordingListener.h"
#include "processor/DirtyDiffLog.h"
#include "processor/HeapTrimmer.h"
#include "processor/HostTransport.h"
#include "processor/InstrumentLoader.h"
#include "processor/MidiPartImporter.h"
#include "processor/NamedStates.h"
#include "processor/ParameterIds.h"
#include "processor/PartListOperations.h"
#include "processor/PartSync.h"
#include "processor/TemplatePreloadCache.h"
#include "processor/TemplatePreloader.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"

namespace
{
// The static inside the function is created on first use and shared by the whole process. It is
// returned by reference so that setEditorFactory can assign through it.
VeskSamplerAudioProcessor::EditorFactory& editorFactory()
{
    static VeskSamplerAudioProcessor::EditorFactory factory;
    return factory;
}
} // namespace

VeskSamplerAudioProcessor::VeskSamplerAudioProcessor() : VeskSamplerAudioProcessor (false) {}

// The order of construction matters: members created later are handed references to earlier ones,
// and the starting form is taken last, once engine and parameters agree. An instance made for
// offline measuring goes through the same steps but starts neither the library copy, the recording
// thread nor the log's checks.
VeskSamplerAudioProcessor::VeskSamplerAudioProcessor (bool offlineMeasuringInstance)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      metronomeEnabledValue (parameters.getRawParameterValue (ParamIds::metronomeEnabled)),
      metronomeGainValue (parameters.getRawParameterValue (ParamIds::metronomeGain)),
      offlineMeasuring (offlineMeasuringInstance)
{
    // Must exist before partSync, which is given a reference to it. The raw parameter value comes
    // from parameters, already built in the initialiser list.
    transport = std::make_unique<HostTransport> (engine, metronome, *parameters.getRawParameterValue (ParamIds::syncToHostTransport));
    session = std::make_unique<TemplateSession> (engine, sampler);
    partSync = std::make_unique<PartSync> (parameters, engine, sampler, masterStrip, *transport);

    sampler.setAutoMappingRules (AutoMapper::rules());
    sampler.setInstrumentReaders ({ SfzReader::read, InstrumentJson::read });
    engine.random.setSeedRandomly();
    // Comes before the push below, so that the parameters start out showing the cleared template.
    engine.clearTemplate();

    partSync->pushSelectedPartToParameters();

    // Starter instruments and templates not yet in the library are copied in the background. The
    // loudness measurement's own instance copies nothing and records nothing.
    if (! offlineMeasuring)
        VeskLibrary::installBundledInstrumentsInBackground();

    // The recorder gets the thread before it runs; in a measuring instance the thread is never
    // started here.
    recorder = std::make_unique<AudioRecorder> (recordingThread);
    if (! offlineMeasuring)
        recordingThread.startThread();
    createCollaborators();
    createPartCollaborators();
    createInstrumentLoader();
    createImportCollaborators();
    startExternalControl();

    // The empty template a fresh instance holds counts as unchanged until something changes it,
    // so opening or starting a template asks about no unsaved changes; it is no saved form a
    // reset could go back to.
    {
        // The parameters are applied before the snapshot is taken, so whatever they write belongs
        // to the starting form and does not count as a change. The inner block ends the edit
        // first, so the snapshot is made outside it.
        const EngineEditScope scope (*this);
        applyParametersToEngine();
    }
    session->setStartingForm (snapshotTemplate());

    dirtyDiffLog = std::make_unique<DirtyDiffLog> (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    if (! offlineMeasuring)
        dirtyDiffLog->startChecking ([this] { writeDirtyDiffLog(); });
}

VeskSamplerAudioProcessor::~VeskSamplerAudioProcessor()
{
    // Completions already posted to the message thread hold only a weak reference to this.
    lifetime.reset();
    // From here the members are still alive, but the links between them are taken down before the
    // pools and the thread are stopped.
    disconnectCollaborators();
    // Running imports are told to stop and get up to 2000 ms; the -1 of the next pool waits
    // without a limit.
    importPool.removeAllJobs (true, 2000);
    // A save stops at its next zone; it is waited for rather than killed in the middle of a write.
    libraryPool.removeAllJobs (true, -1);

    // The thread stops first; the recorder, destroyed after this body, then writes what is left
    // of a running take on this thread and leaves the file complete and faded.
    recordingThread.stopThread (2000);
}

AudioRecorder& VeskSamplerAudioProcessor::getRecorder() noexcept
{
    return *recorder;
}

void VeskSamplerAudioProcessor::setEditorFactory (EditorFactory factory)
{
    // Applies to every instance in the process, including those already created, since
    // createEditor and hasEditor look the factory up on each call.
    editorFactory() = std::move (factory);
}

//==================================================================================================
void VeskSamplerAudioProcessor::beginEngineEdit()
{
    // The plug-in wrappers hold this lock while a block is processed, so taking it waits for the
    // current block to finish. It is released on return; during the edit it is the suspended state
    // that holds audio off.
    const juce::ScopedLock lock (getCallbackLock());
    // The depth going from 0 to 1 suspends; a nested edit going from 1 to 2 finds audio already
    // held.
    if (engineEditDepth++ == 0)
        suspendProcessing (true);
    noteTemplateChanged();
}

void VeskSamplerAudioProcessor::endEngineEdit()
{
    const juce::ScopedLock lock (getCallbackLock());
    // Only the outermost scope resumes, so an edit that calls another edit keeps audio held off.
    if (engineEditDepth > 0 && --engineEditDepth == 0)
        suspendProcessing (false);
    // Noted again at the end, because a comparison made halfway through the edit would have seen
    // an unfinished template.
    noteTemplateChanged();
}

// The block reapplies the template to the sampler and the strips, and the title compares again.
void VeskSamplerAudioProcessor::noteTemplateChanged() noexcept
{
    // Edits made before the constructor has created partSync have nothing to notify.
    if (partSync != nullptr)
        partSync->noteTemplateChanged();
}

//==================================================================================================
void VeskSamplerAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto channels = getTotalNumOutputChannels();
    // Kept here as well as in the framework: the framework learns the rate from the wrapper,
    // which sets it just before this call, and some callers prepare the processor directly.
    preparedSampleRate = sampleRate;
    // prepareChannelStrips uses both stored values when the strips are prepared again outside this
    // call.
    preparedBlockSize = samplesPerBlock;

    // The sampler prepares the synthesiser, the 16 part strips and their channel buffers.
    sampler.prepareToPlay (sampleRate, samplesPerBlock, channels);
    prepareOutputStage (sampleRate, samplesPerBlock, channels);

    // A stopped engine can simply start over at the new rate with the metronome at 0; a playing
    // one has to keep its place.
    if (! transport->isPlaying())
    {
        engine.sampleRate = sampleRate;
        engine.reset();
        resetMetronome (sampleRate, 0);
    }
    else
    {
        // Playing on: the engine rescales every stored time so that the music stays in place
        // (a rate that is not above 0 resets it instead).
        engine.setSampleRate (sampleRate);
        // The position is read after the rate change because it counts samples at the new rate:
        // one second in is sample 44100 at 44.1 kHz but 48000 at 48 kHz.
        resetMetronome (sampleRate, engine.position);
    }

    // Block size and channel count are raised to at least 1 before the cast to unsigned, so a zero
    // or negative value cannot reach the strip.
    masterStrip.prepare ({ sampleRate, (juce::uint32) std::max (samplesPerBlock, 1), (juce::uint32) std::max (channels, 1) });
    applyParametersToEngine();
    noteTemplateChanged();
}

// Nothing is freed; the next prepareToPlay prepares everything again.
void VeskSamplerAudioProcessor::releaseResources() {}

bool VeskSamplerAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A disabled output is neither of the two sets and is refused as well.
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

// Prepares the strips alone, without resetting the engine or the metronome. If no rate above 0 has
// been stored yet, 44100 Hz stands in, and block size and channel count are at least 1.
void VeskSamplerAudioProcessor::prepareChannelStrips()
{
    const auto channels = (juce::uint32) std::max (getTotalNumOutputChannels(), 1);
    const auto block = (juce::uint32) std::max (preparedBlockSize, 1);
    const auto rate = preparedSampleRate > 0.0 ? preparedSampleRate : 44100.0;
    const juce::dsp::ProcessSpec spec { rate, block, channels };
    masterStrip.prepare (spec);
    sampler.prepareChannelStrips (spec);
}

juce::AudioProcessorEditor* VeskSamplerAudioProcessor::createEditor()
{
    // With no factory set there is no editor, which agrees with hasEditor returning false.
    if (auto& factory = editorFactory())
        return factory (*this);
    return nullptr;
}

bool VeskSamplerAudioProcessor::hasEditor() const
{
    return static_cast<bool> (editorFactory());
}

const juce::String VeskSamplerAudioProcessor::getName() const
{
    return "VESK Sampler";
}

//==================================================================================================
TemplateSession& VeskSamplerAudioProcessor::getTemplateSession() noexcept             { return *session; }
const TemplateSession& VeskSamplerAudioProcessor::getTemplateSession() const noexcept { return *session; }
HostTransport& VeskSamplerAudioProcessor::getHostTransport() noexcept                 { return *transport; }
const HostTransport& VeskSamplerAudioProcessor::getHostTransport() const noexcept     { return *transport; }

//==================================================================================================
void VeskSamplerAudioProcessor::applyParametersToEngine()             { partSync->applyParametersToEngine(); }
void VeskSamplerAudioProcessor::applyParametersInBlock (bool quiet)  { partSync->applyParametersInBlock (quiet); }
void VeskSamplerAudioProcessor::pushSelectedPartToParameters()        { partSync->pushSelectedPartToParameters(); }
void VeskSamplerAudioProcessor::selectPart (int index)                { partSync->selectPart (index); }
int VeskSamplerAudioProcessor::getSelectedPartIndex() const           { return partSync->getSelectedPartIndex(); }
int VeskSamplerAudioProcessor::getSelectedPartChannel() const         { return partSync->getSelectedPartChannel(); }
void VeskSamplerAudioProcessor::syncGlobalParametersFromTemplate()    { partSync->syncGlobalParametersFromTemplate(); }
void VeskSamplerAudioProcessor::setMasterFxEditing (bool shouldEditMaster) { partSync->setMasterFxEditing (shouldEditMaster); }
bool VeskSamplerAudioProcessor::isMasterFxEditing() const noexcept    { return partSync->isMasterFxEditing(); }

bool VeskSamplerAudioProcessor::isPartParameter (const juce::String& parameterId) const
{
    return partSync->isPartParameter (parameterId);
}

const juce::CriticalSection& VeskSamplerAudioProcessor::getPartSyncLock() const noexcept
{
    return partSync->getPartSyncLock();
}

// Builds the saved form on a copy, so the live template stays untouched. Without a loaded template
// the copy keeps its default values. The lock covers the copying alone; the adjustments that
// follow work on private data.
GenerativeTemplate VeskSamplerAudioProcessor::snapshotTemplate() const
{
    GenerativeTemplate copy;
    {
        // Holding the lock keeps the audio thread from copying parameters into the parts meanwhile.
        const juce::ScopedLock lock (partSync->getPartSyncLock());
        if (engine.tmpl.has_value())
            copy = *engine.tmpl;
    }

    // While the host sets the tempo, the block writes the host's value into the template. The
    // tempo parameter is saved instead, so that a tempo change in the host does not show up as an
    // edit. This precedes toSavedForm, where a first named state may still replace the tempo.
    if (transport->isHostTempoUsed())
        copy.tempoBpm = partSync->getTempoParameter();

    session->toSavedForm (copy);
    return copy;
}

void VeskSamplerAudioProcessor::setKeyScaleSchedule (KeyScaleList schedule)
{
    const EngineEditScope scope (*this);
    engine.setKeyScaleSchedule (std::move (schedule));
}

void VeskSamplerAudioProcessor::setTemplateGameAudio (bool isGameAudio)
{
    const EngineEditScope scope (*this);
    if (engine.tmpl.has_value())
        engine.tmpl->gameAudio = isGameAudio;
    // Marked even when no template is loaded and there was no flag to set.
    session->markGameAudioAnswered();
}

void VeskSamplerAudioProcessor::setTemplateKindSettled (bool settled)
{
    session->setGameAudioAnswered (settled);
}

bool VeskSamplerAudioProcessor::isTemplateKindSettled() const
{
    return session->isGameAudioAnswered();
}

void VeskSamplerAudioProcessor::setTemplateMoods (const juce::StringArray& moods)
{
    const EngineEditScope scope (*this);
    if (engine.tmpl.has_value())
        engine.tmpl->moods = canonicalMoodOrder (moods);
}

bool VeskSamplerAudioProcessor::holdTemplateTempoIfDifferent()
{
    return transport->holdTemplateTempoIfDifferent ((double) partSync->getTempoParameter());
}

//==================================================================================================
bool VeskSamplerAudioProcessor::isTemplateModified() const
{
    // Without a template there is nothing to lose, so the snapshot is not made.
    if (! engine.tmpl.has_value())
        return false;
    return session->isModified (snapshotTemplate());
}

// Collects values that can change the answer of isTemplateModified and are cheap to read: no
// template copy and no JSON text. pollTemplateModified compares two of these sets to decide
// whether the full comparison is due.
VeskSamplerAudioProcessor::ModifiedInputs VeskSamplerAudioProcessor::modifiedInputs() const
{
    ModifiedInputs inputs;
    inputs.loaded = engine.tmpl.has_value();
    inputs.templateRevision = partSync->getTemplateRevision();
    inputs.sessionRevision = session->getRevision();
    // Packs the mutes into one number, bit i for part i: parts 0 and 2 muted give binary 101, or
    // 5. They are included because toSavedForm takes the mutes from the engine.
    for (size_t i = 0; i < engine.partMuted.size(); ++i)
        inputs.muted |= engine.partMuted[i].get() ? 1u << i : 0u;
    inputs.hostTempoUsed = transport->isHostTempoUsed();
    inputs.tempoParameter = partSync->getTempoParameter();
    if (inputs.loaded)
    {
        // The block writes the host's tempo and meter into the template.
        inputs.tempo = engine.tmpl->tempoBpm;
        inputs.meterNumerator = engine.tmpl->meterNumerator;
        inputs.meterDenominator = engine.tmpl->meterDenominator;
    }
    return inputs;
}

bool VeskSamplerAudioProcessor::pollTemplateModified() const
{
    // Read before the comparison, so that a change made meanwhile makes the next call compare.
    const auto inputs = modifiedInputs();
    // Compares when the counter is negative, when an input changed, or after seven reused answers.
    // A comparison sets the counter to 0, the next seven polls raise it to 7, and the eighth
    // compares again. That regular round picks up changes that the inputs do not reflect.
    if (pollsSinceComparison < 0 || pollsSinceComparison >= 7 || ! (inputs == polledInputs))
    {
        polledModified = isTemplateModified();
        polledInputs = inputs;
        pollsSinceComparison = 0;
    }
    else
        ++pollsSinceComparison;
    return polledModified;
}

void VeskSamplerAudioProcessor::writeDirtyDiffLog()
{
    // The cheap checks come first; isTemplateModified takes a snapshot and runs when the other two
    // have passed.
    if (session->isDirtyDiffLogged() || ! dirtyDiffLog->isMarkerSet() || ! isTemplateModified())
        return;

    // Once per saved form, even when the write fails.
    session->markDirtyDiffLogged();
    dirtyDiffLog->append (DirtyDiffLog::entryText (session->getSavedText(), GenerativeTemplate::toJsonString (snapshotTemplate()),
                                                   engine.getTemplateName(), juce::Time::getCurrentTime()));
}

juce::String VeskSamplerAudioProcessor::getTemplateName() const
{
    return engine.getTemplateName();
}

juce::File VeskSamplerAudioProcessor::getCurrentTemplateFile() const           { return session->getCurrentFile(); }
const juce::StringArray& VeskSamplerAudioProcessor::getRecentTemplates() const noexcept { return session->getRecentTemplates(); }
void VeskSamplerAudioProcessor::clearRecentTemplates()                          { session->clearRecentTemplates(); }

//==================================================================================================
void VeskSamplerAudioProcessor::setPlaying (bool shouldPlay)     { transport->setPlaying (shouldPlay); }
bool VeskSamplerAudioProcessor::isPlaying() const noexcept       { return transport->isPlaying(); }
void VeskSamplerAudioProcessor::startFromMeasure (int measure)   { transport->startFromMeasure (measure); }

// Gives a measure number counted from 1 with its fraction, or 0 when stopped. With 88200 samples
// to a measure, a block starting at sample 220500 is at 2.5 + 1 = 3.5, the middle of the third
// measure. The lower bound of 1 prevents a division by zero.
double VeskSamplerAudioProcessor::getCurrentMeasure() const
{
    if (! transport->isPlaying())
        return 0.0;
    return (double) engine.playBlockStart() / (double) std::max<juce::int64> (engine.measureSamples(), 1) + 1.0;
}

void VeskSamplerAudioProcessor::setKey (int root, int mode)
{
    const EngineEditScope scope (*this);
    partSync->setKey (root, mode);
}

void VeskSamplerAudioProcessor::setAutoMappedAbout (const juce::String& text)
{
    // The text belongs to an auto-mapped instrument; when the sampler has none, the call does
    // nothing.
    if (sampler.getAutoMapped() != nullptr)
        sampler.setAutoMappedAbout (text.trim());
}

SamplerEngine::InstrumentStats VeskSamplerAudioProcessor::getSelectedPartSampleRange() const
{
    return sampler.getChannelStats (getSelectedPartChannel());
}

//==================================================================================================
juce::Colour VeskSamplerAudioProcessor::getPartColour (int index)
{
    static constexpr juce::uint32 fixed[] = { 0xff5cb85c, 0xffb0336b, 0xffb8860b, 0xff3f6fae };
    // Negative indices get the first colour. The first four parts use the fixed table, later ones
    // a list that grows on demand.
    index = std::max (0, index);
    if (index < 4)
        return juce::Colour (fixed[index]);

    // One generator for the process, seeded once, so that colours differ between runs but never
    // change for a part while the program runs.
    static juce::Random random (juce::Random::getSystemRandom().nextInt64());

    // Hue runs in a circle from 0 to 1, so the shorter way round counts: 0.95 and 0.05 are 0.1
    // apart, not 0.9.
    auto hueDistance = [] (float a, float b)
    {
        const auto d = std::abs (a - b);
        return std::min (d, 1.0f - d);
    };

    // Entry 0 belongs to part index 4. Asking for index 6 on an empty list makes three colours,
    // for 4, 5 and 6, so no gap is left and existing entries stay as they are.
    while ((int) partColours.size() <= index - 4)
    {
        juce::Colour chosen;
        // The tries are limited because the circle has room for at most twelve hues that lie 1/12
        // apart. Once it is too full, the last colour drawn is taken even though it is close to
        // another.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto hue = std::min (random.nextFloat(), 0.9999999f);
            chosen = juce::Colour::fromHSV (hue, 0.55f, 0.75f, 1.0f);
            bool farEnough = true;
            for (auto argb : fixed)
                farEnough = farEnough && hueDistance (hue, juce::Colour (argb).getHue()) >= 1.0f / 12.0f;
            for (const auto& c : partColours)
                farEnough = farEnough && hueDistance (hue, c.getHue()) >= 1.0f / 12.0f;
            if (farEnough)
                break;
        }
        partColours.push_back (chosen);
    }
    return partColours[(size_t) (index - 4)];
}

juce::String VeskSamplerAudioProcessor::reverbDiagnosticLine() const
{
    // Shows the strip being edited: the master's, or that of the selected part. The channel is
    // limited to 1 to 16, so a value outside that range reads the nearest strip instead of a slot
    // that does not exist.
    const auto& strip = isMasterFxEditing() ? masterStrip : sampler.getStrip (juce::jlimit (1, 16, getSelectedPartChannel()));
    const auto& reverb = strip.getReverb();
    return "Rvb dial=" + juce::String (parameters.getRawParameterValue (ParamIds::reverbRoomSize)->load(), 2) + " sm=" + juce::String (reverb.getLastRoomSize(), 3)
         + " fb=" + juce::String (reverb.getLastFeedback(), 3) + " inG=" + juce::String (reverb.getLastInputGain(), 3)
         + " mkG=" + juce::String (reverb.getLastMakeupGain(), 3) + " peak=" + juce::String (reverb.getPeak(), 2)
         + " lim=" + juce::String (limiterGain (0), 2) + "/" + juce::String (limiterGain (1), 2);
}

juce::String VeskSamplerAudioProcessor::nonFiniteReport() const
{
    auto sideName = [] (int side) { return juce::String (side == 0 ? "L" : (side == 1 ? "R" : "?")); };
    // Synthesis is asked first and ends the search, so a strip is looked at when synthesis has
    // seen no such value.
    if (sampler.nonFiniteSeen.load())
        return "NaN/Inf: Synthesis " + sideName (sampler.nonFiniteSide.load());

    const auto& strip = isMasterFxEditing() ? masterStrip : sampler.getStrip (juce::jlimit (1, 16, getSelectedPartChannel()));
    const auto stage = strip.getNonFiniteStage();
    // A negative stage means the strip has recorded nothing, and the empty text tells the caller
    // there is nothing to report.
    if (stage < 0)
        return {};
    // Stages above 2 are shown under the name of stage 2.
    return juce::String ("NaN/Inf: ") + ChannelStrip::nonFiniteStageName (std::min (stage, 2)) + " " + sideName (strip.getNonFiniteChannel());
}
