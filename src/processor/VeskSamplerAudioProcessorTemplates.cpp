#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/HeapTrimmer.h"
#include "processor/HostTransport.h"
#include "processor/NamedStates.h"
#include "processor/ParameterIds.h"
#include "processor/PartSync.h"
#include "processor/TemplateFolderSave.h"
#include "processor/TemplatePreloadCache.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"

// Replacing and storing the live template as a whole: open, new, reset, save into a folder, the
// export's snapshot and the display name. Message thread; every change runs in the edit scope.

bool VeskSamplerAudioProcessor::openTemplateFile (const juce::File& file, juce::String& error, bool addToRecent)
{
    const EngineEditScope scope (*this);
    lastTemplateOpen = { file, false, {} };
    if (! engine.loadTemplate (file, error))
    {
        lastTemplateOpen.error = error;
        return false;
    }
    lastTemplateOpen.opened = true;
    ++templateGeneration;

    sampler.supersedeLoads(); // loads under way were for the parts of the template replaced

    session->setCurrentFile (file);
    preloadCache->touch (file.getFullPathName());
    namedStates->clearRamps();
    undoHistory->clear(); // the steps belong to the template that was replaced
    sampler.getSynth().allNotesOff (0, false);
    prepareChannelStrips();

    if (addToRecent)
        session->addRecentTemplate (file);

    if (transport->isPlaying())
        resetMetronome (engine.sampleRate, engine.position);

    // Shown before the instruments load, so that the parameters never show a part of the old
    // template next to the new one's instruments.
    selectPart (0);
    syncGlobalParametersFromTemplate();

    session->clearMissingInstrumentReport();
    reloadPartInstruments();
    namedStates->clearCurrentStateName();

    auto& t = *engine.tmpl;
    if (! t.states.empty())
    {
        // A first state saved without an arrangement plays the template's own key/scale schedule.
        auto& first = t.states.front().arrangement;
        if (first.changes.empty() && ! first.enabled && ! t.keyScaleChanges.empty())
            first = captureArrangement();

        const auto state = t.states.front();
        applyState (state, 0.0, false, true);
    }

    session->markGameAudioAnswered();
    heapTrimmer->request(); // the old template's sounds are gone
    return true;
}

void VeskSamplerAudioProcessor::reloadPartInstruments()
{
    if (! engine.tmpl.has_value())
        return;

    const EngineEditScope scope (*this);
    session->loadPartInstruments (preloadCache.get());
}

void VeskSamplerAudioProcessor::newTemplate()
{
    const EngineEditScope scope (*this);
    namedStates->clearRamps();
    namedStates->clearCurrentStateName();
    engine.clearTemplate();
    ++templateGeneration;
    sampler.supersedeLoads();
    session->setCurrentFile ({});
    session->setGameAudioAnswered (false);
    undoHistory->clear();
    prepareChannelStrips();

    transport->stopWithoutTail();
    sampler.getSynth().allNotesOff (0, false);
    keyboardState.reset();

    const std::pair<const juce::String*, float> plain[] = {
        { &ParamIds::metronomeEnabled, 0.0f },
        { &ParamIds::reverbFreeze, 0.0f },
        { &ParamIds::masterGain, 0.0f },
        { &ParamIds::clockDiv, 2.0f }, // x1
        { &ParamIds::filterCutoffAutomationChance, 0.0f },
        { &ParamIds::volumeAutomationChance, 0.0f },
        { &ParamIds::panAutomationChance, 0.0f },
        { &ParamIds::filterResonanceAutomationChance, 0.0f },
    };
    for (const auto& [id, value] : plain)
        partSync->writeOwnParameter (*id, value, false);

    for (int channel = 1; channel <= 16; ++channel)
    {
        sampler.clearChannel (channel);
        session->setChannelInstrumentPath (channel, {});
        session->setMissingInstrumentPath (channel, {});
    }

    selectPart (0);
    syncGlobalParametersFromTemplate();
    partSync->writeOwnParameter (ParamIds::chordArpProbability, 0.0f, false);
    session->clearMissingInstrumentReport();
}

bool VeskSamplerAudioProcessor::resetTemplate (juce::String& error)
{
    const auto saved = session->getSavedText();
    if (saved.isEmpty())
    {
        error = "Nothing to reset to.";
        return false;
    }

    if (transport->isHostTempoValid())
    {
        const auto parsed = juce::JSON::parse (saved);
        const auto savedTempo = parsed.isObject() ? (double) parsed.getProperty ("tempoBpm", 0.0) : 0.0;
        if (savedTempo > 0.0)
            transport->holdTemplateTempoIfDifferent (savedTempo); // the saved tempo, not the live one
    }

    // The saved text goes into a file of its own in the temporary folder, written whole beside
    // it and renamed into place, as UTF-8 with CR LF line breaks; the open reads it from there.
    const juce::TemporaryFile temporary ("veskResetTemplate");
    {
        const juce::TemporaryFile writing (temporary.getFile());
        if (writing.getFile().replaceWithText (saved, false, false, "\r\n"))
            writing.overwriteTargetFileWithTemporary();
        // A file that could not be written makes the open below fail with the reader's message.
    }

    const auto current = session->getCurrentFile();
    const auto opened = openTemplateFile (temporary.getFile(), error, false);
    temporary.getFile().deleteFile();

    if (opened)
    {
        session->setCurrentFile (current);
        markTemplateSaved();
    }
    return opened;
}

bool VeskSamplerAudioProcessor::saveTemplateToFolder (const juce::File& file, juce::String& error)
{
    auto snapshot = snapshotTemplate();
    const auto name = file.getFileNameWithoutExtension();
    snapshot.name = name;

    const auto folder = TemplateFolderSave::folderFor (file, name);
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        error = "Couldn't create folder: " + folder.getFullPathName();
        return false;
    }

    const auto target = folder.getChildFile (name + ".vtp");
    copyPartMidiFilesForSave (snapshot, target);
    if (! snapshot.saveToFile (target, error))
        return false;

    const EngineEditScope scope (*this);
    engine.setTemplateName (name);

    // The part at the snapshot part's own index takes its (possibly re-pointed) MIDI file: a
    // template may give a part another channel than its index would.
    for (size_t i = 0; i < snapshot.parts.size(); ++i)
        if (snapshot.parts[i].kind == PartKind::Midi)
            engine.setPartKind ((int) i, PartKind::Midi, snapshot.parts[i].importedMidi);

    session->addRecentTemplate (target);
    session->setCurrentFile (target);
    return true;
}

void VeskSamplerAudioProcessor::copyPartMidiFilesForSave (GenerativeTemplate& snapshot, const juce::File& templateFile)
{
    TemplateFolderSave::copyPartMidiFiles (snapshot, templateFile);
}

bool VeskSamplerAudioProcessor::exportForPlayer (const juce::File& packageFile, GenerativeTemplate& out, juce::String&)
{
    out = snapshotTemplate();
    if (out.name.isEmpty())
        out.name = TemplateFolderSave::fileNameWithoutExtensionOf (packageFile.getFullPathName());
    return true;
}

juce::String VeskSamplerAudioProcessor::getTemplateDisplayName() const
{
    if (! engine.tmpl.has_value())
        return "No template loaded";
    auto name = engine.getTemplateName();
    if (name.isEmpty())
        name = "Untitled";
    return isTemplateModified() ? "**" + name + "**" : name;
}

void VeskSamplerAudioProcessor::markTemplateSaved()
{
    {
        // On the message thread this writes what the block reads (the selected part's fields, the
        // key with the pending notes it moves, tempo and meter), so no block may run meanwhile.
        const EngineEditScope scope (*this);
        applyParametersToEngine();
    }
    session->commit (snapshotTemplate());
}
