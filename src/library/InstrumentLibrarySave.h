#pragma once

#include "sampler/Instrument.h"
#include "sampler/SamplerEngine.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/*  Saving the sampler's auto-mapped instrument into the library as an instrument file: the checks
    and the copy made on the message thread when the save is asked for, and the pool job that
    writes the copy (its samples converted to 16-bit 44.1 kHz when asked) and reports back on the
    message thread. The processor owns the pool, the lifetime token and the paths the completion
    changes; this code touches none of them.
*/
namespace InstrumentLibrarySave
{
    using Done = std::function<void (bool ok, juce::String message)>;

    inline constexpr const char noLibraryMessage[] = "Set a VESK Library location first (see the VESK menu).";
    inline constexpr const char notInLibraryMessage[] = "That instrument couldn't be found in your VESK Library.";
    inline constexpr const char nothingToSaveMessage[] = "No auto-mapped instrument to save.";
    inline constexpr const char noNameMessage[] = "Enter a name for the instrument.";

    /** The copy to save: the auto-mapped instrument's about text and zones as they stand under the
        trimmed name, which the auto-mapped instrument and its channel take as well. Null with
        the reason in error when there is nothing to save or the name is blank.
    */
    std::unique_ptr<Instrument> copyAutoMapped (SamplerEngine& sampler, const juce::String& name, juce::String& error);

    /** A new file in the library's Instruments folder named by a random version-4 UUID in 32
        lower-case hexadecimal digits; the instrument's name lives inside the file.
    */
    juce::File newInstrumentFile();

    /** True for an instrument file lying directly in the library's Instruments folder. */
    bool isOverwritable (const juce::File& target);

    /** One save: what the job writes and where, and what the completion checks. */
    struct Request
    {
        std::shared_ptr<const Instrument> copy;
        juce::File target;
        int channel = 0;
        bool convert = false;

        /** What the channel held when the save was asked for. */
        juce::String channelPathAtRequest;
        Done done;
    };

    /** Called on the message thread with the request and the outcome (error empty when ok). */
    using Completion = std::function<void (const Request&, bool ok, const juce::String& error)>;

    /** The pool job of a save. It stops before its next zone when the pool asks it to exit, and
        posts its completion to the message thread, where it runs only while the owner's
        lifetime token still exists.
    */
    class Job : public juce::ThreadPoolJob
    {
    public:
        Job (Request request, Completion completion, std::weak_ptr<bool> ownerLifetime);
        JobStatus runJob() override;

    private:
        Request request;
        Completion completion;
        std::weak_ptr<bool> lifetime;
    };
}
