#pragma once

#include "engine/GenerativeTemplate.h"

/*  The demo template: a bell melody, pad chords, a drum groove and a bass line in D minor at
    96 BPM, every part playing from the first measure on the demo instruments.
*/
namespace DemoTemplate
{
    constexpr const char fileName[] = "VESK Demo.vtp";

    /** The template with each part's instrument in the given folder. */
    GenerativeTemplate build (const juce::File& folder);

    /** Writes the template, locked, into the folder with its instruments named by file name
        alone, so that the reader finds them beside the template wherever the folder is put.
        Returns false with `error` set on failure; an existing file is then left as it was.
    */
    bool write (const juce::File& folder, juce::String& error);

    /** Reads the written template back and each part's instrument with the program's readers;
        false with `error` set when any of them fails.
    */
    bool verify (const juce::File& folder, juce::String& error);
}
