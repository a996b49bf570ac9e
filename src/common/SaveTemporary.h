#pragma once

#include <juce_core/juce_core.h>

/*  User files are written whole to a temporary file beside their target and renamed over it only
    once every byte is on disk, so a crash or a full disk never leaves a half-written file. A crash
    in between leaves the temporary file instead. The rule for those leftovers: the next save to the
    same target removes the ones it finds of that target, once they are older than a minute; a
    younger one may belong to a save that is still running in another instance, and is left.
*/
namespace SaveTemporary
{
    /** How old a leftover must be before a save removes it. */
    constexpr int leftoverAgeSeconds = 60;

    /** A fresh temporary file for a save to `target`: hidden, beside it, named after it and without
        its extension (".Name_writing.tmp", or with a number when that is taken), so that folder
        listings of that kind of file never show it. Removes the target's old leftovers first.
    */
    juce::File besideTarget (const juce::File& target);

    /** Why a save of `bytes` bytes to `target` that failed didn't arrive, in words to follow its
        message: "the disk is full" when the target's volume has less room left than the file
        needs (the temporary file already removed), empty when that is not the reason.
    */
    juce::String whyNotSaved (const juce::File& target, juce::int64 bytes);

    /** Writes `text` as UTF-8 without a byte-order mark to a temporary file beside `target` and
        renames it over `target`; false, with `target` as it was, when any byte could not be written.
    */
    bool writeText (const juce::File& target, const juce::String& text);
}
