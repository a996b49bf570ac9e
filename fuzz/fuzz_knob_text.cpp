// Feeds arbitrary bytes, as the UTF-8 text a field could hold, to every knob's reading of typed text: whatever is typed,
// the value is finite and within the knob's range, and the knob can show it.
#include "editor/KnobValueTexts.h"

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
    return 0;
}
