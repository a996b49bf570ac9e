// Saving the auto-mapped instrument into the library: the processor's side of it (its pool, its
// lifetime token and the paths and recent list the completion changes); the work is the library's.

#include "processor/VeskSamplerAudioProcessor.h"

#include "library/InstrumentLibrarySave.h"
#include "library/VeskLibrary.h"
#include "processor/TemplateSession.h"

void VeskSamplerAudioProcessor::saveConfirmedInstrumentToLibrary (const juce::String& name,
                                                                  std::function<void (bool, juce::String)> done)
{
    if (! VeskLibrary::hasValidRoot())
    {
        // The conversion choice waits for the save that can happen.
        if (done)
            done (false, InstrumentLibrarySave::noLibraryMessage);
        return;
    }

    queueInstrumentSave (InstrumentLibrarySave::newInstrumentFile(), name, std::move (done));
}

void VeskSamplerAudioProcessor::overwriteConfirmedInstrumentInLibrary (const juce::File& target, const juce::String& name,
                                                                       std::function<void (bool, juce::String)> done)
{
    const auto refusal = ! VeskLibrary::hasValidRoot() ? InstrumentLibrarySave::noLibraryMessage
                       : ! InstrumentLibrarySave::isOverwritable (target) ? InstrumentLibrarySave::notInLibraryMessage
                       : nullptr;
    if (refusal != nullptr)
    {
        if (done)
            done (false, refusal);
        return;
    }

    queueInstrumentSave (target, name, std::move (done));
}

std::unique_ptr<Instrument> VeskSamplerAudioProcessor::saveAutoMappedInstrument (const juce::String& name, juce::String& error)
{
    return InstrumentLibrarySave::copyAutoMapped (sampler, name, error);
}

void VeskSamplerAudioProcessor::queueInstrumentSave (const juce::File& target, const juce::String& name,
                                                     std::function<void (bool, juce::String)> done)
{
    const auto convert = convertSamplesOnNextSave;
    convertSamplesOnNextSave = false;

    juce::String error;
    auto copy = saveAutoMappedInstrument (name, error);
    if (copy == nullptr)
    {
        if (done)
            done (false, error);
        return;
    }

    InstrumentLibrarySave::Request request;
    request.copy = std::move (copy);
    request.target = target;
    request.channel = sampler.getAutoMappedChannel();
    request.convert = convert;
    if (request.channel >= 1 && request.channel <= 16)
        request.channelPathAtRequest = session->getChannelInstrumentPaths()[(size_t) request.channel];
    request.done = std::move (done);

    auto completion = [this] (const InstrumentLibrarySave::Request& r, bool ok, const juce::String& message)
    {
        onInstrumentSaved (r.channel, r.channelPathAtRequest, r.target.getFullPathName(), ok);
        if (r.done)
            r.done (ok, message);
    };

    libraryPool.addJob (new InstrumentLibrarySave::Job (std::move (request), completion, lifetime), true);
}

void VeskSamplerAudioProcessor::onInstrumentSaved (int channel, const juce::String& pathAtRequest,
                                                   const juce::String& targetPath, bool ok)
{
    if (! ok)
        return;

    session->addRecentInstrument (targetPath);

    // The channel keeps its sounds; it names the saved file only while it still holds what was
    // saved (the user may have loaded something else meanwhile).
    if (channel >= 1 && channel <= 16 && session->getChannelInstrumentPaths()[(size_t) channel] == pathAtRequest)
        session->setChannelInstrumentPath (channel, targetPath);
}
