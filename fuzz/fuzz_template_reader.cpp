// Feeds arbitrary bytes to the template reader, both as the bytes of a template file (plain or
// locked) and as plain text locked by the program itself, so that the deciphered path and the
// JSON reader behind it both see hostile input. What it reads is then checked as a live template,
// with notes made of the same bytes in its MIDI parts. The mood reading of the template menu reads
// the same texts on its own.
#include "engine/GenerativeTemplate.h"
#include "engine/TemplateContainer.h"
#include "engine/TemplateMoods.h"
#include "processor/LoudnessFitter.h"
#include "processor/TemplateCheck.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

namespace
{
void checkAsLiveTemplate (const GenerativeTemplate& t, const std::uint8_t* data, std::size_t size)
{
    // The measuring instance: no library seeding, receiver or recording thread per run.
    static auto processor = LoudnessFitter::makeMeasuringProcessor();
    auto& engine = processor->getEngine();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
        engine.installTemplate (t);
        for (int i = 0; i < (int) t.parts.size(); ++i)
        {
            if (t.parts[(size_t) i].kind != PartKind::Midi)
                continue;
            PartMidiSequence notes;
            for (std::size_t k = 0; k + 2 < size && notes.notes.size() < 64; k += 3)
                notes.notes.push_back ({ data[k] * 0.5, data[k + 1] * 0.25 + 0.001, data[k + 2] & 0x7f, 100 });
            notes.loopLengthBeats = size > 0 ? data[0] : 0;
            notes.keyRoot = (int) (size % 12);
            engine.setPartMidiSequence (i, std::move (notes));
        }
    }
    processor->checkTemplate();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("vesk-fuzz-template");

    const juce::MemoryBlock bytes (data, size);
    juce::String error;

    if (auto text = TemplateContainer::unlock (bytes))
    {
        TemplateMoods::fromText (*text);
        if (auto t = GenerativeTemplate::fromJsonText (*text, folder, "Fuzz", error))
            checkAsLiveTemplate (*t, data, size);
    }

    const auto asText = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    TemplateMoods::fromText (asText);
    if (auto text = TemplateContainer::unlock (TemplateContainer::lock (asText)))
        if (auto t = GenerativeTemplate::fromJsonText (*text, folder, "Fuzz", error))
        {
            GenerativeTemplate::toJsonString (*t);
            checkAsLiveTemplate (*t, data, size);
        }

    return 0;
}
