// Feeds arbitrary bytes, as the UTF-8 text a field could hold, to every knob's reading of typed text: whatever is typed,
// the value is finite and within the knob's range, and the knob can show it. The same text goes to the call-out
// editors' fields: a lane level, loop length and chance, a change's measure and the last change's duration read as
// finite values within their bounds, and a level read back shows again.
#include "editor/KnobValueTexts.h"
#include "editor/tools/CallOutTexts.h"

#include "FieldText.h"
#include "FuzzTarget.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using KnobValueTexts::Kind;
    static const KnobValueTexts::Format formats[] = {
        { Kind::percent, {} },   { Kind::hundredths, {} }, { Kind::whole, " BPM" },
        { Kind::measures, {} },  { Kind::measures, "OFF" }, { Kind::measures, juce::String::fromUTF8 ("\xe2\x88\x9e") },
        { Kind::division, {} },  { Kind::lookAhead, {} },   { Kind::rate, {} },
        { Kind::cutoff, {} },    { Kind::resonance, {} },   { Kind::glide, {} },
        { Kind::gain, {} },      { Kind::pan, {} }
    };
    static const juce::Range<double> ranges[] = { { 0.0, 1.0 }, { -1.0, 1.0 }, { 0.1, 10.0 }, { -100.0, 12.0 },
                                                  { 20.0, 300.0 }, { 1.0, 256.0 }, { 0.0, 12.0 } };

    const auto text = fuzzFieldText (reinterpret_cast<const char*> (data), size);
    for (const auto& format : formats)
        for (const auto& range : ranges)
        {
            const auto v = KnobValueTexts::valueFromText (format, text, range);
            if (! std::isfinite (v) || v < range.getStart() || v > range.getEnd())
                std::abort();
            if (KnobValueTexts::textFromValue (format, v).isEmpty())
                std::abort();
        }

    for (const auto target : { AutomationTarget::Cutoff, AutomationTarget::Resonance, AutomationTarget::Volume,
                               AutomationTarget::Pan })
    {
        const auto level = readLaneLevel (target, text);
        if (! std::isfinite (level) || level < 0.0f || level > 1.0f)
            std::abort();
        if (formatLaneLevel (target, level).isEmpty() || formatAutomationValue (target, level).isEmpty())
            std::abort();
    }
    const auto length = readLoopLength (text);
    if (! std::isfinite (length) || length < 0.25f || length > 64.0f)
        std::abort();
    const auto chance = readLoopChance (text);
    if (! std::isfinite (chance) || chance < 0.0f || chance > 1.0f)
        std::abort();
    if (readChangeMeasure (text) < 1)
        std::abort();
    const auto duration = readOuterDuration (text);
    if (! std::isfinite (duration) || duration < 0.0)
        std::abort();
    return 0;
}
