#pragma once

#include <juce_core/juce_core.h>

/*  Moves a finished file (a recording, say) to the place a user chose without ever losing it.

    Deleting the chosen place first and then moving goes wrong in two ways: when the chosen place
    is the file itself (picked in its own folder, or reached through a linked folder) the delete
    removes the only copy; and across file systems a move is a copy whose failed writes (a full
    disk) leave a short file at the target while the source is deleted anyway.

    So: a target that is the source itself (same device and inode) is already saved. Otherwise the
    file is renamed onto the target; when that cannot be done because the target lies on another
    file system, it is copied to a temporary file beside the target, flushed to disk and checked
    for its full size, and only that complete copy is renamed over the target. The source is
    deleted only after the target holds the whole file, and an old file at the target stays until
    then. A target that is a folder, a FIFO, a device or anything else but a regular file is never
    touched.
*/
namespace SafeFileMove
{
    /** True when `target` holds the whole of `source` afterwards (and `source` is gone, unless
        both are the same file). False, with source and target as they were, when the source is
        not a regular file, the target is anything but a regular file or nothing, or the move or
        copy failed.
    */
    bool moveOnto (const juce::File& source, const juce::File& target);
}
