// Feeds arbitrary bytes to the MIDI readers as the content of a MIDI file: the part import with
// each option set and the report the import gives about it, the theme reader and the check a
// save makes before it copies a part's MIDI file.
#include "engine/MidiImport.h"
#include "processor/EmptyMeasureReport.h"
#include "processor/MidiPartImporter.h"
#include "processor/TemplateFolderSave.h"

#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("vesk-fuzz-midi")
                                       .getChildFile ("C minor fuzz.mid");
    static const bool folderMade = file.getParentDirectory().createDirectory().wasOk();
    if (! folderMade || ! file.replaceWithData (data, size))
        return 0;

    const auto options = size > 0 ? data[size - 1] : 0;
    const auto sequence = MidiImport::loadPartSequence (file, options % 5, (options & 8) != 0, (options & 16) != 0);
    if (! sequence.failed)
        MidiPartImporter::reportText (sequence, file.getFileNameWithoutExtension(),
                                      measureBeatsOf ((options >> 5) + 1, 1 << (options & 3)));

    juce::String error;
    MidiImport::readThemeMidi (file, error);
    TemplateFolderSave::isCopyableMidiFile (file);
    return 0;
}
