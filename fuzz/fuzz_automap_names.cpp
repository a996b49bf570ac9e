// Feeds arbitrary bytes, as a file name, to every name reader of the Auto-Mapper; each answer must
// stay in its range.
#include "common/OutsideText.h"
#include "library/AutoMapper.h"
#include "library/AutoMapperFolders.h"

#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

namespace
{
void check (bool ok)
{
    if (! ok)
        __builtin_trap();
}

void readAll (const juce::String& name)
{
    const auto note = AutoMapper::noteFromName (name);
    check (note >= -1 && note <= 127);
    check ((note >= 0) <= AutoMapper::containsNotePattern (name));

    const auto number = AutoMapper::numberFromName (name);
    check (number >= -1 && number <= 127);

    const auto key = AutoMapper::drumKeyFromName (name);
    check (key == (note >= 0 ? note : number));

    const auto drum = AutoMapper::drumNoteFromWords (name);
    check (drum == -1 || (drum >= 36 && drum <= 75));

    check (AutoMapper::velocityLayerFromWord (name) >= -1);
    for (const auto& token : AutoMapperFolders::nameTokens (name))
        check (token.isNotEmpty() && AutoMapper::takeFromToken (token) >= -1);
    check (AutoMapper::takeFromToken (name) >= -1);
    check (AutoMapper::noteText (note).isNotEmpty());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // As UTF-8, what file names are on this system; the framework's conversions trust their bytes
    // to be valid, so only valid text is handed on, as the program's own readers do.
    if (const auto name = OutsideText::decode (data, size))
        readAll (*name);
    return 0;
}
