#include "processor/VeskSamplerAudioProcessor.h"

#include "control/ExternalControlMappings.h"
#include "control/OscServer.h"
#include "engine/MidiImport.h"
#include "library/AutoMapper.h"
#include "processor/ParameterIds.h"

namespace
{
VeskSamplerAudioProcessor::EditorFactory& editorFactory()
{
    static VeskSamplerAudioProcessor::EditorFactory factory;
    return factory;
}

// How the missing-instrument report names a part.
juce::String partLabel (const GenerativePart& part, size_t index)
{
    return part.name.isNotEmpty() ? part.name : "Part " + juce::String (index + 1);
}
} // namespace

VeskSamplerAudioProcessor::VeskSamplerAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    bindParameters();
    sampler.setAutoMappingRules (AutoMapper::rules());
    engine.random.setSeedRandomly();
    engine.clearTemplate();

    keepRecentLimit (recentTemplates);
    keepRecentLimit (recentInstruments);

    pushSelectedPartToParameters();
    parameters.addParameterListener (ParamIds::selectedPart, this);
    startExternalControl();
}

VeskSamplerAudioProcessor::~VeskSamplerAudioProcessor()
{
    // Completions already posted to the message thread hold only a weak reference to this.
    lifetime.reset();
    parameters.removeParameterListener (ParamIds::selectedPart, this);
    cancelPendingUpdate();
    importPool.removeAllJobs (true, 2000);
    libraryPool.removeAllJobs (true, 2000);
}

void VeskSamplerAudioProcessor::keepRecentLimit (juce::StringArray& list)
{
    while (list.size() > maxRecentItems)
        list.remove (list.size() - 1);
}

void VeskSamplerAudioProcessor::setEditorFactory (EditorFactory factory)
{
    editorFactory() = std::move (factory);
}

//==================================================================================================
void VeskSamplerAudioProcessor::beginEngineEdit()
{
    const juce::ScopedLock lock (getCallbackLock());
    if (engineEditDepth++ == 0)
        suspendProcessing (true);
}

void VeskSamplerAudioProcessor::endEngineEdit()
{
    const juce::ScopedLock lock (getCallbackLock());
    // Only the outermost scope resumes, so an edit that calls another edit keeps audio held off.
    if (engineEditDepth > 0 && --engineEditDepth == 0)
        suspendProcessing (false);
}

//==================================================================================================
void VeskSamplerAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto channels = getTotalNumOutputChannels();
    // Kept here as well as in the framework: the framework learns the rate from the wrapper,
    // which sets it just before this call, and some callers prepare the processor directly.
    preparedSampleRate = sampleRate;
    preparedBlockSize = samplesPerBlock;

    // The sampler prepares the synthesiser, the 16 part strips and their channel buffers.
    sampler.prepareToPlay (sampleRate, samplesPerBlock, channels);
    prepareOutputStage (sampleRate, samplesPerBlock, channels);

    if (! playing.load())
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
        resetMetronome (sampleRate, engine.position);
    }

    masterStrip.prepare ({ sampleRate, (juce::uint32) std::max (samplesPerBlock, 1), (juce::uint32) std::max (channels, 1) });
    applyParametersToEngine();
}

void VeskSamplerAudioProcessor::releaseResources() {}

bool VeskSamplerAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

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
bool VeskSamplerAudioProcessor::openTemplateFile (const juce::File& file, juce::String& error, bool addToRecent)
{
    const EngineEditScope scope (*this);
    if (! engine.loadTemplate (file, error))
        return false;

    currentTemplateFile = file;
    sampler.getSynth().allNotesOff (0, false);
    prepareChannelStrips();

    if (addToRecent)
    {
        recentTemplates.removeString (file.getFullPathName());
        recentTemplates.insert (0, file.getFullPathName());
        keepRecentLimit (recentTemplates);
    }

    if (playing.load())
        resetMetronome (engine.sampleRate, engine.position);

    // Shown before the instruments load, so that the parameters never show a part of the old
    // template next to the new one's instruments.
    selectPart (0);
    syncGlobalParametersFromTemplate();

    missingInstrumentReport.clear();
    reloadPartInstruments();
    gameAudioAnswered = true;
    return true;
}

void VeskSamplerAudioProcessor::reloadPartInstruments()
{
    if (! engine.tmpl.has_value())
        return;

    const EngineEditScope scope (*this);
    std::array<bool, SamplerEngine::numChannelSlots> used {};
    const auto& parts = engine.tmpl->parts;

    for (size_t i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        const auto channel = part.midiChannel;
        if (channel < 1 || channel > 16)
            continue;
        used[(size_t) channel] = true;
        missingInstrumentPaths[(size_t) channel] = {};

        const auto file = part.instrument;
        if (file == juce::File())
        {
            sampler.clearChannel (channel);
            channelInstrumentPaths[(size_t) channel] = {};
        }
        else if (! sampler.isSameInstrumentLoaded (channel, file))
        {
            juce::String loadError;
            if (sampler.loadInstrumentForChannel (channel, file, loadError))
            {
                channelInstrumentPaths[(size_t) channel] = file.getFullPathName();
            }
            else
            {
                sampler.clearChannel (channel);
                channelInstrumentPaths[(size_t) channel] = {};
                missingInstrumentPaths[(size_t) channel] = file.getFullPathName();
                missingInstrumentReport.add (partLabel (part, i) + ": " + loadError);
            }
        }

        if (part.kind == PartKind::Midi)
        {
            auto sequence = part.importedMidi == juce::File()
                                ? PartMidiSequence {}
                                : MidiImport::loadPartSequence (part.importedMidi, part.midiNoteLengthQuantize,
                                                                part.midiMelodyOnly, part.midiSnapTriplets);

            // A MIDI part whose file is gone plays nothing; it is listed with the missing
            // instruments so that the user learns why.
            if (sequence.failed)
                missingInstrumentReport.add (partLabel (part, i) + ": " + sequence.error);

            engine.setPartMidiSequence ((int) i, std::move (sequence));
        }
    }

    for (int channel = 1; channel <= 16; ++channel)
    {
        if (! used[(size_t) channel])
        {
            sampler.clearChannel (channel);
            channelInstrumentPaths[(size_t) channel] = {};
            missingInstrumentPaths[(size_t) channel] = {};
        }
    }
}

void VeskSamplerAudioProcessor::commitEdit()
{
    {
        // On the message thread this writes what the block reads (the selected part's fields, the
        // key with the pending notes it moves, tempo and meter), so no block may run meanwhile.
        const EngineEditScope scope (*this);
        applyParametersToEngine();
    }
    savedTemplateText = GenerativeTemplate::toJsonString (snapshotTemplate());
    dirtyDiffLogged = false;
}

bool VeskSamplerAudioProcessor::isTemplateModified() const
{
    if (! engine.tmpl.has_value())
        return false;
    const auto text = GenerativeTemplate::toJsonString (snapshotTemplate());
    if (text == savedTemplateText)
        return false;
    return ! TemplateJson::valuesEqual (juce::JSON::parse (text), juce::JSON::parse (savedTemplateText));
}

juce::String VeskSamplerAudioProcessor::getTemplateName() const
{
    return engine.getTemplateName();
}

//==================================================================================================
void VeskSamplerAudioProcessor::setPlaying (bool shouldPlay)
{
    const auto wasPlaying = playing.load();
    if (wasPlaying && ! shouldPlay)
    {
        allNotesOffRequested.store (true);
        noteOffCountdown.store (3.0);
    }
    else if (! wasPlaying && shouldPlay)
    {
        restartRequested.exchange (true);
        allNotesOffRequested.store (false);
        noteOffCountdown.store (-1.0);
    }
    playing.store (shouldPlay);
}

void VeskSamplerAudioProcessor::startFromMeasure (int measure)
{
    restartMeasure.store (std::max (1, measure));
    if (playing.load())
    {
        restartRequested.store (true);
        return;
    }
    setPlaying (true);
}

double VeskSamplerAudioProcessor::getCurrentMeasure() const
{
    if (! playing.load())
        return 0.0;
    return (double) engine.playBlockStart() / (double) std::max<juce::int64> (engine.measureSamples(), 1) + 1.0;
}

void VeskSamplerAudioProcessor::setKey (int root, int mode)
{
    if (keyRootParam.parameter == nullptr || keyModeParam.parameter == nullptr)
        return;
    const EngineEditScope scope (*this);
    setParameterValue (keyRootParam, (float) root);
    setParameterValue (keyModeParam, (float) mode);
}

void VeskSamplerAudioProcessor::setAutoMappedAbout (const juce::String& text)
{
    if (sampler.getAutoMapped() != nullptr)
        sampler.setAutoMappedAbout (text.trim());
}

SamplerEngine::InstrumentStats VeskSamplerAudioProcessor::getSelectedPartSampleRange() const
{
    return sampler.getChannelStats (getSelectedPartChannel());
}
