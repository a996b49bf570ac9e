/*
 * Carries out OSC commands by passing them to the plug-in processor, keeping no state of its own
 * here. Most calls are plain forwards, with results and callbacks handed through unchanged. Two do
 * more: engine edits run while the audio block is held off, and a template load goes through the
 * editor's callback when one is set, otherwise straight to the processor.
 */
#include "processor/ProcessorOscTarget.h"

#include "library/VeskLibrary.h"
#include "processor/VeskSamplerAudioProcessor.h"

GenerativeEngine& ProcessorOscTarget::getEngine() { return processor.getEngine(); }

void ProcessorOscTarget::editEngine (const std::function<void (GenerativeEngine&)>& edit)
{
    // The setters write plain template fields that the block reads, so the block waits.
    const VeskSamplerAudioProcessor::EngineEditScope scope (processor);
    // The scope lasts until this function returns, so the edit must finish its writes inside the
    // call; work it defers would run with the block no longer held off.
    edit (processor.getEngine());
}

juce::RangedAudioParameter* ProcessorOscTarget::findParameter (const juce::String& parameterID)
{
    // Null for an id the layout lacks, so callers check before use; the processor keeps ownership.
    return processor.parameters.getParameter (parameterID);
}

void ProcessorOscTarget::setPlaying (bool shouldPlay) { processor.setPlaying (shouldPlay); }
bool ProcessorOscTarget::isPlaying() const { return processor.isPlaying(); }
void ProcessorOscTarget::startAtMeasure (int measure) { processor.startFromMeasure (measure); }
void ProcessorOscTarget::setKey (int root, int mode) { processor.setKey (root, mode); }
int ProcessorOscTarget::getSelectedPartIndex() const { return processor.getSelectedPartIndex(); }
bool ProcessorOscTarget::isMasterFxEditing() const { return processor.isMasterFxEditing(); }
void ProcessorOscTarget::setMasterReverbFreeze (bool frozen) { processor.setMasterReverbFreeze (frozen); }

juce::String ProcessorOscTarget::recallState (const juce::String& name, double fadeSeconds)
{
    return processor.recallState (name, fadeSeconds);
}

juce::File ProcessorOscTarget::getTemplatesFolder() { return VeskLibrary::templatesFolder(); }

bool ProcessorOscTarget::loadTemplate (const juce::File& file, juce::String& error)
{
    if (processor.onLoadTemplateFile)
    {
        // The editor loads through its own steps and shows its own alerts; what happened is
        // read from the processor's record of its last open.
        processor.forgetLastTemplateOpen();
        // The record is read right after this call, so the callback must complete the open before
        // returning. Clearing it first keeps an earlier success with the same file from passing
        // for this one.
        processor.onLoadTemplateFile (file);
        const auto& last = processor.getLastTemplateOpen();
        if (last.file == file && last.opened)
            return true;
        // A failed open of this file gives its recorded text; if the record names another file,
        // the caller gets false with an empty error.
        error = last.file == file ? last.error : juce::String();
        return false;
    }

    if (! processor.openTemplateFile (file, error, true))
        return false;
    // Reached only after a successful open, so a failed one leaves the saved mark alone.
    processor.markTemplateSaved();
    return true;
}

juce::String ProcessorOscTarget::preloadTemplate (const juce::File& file, std::function<void (float)> onProgress,
                                                  std::function<void()> onDone)
{
    return processor.preloadTemplate (file, std::move (onProgress), std::move (onDone));
}

bool ProcessorOscTarget::waitForPreload (const juce::File& file, std::function<void()> done)
{
    return processor.waitForTemplatePreload (file, std::move (done));
}

void ProcessorOscTarget::forgetPreloadedTemplate (const juce::File& file) { processor.forgetPreloadedTemplate (file); }
void ProcessorOscTarget::forgetAllPreloadedTemplates() { processor.forgetAllPreloadedTemplates(); }

bool ProcessorOscTarget::sendOscReply (const juce::String& ip, const juce::String& address,
                                       const std::vector<osc::Argument>& arguments)
{
    return processor.sendOscReply (ip, address, arguments);
}

void ProcessorOscTarget::reportOscProblem (const juce::String& problem) { processor.reportOscProblem (problem); }

// Builds a new target on the same processor; the returned pointer keeps that one alive, not this
// object.
std::shared_ptr<OscCommandTarget> ProcessorOscTarget::retain() { return std::make_shared<ProcessorOscTarget> (processor); }
