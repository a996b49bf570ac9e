/*
 * Synthesises four demo instruments in memory and writes each to its own file. Each instrument
 * starts as a draft that pairs playable zones with WAV bytes, joined only by the zone's name. The
 * pitched instruments lay their zones across the keyboard through a shared helper, while the kit
 * places one zone per drum key. Encoding failures are not reported where they happen: they leave
 * empty bytes in the draft, which are caught before the container writer is called.
 */
#include "DemoInstruments.h"

#include "DemoSounds.h"
#include "sampler/InstrumentContainer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <memory>

namespace DemoInstruments
{
namespace
{
    // An instrument being put together: its zones, and the audio file bytes of each by zone name.
    struct Draft
    {
        Instrument instrument;
        // Zone names must be unique within a draft: a repeated name replaces the earlier bytes,
        // and both zones would then play the later sound.
        std::map<juce::String, juce::MemoryBlock> audio;
    };

    // Encodes the frames as a 16-bit mono WAV in memory. An empty block means failure, which
    // write() turns into an error naming the zone.
    juce::MemoryBlock wavFile (const DemoSounds::Sound& sound)
    {
        juce::MemoryBlock bytes;
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        juce::WavAudioFormat wav;
        // The writer takes over the stream only if creation succeeds. Until then the unique_ptr
        // keeps it, so the early return below frees it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), DemoSounds::sampleRate, 1, 16, {}, 0));

        if (writer == nullptr)
            return {};

        stream.release(); // the writer owns it now

        const float* channels[] { sound.frames.data() };

        if (! writer->writeFromFloatArrays (channels, 1, (int) sound.frames.size()))
            return {};

        // This must come before the return: destroying the writer also deletes its stream, and
        // only then does the block hold the complete file at its final size.
        writer.reset(); // finishes the header
        return bytes;
    }

    void addZone (Draft& draft, const juce::String& name, const DemoSounds::Sound& sound, int root, int lo, int hi,
                  int loVelocity = 0, int hiVelocity = 127, double pan = 0.0)
    {
        Zone z;
        z.name = name;
        z.rootNote = root;
        z.loNote = lo;
        z.hiNote = hi;
        z.loVelocity = loVelocity;
        z.hiVelocity = hiVelocity;
        z.pan = pan;
        z.loopEnabled = sound.loops;
        z.loopStart = sound.loopStart;
        z.loopEnd = sound.loopEnd;

        draft.instrument.zones.push_back (z);
        draft.audio[name] = wavFile (sound);
    }

    // Zones with roots every few semitones, each answering the keys nearest its root; the lowest
    // and highest reach to the ends of the keyboard so that no key is silent.
    template <typename Make>
    void addKeyboard (const juce::String& prefix, std::initializer_list<int> roots, int below, Make&& make)
    {
        // Copied because an initializer_list can't be indexed, and each zone needs its neighbour's
        // root. Roots must be in ascending order.
        const std::vector<int> list (roots);

        for (size_t i = 0; i < list.size(); ++i)
        {
            const auto root = list[i];
            const auto lo = i == 0 ? 0 : root - below;
            // Each zone stops one key under the next one's start, so there are no gaps or
            // overlaps. With roots 45, 52, 59 and below = 3, the first covers 0 to 48, the second
            // 49 to 55, and the third starts at 56.
            const auto hi = i + 1 == list.size() ? 127 : list[i + 1] - below - 1;
            make (prefix + " " + juce::MidiMessage::getMidiNoteName (root, true, true, 4), root, lo, hi);
        }
    }

    bool write (const Draft& draft, const juce::File& file, juce::String& error)
    {
        // Checked before the container writer runs, so a failed encoding leaves the target file
        // untouched.
        for (const auto& [name, bytes] : draft.audio)
        {
            if (bytes.isEmpty())
            {
                error = "Couldn't make the audio of zone " + name + " for " + file.getFullPathName();
                return false;
            }
        }

        // Looks up a zone's bytes by name for the container writer, and copies them because the
        // draft is const.
        const auto audioFor = [&draft] (const Zone& zone, juce::MemoryBlock& bytes, double& ratio, juce::String& message)
        {
            const auto found = draft.audio.find (zone.name);

            if (found == draft.audio.end())
            {
                message = "No audio for zone " + zone.name;
                return false;
            }

            bytes = found->second;
            ratio = 1.0;
            return true;
        };

        return InstrumentContainer::write (draft.instrument, file, error, audioFor);
    }

    Draft makeBell()
    {
        Draft d;
        d.instrument.name = "Demo Bell";
        d.instrument.about = "A soft electric-piano bell in two velocity layers, synthesised from sine partials.";
        d.instrument.version = 1;
        d.instrument.rangeLow = 36;
        d.instrument.rangeHigh = 96;

        // Both layers share a key range and split at velocity 95/96. The suffixes keep their
        // names, and so their audio, apart.
        addKeyboard ("Bell", { 48, 54, 60, 66, 72, 78, 84 }, 3, [&d] (const juce::String& name, int root, int lo, int hi)
        {
            addZone (d, name + " soft", DemoSounds::bell (root, false), root, lo, hi, 0, 95);
            addZone (d, name + " bright", DemoSounds::bell (root, true), root, lo, hi, 96, 127);
        });
        return d;
    }

    Draft makePad()
    {
        Draft d;
        d.instrument.name = "Demo Pad";
        d.instrument.about = "A warm pad of three detuned saws with a looped sustain.";
        d.instrument.version = 1;
        d.instrument.rangeLow = 36;
        d.instrument.rangeHigh = 84;

        // The pad is the one looped sound here; addZone carries its loop points into the zone.
        addKeyboard ("Pad", { 45, 52, 59, 66, 73 }, 3, [&d] (const juce::String& name, int root, int lo, int hi)
        {
            addZone (d, name, DemoSounds::pad (root), root, lo, hi);
        });
        return d;
    }

    Draft makeBass()
    {
        Draft d;
        d.instrument.name = "Demo Bass";
        d.instrument.about = "A round synthesised bass.";
        d.instrument.version = 1;
        d.instrument.rangeLow = 24;
        d.instrument.rangeHigh = 60;

        addKeyboard ("Bass", { 31, 38, 45 }, 3, [&d] (const juce::String& name, int root, int lo, int hi)
        {
            addZone (d, name, DemoSounds::bass (root), root, lo, hi);
        });
        return d;
    }

    Draft makeKit()
    {
        Draft d;
        d.instrument.name = "Demo Kit";
        d.instrument.about = "A small synthesised drum kit: kick on 36, snare on 38, closed hi-hat on 42.";
        d.instrument.version = 1;
        // The range spans 36 to 42, but only three of those keys have a zone.
        d.instrument.rangeLow = kickKey;
        d.instrument.rangeHigh = closedHatKey;

        // Each drum sounds at its own pitch on its key only.
        addZone (d, "Kick", DemoSounds::kick(), kickKey, kickKey, kickKey);
        // Pan is the last parameter, so the full velocity range has to be spelled out to reach it.
        addZone (d, "Snare", DemoSounds::snare(), snareKey, snareKey, snareKey, 0, 127, -0.05);
        addZone (d, "Closed Hat", DemoSounds::closedHat(), closedHatKey, closedHatKey, closedHatKey, 0, 127, 0.25);
        return d;
    }
} // namespace

bool writeAll (const juce::File& folder, juce::String& error)
{
    // The && chain stops at the first failure: later instruments are not even synthesised, and
    // files already written stay in the folder.
    return write (makeBell(), folder.getChildFile (bellFile), error)
        && write (makePad(), folder.getChildFile (padFile), error)
        && write (makeKit(), folder.getChildFile (kitFile), error)
        && write (makeBass(), folder.getChildFile (bassFile), error);
}
}
