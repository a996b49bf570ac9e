#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <iostream>

namespace ToolOutput
{
// Writes a file through a temporary beside it, renamed into place once the writer succeeded;
// false, with a message on the error stream, otherwise.
inline bool writeAtomically (const juce::File& output, const std::function<bool (juce::OutputStream&)>& write)
{
    output.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary (output);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk() || ! write (stream))
        {
            std::cerr << "could not write " << output.getFullPathName() << "\n";
            return false;
        }
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return false;
    }
    return true;
}
} // namespace ToolOutput
