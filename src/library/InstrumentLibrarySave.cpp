/*
 * Splits a save in two: copyAutoMapped takes a snapshot of the sampler's instrument, and Job
 * writes that snapshot on a pool thread. The job works from its Request alone and never reads the
 * sampler, and its outcome goes back through the message queue.
 */
#include "library/InstrumentLibrarySave.h"

#include "library/VeskLibrary.h"
#include "sampler/InstrumentContainer.h"
#include "sampler/SixteenBit44kConverter.h"

#include <juce_events/juce_events.h>

namespace InstrumentLibrarySave
{
std::unique_ptr<Instrument> copyAutoMapped (SamplerEngine& sampler, const juce::String& name, juce::String& error)
{
    const auto* mapped = sampler.getAutoMapped();
    if (mapped == nullptr || mapped->zones.empty())
    {
        error = nothingToSaveMessage;
        return nullptr;
    }

    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
    {
        error = noNameMessage;
        return nullptr;
    }

    // Comes after both checks, so a refused save renames nothing. The mapped object is read again
    // below and must survive this call.
    sampler.renameAutoMapped (trimmed);

    auto copy = std::make_unique<Instrument>();
    copy->name = trimmed;
    copy->about = mapped->about;
    copy->zones = mapped->zones;
    return copy;
}

juce::File newInstrumentFile()
{
    return VeskLibrary::instrumentsFolder().getChildFile (juce::Uuid().toString().toLowerCase() + ".vin");
}

bool isOverwritable (const juce::File& target)
{
    const auto folder = VeskLibrary::instrumentsFolder();
    // With no library set the folder is an empty File, which is ruled out before the paths are
    // compared.
    return folder != juce::File()
           && target.getParentDirectory().getFullPathName().equalsIgnoreCase (folder.getFullPathName())
           && InstrumentContainer::isInstrumentFile (target);
}

Job::Job (Request r, Completion c, std::weak_ptr<bool> ownerLifetime)
    : juce::ThreadPoolJob ("VESK instrument save"),
      request (std::move (r)),
      completion (std::move (c)),
      lifetime (std::move (ownerLifetime))
{
}

juce::ThreadPoolJob::JobStatus Job::runJob()
{
    juce::String error;
    const auto converter = request.convert ? makeSixteenBit44kConverter() : InstrumentContainer::Converter();
    const auto ok = InstrumentContainer::write (*request.copy, request.target, error, converter,
                                                [this] { return shouldExit(); });

    // Captures copies instead of this, because the job may be gone when the message runs. The
    // token is tested at that moment, not when posting.
    juce::MessageManager::callAsync ([r = request, c = completion, token = lifetime, ok, error]
    {
        if (token.lock() != nullptr && c)
            c (r, ok, error);
    });
    // Returned after a failed write too; the outcome travels in ok.
    return jobHasFinished;
}
} // namespace InstrumentLibrarySave
