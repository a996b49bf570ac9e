#pragma once

#include <juce_core/juce_core.h>

/*  The starter content that ships beside the program and is copied into a user's library: the
    demo instruments as starter instruments, one extra instrument, and a starter template whose
    parts name those instruments relative to where the library keeps templates and instruments
    (root/Templates/<template folder> and root/VESK Sample Libraries/Instruments).
*/
namespace StarterContent
{
    constexpr const char templateFolder[] = "VESK Starter";
    constexpr const char templateFile[] = "VESK Starter.vtp";
    constexpr const char extraInstrumentFile[] = "Extra Bell.vin";

    /** Writes "Instruments", "Extra Instruments" and "Templates" into the folder, which must
        exist; false with `error` set at the first failure.
    */
    bool write (const juce::File& folder, juce::String& error);
}
