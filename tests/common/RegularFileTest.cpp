#include "common/RegularFile.h"
#include "common/SaveTemporary.h"
#include "common/ContainerCipher.h"
#include "engine/GenerativeTemplate.h"
#include "engine/MidiImport.h"
#include "processor/SamplePreviewPlayer.h"
#include "sampler/InstrumentContainer.h"
#include "sampler/SampleContainer.h"
#include "sampler/SamplerSound.h"
#include "sampler/SixteenBit44kConverter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using juce::File;
using juce::String;

// A small valid file of each kind, so that a hostile path that still holds one (a link, a file
// past the cap) would read if the reader let it.
File writeWav (const File& file)
{
    juce::AudioBuffer<float> audio (1, 4410);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * std::sin ((float) i * 0.06f));

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

File writeMidi (const File& file)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 96.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

File writeTemplate (const File& file)
{
    juce::String error;
    GenerativeTemplate t;
    t.name = "Hostile paths";
    EXPECT_TRUE (t.saveToFile (file, error)) << error;
    return file;
}

File writeInstrument (const File& file, const File& wav)
{
    Instrument instrument;
    instrument.name = "Hostile paths";
    Zone zone;
    zone.sampleFile = wav;
    instrument.zones.push_back (zone);
    juce::String error;
    EXPECT_TRUE (InstrumentContainer::write (instrument, file, error)) << error;
    return file;
}

// The outcome of one read: whether it worked and the error text it gave.
struct Outcome
{
    bool ok = false;
    String error;
};

struct Reader
{
    const char* name;
    const char* extension;
    juce::int64 cap;
    std::function<File (const File& path, const File& scratch)> makeValid;
    std::function<Outcome (const File&)> read;
    const char* missingMessage;     // what a folder gives (empty: no message)
    const char* unreadableMessage;  // what a FIFO, a device or an oversized file gives
    const char* problemLead = "";   // when set, what the message says before the problem's words
};

Outcome soundFromZone (Zone zone)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    SamplerSound sound (zone, formats, 1, false);
    return { sound.numFrames > 0, {} };
}

std::vector<Reader> readers()
{
    return {
        { "template", ".vtp", RegularFile::textCap,
          [] (const File& f, const File&) { return writeTemplate (f); },
          [] (const File& f) { String e; const auto t = GenerativeTemplate::loadFromFile (f, e); return Outcome { t.has_value(), e }; },
          "Template file not found: ", "This template file ", "This template file " },
        { "instrument", ".vin", RegularFile::mediaCap,
          [] (const File& f, const File& s) { return writeInstrument (f, writeWav (s.getChildFile ("zone.wav"))); },
          [] (const File& f) { String e; const auto i = InstrumentContainer::read (f, e); return Outcome { i != nullptr, e }; },
          "Instrument file not found: ", "Instrument file ", "Instrument file " },
        { "instrument zone audio", ".vin", RegularFile::mediaCap,
          [] (const File& f, const File& s) { return writeInstrument (f, writeWav (s.getChildFile ("zone.wav"))); },
          [] (const File& f)
          {
              // The zone as a valid instrument file places it: its audio block right after the head.
              String e;
              const auto valid = InstrumentContainer::read (f.getSiblingFile ("valid.vin"), e);
              if (valid == nullptr)
                  return Outcome { false, e };
              auto zone = valid->zones.front();
              zone.containerFile = f;
              return soundFromZone (zone);
          },
          "", "" },
        { "sample container", ".vsmp", RegularFile::mediaCap,
          [] (const File& f, const File& s)
          {
              juce::MemoryBlock bytes;
              writeWav (s.getChildFile ("plain.wav")).loadFileAsData (bytes);
              const auto sealed = ContainerCipher::encipherWithPadding (bytes.getData(), bytes.getSize());
              juce::MemoryBlock file (SampleContainer::tag, SampleContainer::tagSize);
              file.append (sealed.getData(), sealed.getSize());
              f.replaceWithData (file.getData(), file.getSize());
              return f;
          },
          [] (const File& f) { return Outcome { SampleContainer::openDeciphered (f) != nullptr, {} }; },
          "", "" },
        { "zone sample", ".wav", RegularFile::mediaCap,
          [] (const File& f, const File&) { return writeWav (f); },
          [] (const File& f) { Zone zone; zone.sampleFile = f; return soundFromZone (zone); },
          "", "" },
        { "16-bit 44.1 kHz conversion", ".wav", RegularFile::mediaCap,
          [] (const File& f, const File&) { return writeWav (f); },
          [] (const File& f)
          {
              juce::AudioFormatManager formats;
              formats.registerBasicFormats();
              ConvertedSample converted;
              String e;
              return Outcome { readSampleAs16Bit44k (f, formats, converted, e), e };
          },
          "Couldn't read sample: ", "Couldn't read sample: " },
        { "MIDI part", ".mid", RegularFile::textCap,
          [] (const File& f, const File&) { return writeMidi (f); },
          [] (const File& f) { const auto s = MidiImport::loadPartSequence (f, 0, false, false); return Outcome { ! s.failed, s.error }; },
          "MIDI file not found: ", "Couldn't open MIDI file: " },
        { "theme MIDI", ".mid", RegularFile::textCap,
          [] (const File& f, const File&) { return writeMidi (f); },
          [] (const File& f) { String e; MidiImport::readThemeMidi (f, e); return Outcome { e.isEmpty(), e }; },
          "MIDI file not found: ", "Couldn't open MIDI file: " },
        { "sample preview", ".wav", RegularFile::mediaCap,
          [] (const File& f, const File&) { return writeWav (f); },
          [] (const File& f) { SamplePreviewPlayer preview; String e; return Outcome { preview.startFile (f, e), e }; },
          "Couldn't read audio file: ", "Couldn't read audio file: " },
    };
}

enum class Hostile { fifo, device, folder, linkToFifo, pastTheCap, linkLoop, noPermission };

const char* nameOf (Hostile h)
{
    switch (h)
    {
        case Hostile::fifo:       return "a FIFO";
        case Hostile::device:     return "/dev/zero";
        case Hostile::folder:     return "a folder";
        case Hostile::linkToFifo: return "a link to a FIFO";
        case Hostile::pastTheCap: return "a file past the cap";
        case Hostile::linkLoop:   return "a loop of links";
        case Hostile::noPermission: return "a file it may not read";
    }
    return "";
}

// The words a reader that names the problem gives for each hostile path.
const char* problemOf (Hostile h)
{
    switch (h)
    {
        case Hostile::fifo:
        case Hostile::device:
        case Hostile::linkToFifo:   return "is not a regular file";
        case Hostile::folder:       return "is a folder";
        case Hostile::pastTheCap:   return "is too large";
        case Hostile::linkLoop:     return "can't be read: too many levels of symbolic links";
        case Hostile::noPermission: return "can't be read: permission denied";
    }
    return "";
}

// Makes the hostile path; a file past the cap is a valid file of the kind, grown (sparsely) to
// one byte beyond the reader's cap.
File makeHostile (Hostile h, const Reader& reader, const File& scratch)
{
    const auto path = scratch.getChildFile (String ("hostile") + reader.extension);

    switch (h)
    {
        case Hostile::fifo:
            EXPECT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0);
            return path;
        case Hostile::device:
            return File ("/dev/zero");
        case Hostile::folder:
            path.createDirectory();
            return path;
        case Hostile::linkToFifo:
        {
            const auto fifo = scratch.getChildFile ("target.fifo");
            EXPECT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
            EXPECT_EQ (::symlink (fifo.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);
            return path;
        }
        case Hostile::pastTheCap:
        {
            EXPECT_TRUE (reader.makeValid (scratch.getChildFile ("valid.vin"), scratch).copyFileTo (path));
            EXPECT_EQ (::truncate (path.getFullPathName().toRawUTF8(), (off_t) (reader.cap + 1)), 0);
            return path;
        }
        case Hostile::linkLoop:
            EXPECT_EQ (::symlink (path.getFullPathName().toRawUTF8(), path.getFullPathName().toRawUTF8()), 0);
            return path;
        case Hostile::noPermission:
            EXPECT_TRUE (reader.makeValid (path, scratch).existsAsFile());
            EXPECT_EQ (::chmod (path.getFullPathName().toRawUTF8(), 0), 0);
            return path;
    }
    return {};
}

// Runs the read on a thread of its own, so that a reader that blocks in a FIFO's open fails the
// test instead of hanging it: after the time-out the FIFO is opened for writing, which releases it.
Outcome readWithin (const Reader& reader, const File& path, const File& scratch, bool& timedOut)
{
    auto result = std::async (std::launch::async, [&] { return reader.read (path); });
    timedOut = result.wait_for (std::chrono::seconds (10)) != std::future_status::ready;

    if (timedOut)
        for (const auto& fifo : { path, scratch.getChildFile ("target.fifo") })
            if (const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK); fd >= 0)
                ::close (fd);

    return result.get();
}
} // namespace

TEST (RegularFile, ClassifiesWhatAPathNames)
{
    TestSupport::TempFolder scratch;
    const auto file = scratch / "small.bin";
    file.replaceWithText ("12345");
    const auto fifo = scratch / "pipe";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToFile = scratch / "link";
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), linkToFile.getFullPathName().toRawUTF8()), 0);
    const auto dangling = scratch / "dangling";
    ASSERT_EQ (::symlink ((scratch / "gone").getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8()), 0);

    struct Case { File path; juce::int64 cap; RegularFile::Kind kind; };
    for (const auto& c : { Case { file, 5, RegularFile::Kind::regular },
                           Case { file, 4, RegularFile::Kind::tooLarge },
                           Case { linkToFile, 100, RegularFile::Kind::regular },
                           Case { fifo, 100, RegularFile::Kind::special },
                           Case { File ("/dev/null"), 100, RegularFile::Kind::special },
                           Case { scratch.dir, 100, RegularFile::Kind::folder },
                           Case { scratch / "gone", 100, RegularFile::Kind::missing },
                           Case { dangling, 100, RegularFile::Kind::missing },
                           Case { File(), 100, RegularFile::Kind::missing } })
        EXPECT_EQ (RegularFile::classify (c.path, c.cap), c.kind) << c.path.getFullPathName() << " cap " << c.cap;

    // A loop of links and a file the process may not read are there, but can't be read; each
    // says why in words that follow its name.
    const auto loop = scratch / "loop";
    ASSERT_EQ (::symlink (loop.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);
    const auto locked = scratch / "locked.bin";
    locked.replaceWithText ("12345");
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    struct Words { File path; juce::int64 cap; const char* problem; };
    for (const auto& c : { Words { file, 5, "" },
                           Words { file, 4, "is too large" },
                           Words { fifo, 100, "is not a regular file" },
                           Words { File ("/dev/zero"), 100, "is not a regular file" },
                           Words { scratch.dir, 100, "is a folder" },
                           Words { scratch / "gone", 100, "doesn't exist" },
                           Words { loop, 100, "can't be read: too many levels of symbolic links" } })
        EXPECT_EQ (RegularFile::problem (c.path, c.cap), c.problem) << c.path.getFullPathName();
    EXPECT_EQ (RegularFile::classify (loop, 100), RegularFile::Kind::unreadable);

    {
        const TestSupport::AsUnprivilegedUser nobody;
        ASSERT_TRUE (nobody.refusesUnreadableFiles());
        EXPECT_EQ (RegularFile::classify (locked, 100), RegularFile::Kind::unreadable);
        EXPECT_EQ (RegularFile::problem (locked, 100), "can't be read: permission denied");
        EXPECT_FALSE (RegularFile::isReadable (locked, 100));
    }

    juce::MemoryBlock bytes;
    EXPECT_TRUE (RegularFile::readAll (linkToFile, 5, bytes));
    EXPECT_EQ (bytes.toString(), "12345");
    EXPECT_FALSE (RegularFile::readAll (file, 4, bytes));
    EXPECT_EQ (RegularFile::open (fifo, 100), nullptr);
}

// Every reader of a path that comes from outside refuses what isn't a regular file within its cap,
// promptly and with its own message, and reads a valid file of its kind.
TEST (RegularFile, EveryReaderRefusesFifosDevicesFoldersAndOversizedFiles)
{
    for (const auto& reader : readers())
    {
        {
            TestSupport::TempFolder scratch;
            const auto valid = reader.makeValid (scratch / (String ("valid") + reader.extension), scratch.dir);
            const auto outcome = reader.read (valid);
            EXPECT_TRUE (outcome.ok) << reader.name << " doesn't read a valid file: " << outcome.error;
        }

        for (const auto hostile : { Hostile::fifo, Hostile::device, Hostile::folder, Hostile::linkToFifo, Hostile::pastTheCap,
                                    Hostile::linkLoop, Hostile::noPermission })
        {
            TestSupport::TempFolder scratch;
            // The zone-in-an-instrument reader finds its zone's place through a valid instrument.
            if (String (reader.name) == "instrument zone audio")
                reader.makeValid (scratch / "valid.vin", scratch.dir);

            const auto path = makeHostile (hostile, reader, scratch.dir);
            bool timedOut = false;
            const auto outcome = [&]
            {
                // Root may read a file of mode 000; a person may not.
                std::optional<TestSupport::AsUnprivilegedUser> nobody;
                if (hostile == Hostile::noPermission)
                    nobody.emplace();
                return readWithin (reader, path, scratch.dir, timedOut);
            }();
            const auto where = String (reader.name) + " given " + nameOf (hostile);

            EXPECT_FALSE (timedOut) << where << " blocked";
            EXPECT_FALSE (outcome.ok) << where << " read it";

            const String expected = hostile == Hostile::folder ? reader.missingMessage
                                  : *reader.problemLead != 0   ? String (reader.problemLead) + problemOf (hostile) + ": "
                                                               : String (reader.unreadableMessage);
            if (expected.isNotEmpty())
                EXPECT_TRUE (outcome.error.startsWith (expected)) << where << " said: " << outcome.error;
        }
    }
}

// A save that dies between writing its temporary file and renaming it leaves the temporary file
// behind; the next save to the same target removes such leftovers once they are old enough to
// belong to no running save, and leaves everything else in the folder alone.
TEST (SaveTemporary, ALaterSaveRemovesTheTargetsOwnLeftovers)
{
    TestSupport::TempFolder scratch;
    const auto target = scratch / "Song.vtp";
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5);

    struct Leftover { const char* name; bool old; bool removed; };
    const Leftover leftovers[] {
        { ".Song_writing.tmp", true, true },
        { ".Song_writing7.tmp", true, true },
        { ".Song_writing3.tmp", false, false },    // a save still running elsewhere
        { ".Song2_writing.tmp", true, false },     // another target's
        { ".Song_writing_x.tmp", true, false },    // not a name a save gives
        { "Song_writing.tmp", true, false },
    };

    for (const auto& l : leftovers)
    {
        const auto f = scratch / l.name;
        f.replaceWithText ("partial");
        if (l.old)
            f.setLastModificationTime (old);
    }

    String error;
    GenerativeTemplate t;
    t.name = "Song";
    ASSERT_TRUE (t.saveToFile (target, error)) << error;

    for (const auto& l : leftovers)
        EXPECT_EQ ((scratch / l.name).exists(), ! l.removed) << l.name;

    // The template save's own temporary file is gone too once it was renamed into place.
    EXPECT_EQ (scratch.dir.getNumberOfChildFiles (juce::File::findFiles), 5);

    // The instrument writer follows the same rule.
    const auto wav = writeWav (scratch / "zone.wav");
    const auto instrument = scratch / "Bell.vin";
    (scratch / ".Bell_writing.tmp").replaceWithText ("partial");
    (scratch / ".Bell_writing.tmp").setLastModificationTime (old);
    writeInstrument (instrument, wav);
    EXPECT_FALSE ((scratch / ".Bell_writing.tmp").exists());
    EXPECT_TRUE (instrument.existsAsFile());
}
