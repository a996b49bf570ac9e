// Feeds arbitrary bytes, as text, to the instrument about text: the whole input as a signal
// chain, and the input cut at its first four NUL bytes as the five fields of the naming form. The
// signal chain line never holds a line break or an arrow still to be read ("->", "=>"), and a
// second pass over it gives the same line; the about text adds no empty line of its own.
#include "editor/product/InstrumentAboutText.h"

#include "FieldText.h"
#include "FuzzTarget.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto text = fuzzFieldText (bytes, size);

    const auto chain = normaliseSignalChain (text);
    if (chain.containsAnyOf ("\r\n") || chain.contains ("->") || chain.contains ("=>"))
        std::abort();
    if (normaliseSignalChain (chain) != chain)
        std::abort();

    juce::String fields[5];
    std::size_t start = 0;
    for (int field = 0; field < 5 && start <= size; ++field)
    {
        auto end = start;
        while (end < size && (field == 4 || bytes[end] != '\0'))
            ++end;
        fields[field] = fuzzFieldText (bytes + start, end - start);
        start = end + 1;
    }
    const InstrumentAboutFields form { fields[0], fields[1], fields[2], fields[3], fields[4] };
    const auto about = buildInstrumentAboutText (form);

    // Without line breaks typed into the fields, every line of the text has something on it.
    bool typedBreaks = false;
    for (const auto& field : fields)
        typedBreaks = typedBreaks || field.containsAnyOf ("\r\n");
    if (! typedBreaks && (about.startsWith ("\n") || about.endsWith ("\n") || about.contains ("\n\n")))
        std::abort();
    if (chain.isNotEmpty() != buildInstrumentAboutText ({ {}, text, {}, {}, {} }).isNotEmpty())
        std::abort();
    return 0;
}
