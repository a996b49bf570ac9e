/*
 * Builds the starter content in memory and on disk, stopping at the first step that fails. Folders
 * come first, then the demo instruments, then a one-zone bell instrument whose audio is rendered
 * to an in-memory WAV, and last a template based on the demo one. That template's instrument paths
 * are rewritten to relative ones, so it no longer depends on the folder it was built in.
 */
#include "StarterContent.h"

#include "DemoInstruments.h"
#include "DemoSounds.h"
#include "DemoTemplate.h"
#include "engine/TemplateContainer.h"
#include "sampler/InstrumentContainer.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace StarterContent
{
namespace
{
    juce::MemoryBlock wavOf (const DemoSounds::Sound& sound)
    {
        juce::MemoryBlock bytes;
        // Writes straight into bytes, starting from empty because append is false.
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), DemoSounds::sampleRate, 1, 16, {}, 0));
        if (writer == nullptr)
            return {};
        // A writer that was created owns the stream and will delete it, so the unique_ptr must let
        // go here; on the failure path above it still frees the stream itself.
        stream.release();
        const float* channels[] { sound.frames.data() };
        if (! writer->writeFromFloatArrays (channels, 1, (int) sound.frames.size()))
            return {};
        // Destroying the writer finishes the WAV header and closes the stream, which trims bytes
        // to the length written; returning earlier could hand back an incomplete file.
        writer.reset();
        return bytes;
    }

    // One bright bell over the whole keyboard: an instrument the library gets only from the job.
    bool writeExtra (const juce::File& folder, juce::String& error)
    {
        Instrument instrument;
        instrument.name = "Extra Bell";
        instrument.about = "A bright bell over the whole keyboard.";
        // Only the name is set, so the key range and the rest stay at the defaults of Zone.
        Zone zone;
        zone.name = "Bell C4 bright";
        instrument.zones.push_back (zone);

        const auto audio = wavOf (DemoSounds::bell (60, true));
        const auto audioFor = [&audio] (const Zone&, juce::MemoryBlock& bytes, double& ratio, juce::String& message)
        {
            // An empty block is how wavOf reports failure, so it becomes an error message here.
            if (audio.isEmpty())
            {
                message = "Couldn't make the extra bell's audio";
                return false;
            }
            bytes = audio;
            ratio = 1.0;
            return true;
        };
        return InstrumentContainer::write (instrument, folder.getChildFile (extraInstrumentFile), error, audioFor);
    }

    bool writeTemplate (const juce::File& folder, const juce::File& instruments, juce::String& error)
    {
        auto t = DemoTemplate::build (instruments);
        t.name = "VESK Starter";
        auto json = GenerativeTemplate::toJson (t);

        // The template writer stores full paths; in a library the template sits two levels below
        // the root and its instruments in root/VESK Sample Libraries/Instruments.
        if (auto* parts = json.getProperty ("parts", {}).getArray())
            for (auto& part : *parts)
                if (auto* o = part.getDynamicObject(); o != nullptr && o->hasProperty ("instrument"))
                    o->setProperty ("instrument", "../../VESK Sample Libraries/Instruments/"
                                                      + juce::File (o->getProperty ("instrument").toString()).getFileName());

        return TemplateContainer::writeFile (folder.getChildFile (templateFile), juce::JSON::toString (json, false, 15), error);
    }
}

bool write (const juce::File& folder, juce::String& error)
{
    const auto instruments = folder.getChildFile ("Instruments");
    const auto extra = folder.getChildFile ("Extra Instruments");
    const auto templ = folder.getChildFile ("Templates").getChildFile (templateFolder);

    for (const auto& f : { instruments, extra, templ })
    {
        // Also creates missing parents, such as "Templates", and succeeds when the folder already
        // exists.
        if (const auto made = f.createDirectory(); made.failed())
        {
            error = "Couldn't create " + f.getFullPathName() + ": " + made.getErrorMessage();
            return false;
        }
    }

    return DemoInstruments::writeAll (instruments, error) && writeExtra (extra, error)
           && writeTemplate (templ, instruments, error);
}
}
