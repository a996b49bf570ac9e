#pragma once

#include "sampler/Instrument.h"

#include <memory>

/*  Reads the subset of SFZ that maps samples over keys and velocities into an Instrument with one
    zone per region whose sample exists: sections control, global, master, group and region, and
    the opcodes sample, key, lokey, hikey, pitch_keycenter, lovel, hivel, volume, gain, pan,
    loop_mode, loop_start/loopstart, loop_end/loopend and the control section's default_path.
    Every other opcode and header is read and ignored.

    A region takes each opcode from the nearest level that sets it: region, then group, master and
    global. A pure function of the file and the sample files it names; any thread but the audio
    thread. Reading takes time linear in the file's size, however its sections and values are
    shaped.
*/
namespace SfzReader
{
    /** The instrument, or null with one message in error: "SFZ file not found: " and the path,
        "No <region> opcodes found in SFZ file." or "No usable regions found in SFZ file (<n>
        region(s) referenced missing or unreadable sample files)." Error is empty on success, even
        when some regions were skipped.
    */
    std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error);
}
