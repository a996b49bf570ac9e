// Feeds arbitrary bytes, as text, to the number readers of the editor's text fields: the result
// is always finite, spaces before the text change nothing, and neither do characters after it
// that cannot continue a number.
#include "editor/tools/LenientNumbers.h"

#include "FuzzTarget.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    const auto decimal = readLenientDecimal (text);
    if (! std::isfinite (decimal))
        std::abort();
    if (readLenientDecimal (" \t" + text) != decimal || readLenientDecimal (text + "x") != decimal)
        std::abort();

    const auto whole = readLenientWholeNumber (text);
    if (readLenientWholeNumber (" \t" + text) != whole || readLenientWholeNumber (text + "x") != whole)
        std::abort();
    return 0;
}
