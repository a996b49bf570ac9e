#pragma once

#include "AutoMapper.h"

/*  The Auto-Mapper's folder side: which files of a folder it reads, and the drum-kit mapping,
    which reads names only. Only regular files are listed (after following links), so that a FIFO
    or a device named like a sample is never opened.
*/
namespace AutoMapperFolders
{
/** The audio files directly in the folder, not hidden, in natural file-name order. */
juce::Array<juce::File> melodicFiles (const juce::File& folder);

/** The audio files of the folder and all its sub-folders, not hidden, sorted by full path; a
    folder reached again through a link is not read twice, so a cycle of links ends.
*/
juce::Array<juce::File> drumKitFiles (const juce::File& folder);

/** The tokens of a file's base name, split at "_", "-", " " and ".". */
juce::StringArray nameTokens (const juce::String& baseName);

/** The velocity range of layer k (from 0, softest) of a key's `numLayers` layers. */
std::pair<int, int> velocityRange (int k, int numLayers);

/** An instrument of the mapper: named, no about text, version 0, no declared range, no zones. */
std::unique_ptr<Instrument> emptyInstrument (const juce::String& name);

/** The drum-kit mapping of an existing folder. */
std::unique_ptr<Instrument> mapDrumKit (const juce::File& folder, juce::StringArray& skipped, juce::StringArray& notes,
                                        juce::String& error, const AutoMapper::StopCheck& shouldStop);
} // namespace AutoMapperFolders
