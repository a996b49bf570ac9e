/*
 * Drives a real processor through saving a mapped instrument into the library and inspects the
 * files that result. An instrument is installed on one channel, a save or overwrite is requested,
 * and the answer lands in an optional Outcome. Refusals answer before the request returns;
 * finished saves answer through the message queue, which the tests have to pump themselves. The
 * library folder must be set before a save can succeed. Saved files are read back, unpacked with a
 * separate tool and measured with soxi.
 */
#include "LibraryTestSupport.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "sampler/InstrumentContainer.h"
#include "sampler/SamplerTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

using juce::File;
using juce::String;

namespace
{
constexpr int channel = 3;

// Runs the message queue by hand until the condition holds or time is up, since no message loop is
// running in these tests. The final call to done() decides the result, so an answer arriving with
// the last message still counts.
template <typename Predicate>
bool runUntil (Predicate done, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The sleep is reached only when no message was waiting, so a full queue is worked off without
    // pauses.
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    return done();
}

struct SaveFixture : ::testing::Test
{
    LibraryTest::ScratchSettings settings;
    // Built from settings, so it has to stay declared after it.
    File samples = settings.scratch / "Samples";

    // An optional around this tells "not answered yet" from "answered with a failure".
    struct Outcome
    {
        bool ok = false;
        String message;
    };

    void SetUp() override
    {
        // Each file tests one side of the conversion: the FLAC already has the target format, the
        // second has the right rate but 24 bits, and the third has 16 bits but the wrong rate.
        ASSERT_TRUE (LibraryTest::makeTone (samples.getChildFile ("flac16.flac")));
        ASSERT_TRUE (LibraryTest::makeTone (samples.getChildFile ("wav24.wav"), { "-r", "44100", "-b", "24", "-c", "1" }));
        ASSERT_TRUE (LibraryTest::makeTone (samples.getChildFile ("wav48k.wav"), { "-r", "48000", "-b", "16", "-c", "1" }));
    }

    static void setLibrary (const File& parent)
    {
        String error;
        ASSERT_TRUE (VeskLibrary::setRoot (parent, error)) << error;
        // Starter instruments go into the same folder the tests list, so they have to be in place
        // before a test looks at it.
        VeskLibrary::waitForSeeding (false);
    }

    // An Auto-Map's instrument under review on the channel, over the three samples.
    void mapOnto (VeskSamplerAudioProcessor& p, const String& about = "mapped")
    {
        auto instrument = std::make_unique<Instrument>();
        instrument->name = "Samples";
        instrument->about = about;
        int note = 60;
        for (const auto* name : { "flac16.flac", "wav24.wav", "wav48k.wav" })
        {
            Zone z;
            z.sampleFile = samples.getChildFile (name);
            // Each sample gets a single key of its own: 60, 61 and 62.
            z.rootNote = z.loNote = z.hiNote = note++;
            z.loopEnabled = true;
            // These frames are chosen to convert without rounding: from 48000 to 44100 Hz, 480
            // becomes 441 and 1920 becomes 1764.
            z.loopStart = 480;
            z.loopEnd = 1920;
            instrument->zones.push_back (z);
        }
        ASSERT_TRUE (p.getSampler().installAutoMapped (channel, std::move (instrument), {}));
        // The channel shows the sample folder for now; a successful save is expected to replace
        // this path with the saved file.
        p.getTemplateSession().setChannelInstrumentPath (channel, samples.getFullPathName());
    }

    // The callback keeps a reference, so the caller's optional must live until the answer has come
    // or can no longer come.
    static std::function<void (bool, String)> recordInto (std::optional<Outcome>& outcome)
    {
        return [&outcome] (bool ok, String message) { outcome = Outcome { ok, message }; };
    }

    // Returns a value, so it can't use a fatal assertion. After a timeout the caller gets a failed
    // outcome instead of reading an empty optional.
    static Outcome wait (std::optional<Outcome>& outcome)
    {
        EXPECT_TRUE (runUntil ([&] { return outcome.has_value(); }));
        return outcome.value_or (Outcome { false, "no answer" });
    }

    // Unpacks the zones as "zone-0.bin", "zone-1.bin" and so on, without using
    // InstrumentContainer::read, so the stored bytes are checked independently of the reader.
    static juce::var dump (const File& vin, const File& folder)
    {
        folder.createDirectory();
        const auto result = SamplerTestSupport::containerTool ({ "vin-dump", SamplerTestSupport::keyHex(), vin.getFullPathName(), folder.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return juce::JSON::parse (result.output);
    }

    // The output is trimmed because the tool ends it with a line break, which would spoil
    // comparisons such as with "16".
    static String soxi (const File& file, const char* option)
    {
        return TestSupport::runProcess ({ "soxi", option, file.getFullPathName() }).output.trim();
    }
};
} // namespace

TEST_F (SaveFixture, RefusesWithThePartsMessagesAndKeepsOrClearsTheConversionFlag)
{
    VeskSamplerAudioProcessor p;
    const auto noLibrary = "Set a VESK Library location first (see the VESK menu).";

    // No library yet: both refuse, and the conversion choice waits for the next request.
    std::optional<Outcome> outcome;
    p.setConvertSamplesOnNextSave (true);
    p.saveConfirmedInstrumentToLibrary ("Strings", recordInto (outcome));
    // The queue has not been pumped, so this passes only if the refusal was delivered inside the
    // call.
    ASSERT_TRUE (outcome.has_value());
    EXPECT_FALSE (outcome->ok);
    EXPECT_EQ (outcome->message, noLibrary);
    EXPECT_TRUE (p.getConvertSamplesOnNextSave());
    // Without the reset, the previous answer would pass for the next one.
    outcome.reset();
    // The target doesn't exist either, but the message is about the library, so that check comes
    // first.
    p.overwriteConfirmedInstrumentInLibrary (samples.getChildFile ("x.vin"), "Strings", recordInto (outcome));
    ASSERT_TRUE (outcome.has_value());
    EXPECT_EQ (outcome->message, noLibrary);
    p.saveConfirmedInstrumentToLibrary ("Strings", {}); // an empty callback is simply not called

    setLibrary (settings.scratch / "lib");
    const auto instruments = VeskLibrary::instrumentsFolder();

    // A real instrument file in the wrong places, a tagless ".vin" and one renamed.
    Instrument one;
    // A default zone with just a sample file is enough to write a complete instrument file.
    one.zones.push_back ({});
    one.zones[0].sampleFile = samples.getChildFile ("flac16.flac");
    String error;
    // The files made here each break one condition for an overwrite target: this one has proper
    // content and extension but lies a level too deep. "renamed.bin" has the wrong extension only,
    // and "tagless.vin" the wrong content only.
    const auto sub = instruments.getChildFile ("Sub/real.vin");
    sub.getParentDirectory().createDirectory();
    ASSERT_TRUE (InstrumentContainer::write (one, sub, error)) << error;
    ASSERT_TRUE (InstrumentContainer::write (one, instruments.getChildFile ("real.vin"), error)) << error;
    ASSERT_TRUE (instruments.getChildFile ("real.vin").copyFileTo (instruments.getChildFile ("renamed.bin")));
    ASSERT_TRUE (instruments.getChildFile ("tagless.vin").replaceWithText ("not an instrument file"));

    struct Case
    {
        const char* what;
        bool mapped;
        String name;
        File overwrite; // empty: a new save
        String message;
        bool flagAfter;
    };
    const auto notFound = "That instrument couldn't be found in your VESK Library.";
    // The conversion flag is used up when there is nothing to save or the name is blank, and kept
    // when the chosen target is at fault. The overwrite with nothing mapped names a valid target,
    // so its refusal can only come from the missing instrument.
    const Case cases[] = {
        { "nothing mapped", false, "Strings", {}, "No auto-mapped instrument to save.", false },
        { "a blank name", true, " \t ", {}, "Enter a name for the instrument.", false },
        { "nothing mapped, overwrite", false, "Strings", instruments.getChildFile ("real.vin"), "No auto-mapped instrument to save.", false },
        { "a file in a sub-folder", true, "Strings", sub, notFound, true },
        { "a file without the tag", true, "Strings", instruments.getChildFile ("tagless.vin"), notFound, true },
        { "a renamed instrument file", true, "Strings", instruments.getChildFile ("renamed.bin"), notFound, true },
        { "a file that isn't there", true, "Strings", instruments.getChildFile ("gone.vin"), notFound, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One processor serves all cases, so the instrument left by the previous case has to go
        // first.
        p.getSampler().clearAutoMapped();
        if (c.mapped)
            mapOnto (p);
        // Set again for each case, because some of them clear it.
        p.setConvertSamplesOnNextSave (true);
        outcome.reset();
        if (c.overwrite == File())
            p.saveConfirmedInstrumentToLibrary (c.name, recordInto (outcome));
        else
            p.overwriteConfirmedInstrumentInLibrary (c.overwrite, c.name, recordInto (outcome));
        ASSERT_TRUE (outcome.has_value()) << "a refusal answers at once";
        EXPECT_FALSE (outcome->ok);
        EXPECT_EQ (outcome->message, c.message);
        EXPECT_EQ (p.getConvertSamplesOnNextSave(), c.flagAfter);
        EXPECT_TRUE (p.getTemplateSession().getRecentInstruments().isEmpty());
    }
    // New saves are named with 32 hex digits; the starter files and those made above are not, so
    // they don't disturb the check.
    for (const auto& f : instruments.findChildFiles (File::findFiles, false))
        EXPECT_FALSE (std::regex_match (f.getFileName().toStdString(), std::regex ("[0-9a-f]{32}\\.vin"))) << "nothing was saved";
}

TEST_F (SaveFixture, SavesUnderANewRandomNameAndPointsTheChannelAtIt)
{
    setLibrary (settings.scratch / "lib");
    const auto instruments = VeskLibrary::instrumentsFolder();
    VeskSamplerAudioProcessor p;
    mapOnto (p, "about the samples");

    std::optional<Outcome> first, second;
    p.saveConfirmedInstrumentToLibrary ("  Strings  ", recordInto (first));
    // The trimmed name is on the instrument and the channel as soon as the request returns, before
    // the save has answered.
    EXPECT_EQ (p.getSampler().getAutoMapped()->name, "Strings");
    EXPECT_EQ (p.getSampler().getChannelName (channel), "Strings");
    const auto firstOutcome = wait (first);
    ASSERT_TRUE (firstOutcome.ok) << firstOutcome.message;
    EXPECT_TRUE (firstOutcome.message.isEmpty());

    ASSERT_EQ (p.getTemplateSession().getRecentInstruments().size(), 1);
    const File saved (p.getTemplateSession().getRecentInstruments()[0]);
    EXPECT_EQ (saved.getParentDirectory(), instruments);
    EXPECT_TRUE (std::regex_match (saved.getFileName().toStdString(), std::regex ("[0-9a-f]{32}\\.vin")));
    // Without dashes the first two groups of a UUID take 12 digits, so index 12 holds the version
    // digit.
    EXPECT_EQ ((int) saved.getFileNameWithoutExtension().toStdString()[12], (int) '4') << "a version-4 UUID";
    EXPECT_EQ (p.getTemplateSession().getChannelInstrumentPaths()[(size_t) channel], saved.getFullPathName());

    String error;
    const auto read = InstrumentContainer::read (saved, error);
    ASSERT_NE (read, nullptr) << error;
    EXPECT_EQ (read->name, "Strings");
    EXPECT_EQ (read->about, "about the samples");
    ASSERT_EQ (read->zones.size(), 3u);
    EXPECT_EQ (read->zones[1].loopStart, 480);

    // Unconverted, every zone holds its sample file's own bytes.
    dump (saved, settings.scratch / "dump1");
    for (int i = 0; i < 3; ++i)
    {
        juce::MemoryBlock stored, original;
        (settings.scratch / "dump1").getChildFile ("zone-" + String (i) + ".bin").loadFileAsData (stored);
        // The order must follow mapOnto, since zone numbers are positions in its list.
        samples.getChildFile (i == 0 ? "flac16.flac" : i == 1 ? "wav24.wav" : "wav48k.wav").loadFileAsData (original);
        EXPECT_EQ (stored, original) << "zone " << i;
    }

    // A second save of the same instrument is a second file; the channel moved on meanwhile, so
    // only the recent list learns of it.
    p.saveConfirmedInstrumentToLibrary ("Strings", recordInto (second));
    // The queue has not run since the request, so the completion is sure to find the changed path.
    // It must then leave the channel alone.
    p.getTemplateSession().setChannelInstrumentPath (channel, "/somewhere/else.vin");
    ASSERT_TRUE (wait (second).ok);
    ASSERT_EQ (p.getTemplateSession().getRecentInstruments().size(), 2);
    EXPECT_NE (p.getTemplateSession().getRecentInstruments()[0], saved.getFullPathName());
    EXPECT_EQ (p.getTemplateSession().getRecentInstruments()[1], saved.getFullPathName());
    EXPECT_EQ (p.getTemplateSession().getChannelInstrumentPaths()[(size_t) channel], "/somewhere/else.vin");

    // Converted and written over the first file: the 16-bit 44.1 kHz FLAC keeps its bytes, the
    // 24-bit and the 48 kHz WAVs become 16-bit 44100 Hz, and loops follow the rate.
    std::optional<Outcome> third;
    p.getTemplateSession().setChannelInstrumentPath (channel, saved.getFullPathName());
    p.setConvertSamplesOnNextSave (true);
    p.overwriteConfirmedInstrumentInLibrary (saved, "Converted", recordInto (third));
    // An accepted request takes the flag at once, so a later save doesn't convert by accident.
    EXPECT_FALSE (p.getConvertSamplesOnNextSave());
    ASSERT_TRUE (wait (third).ok) << third->message;
    EXPECT_EQ (p.getTemplateSession().getRecentInstruments()[0], saved.getFullPathName());
    // The overwritten file was second in the list and moves to the front; it is not entered twice.
    EXPECT_EQ (p.getTemplateSession().getRecentInstruments().size(), 2);
    EXPECT_EQ (InstrumentContainer::readName (saved), "Converted");

    const auto folder = settings.scratch / "dump2";
    dump (saved, folder);
    juce::MemoryBlock flacStored, flacOriginal;
    folder.getChildFile ("zone-0.bin").loadFileAsData (flacStored);
    (samples.getChildFile ("flac16.flac")).loadFileAsData (flacOriginal);
    EXPECT_EQ (flacStored, flacOriginal);
    for (const auto* zone : { "zone-1.bin", "zone-2.bin" })
    {
        // The copy gets a .wav name so that soxi can tell the format from the extension.
        const auto wav = folder.getChildFile (String (zone).replace (".bin", ".wav"));
        folder.getChildFile (zone).copyFileTo (wav);
        EXPECT_EQ (soxi (wav, "-b"), "16") << zone;
        EXPECT_EQ (soxi (wav, "-r"), "44100") << zone;
    }
    const auto converted = InstrumentContainer::read (saved, error);
    ASSERT_NE (converted, nullptr) << error;
    // The 24-bit file was already at 44100 Hz, so its loop stays where it was. The other one's
    // points are scaled by 44100/48000.
    EXPECT_EQ (converted->zones[1].loopStart, 480);
    EXPECT_EQ (converted->zones[2].loopStart, 441);
    EXPECT_EQ (converted->zones[2].loopEnd, 1764);
    EXPECT_EQ (instruments.findChildFiles (File::findFiles, false, "*.tmp").size(), 0);
}

// The processor goes while a long save runs: the job stops at its next zone and is waited for,
// its completion never runs, and no temporary file stays behind.
TEST_F (SaveFixture, DestroyingTheProcessorStopsASaveWithoutLeavingATemporaryFile)
{
    setLibrary (settings.scratch / "lib");
    const auto instruments = VeskLibrary::instrumentsFolder();
    // Both rate and bit depth differ from the target, so each of the 200 zones below needs real
    // conversion work and the save should outlast the pause.
    ASSERT_TRUE (LibraryTest::makeTone (samples.getChildFile ("long.wav"), { "-r", "96000", "-b", "24", "-c", "2" }, "2"));

    // Declared outside the processor's scope, so the callback's reference would still be valid if
    // it ran late.
    auto called = false;
    {
        VeskSamplerAudioProcessor p;
        auto instrument = std::make_unique<Instrument>();
        for (int i = 0; i < 200; ++i)
        {
            Zone z;
            z.sampleFile = samples.getChildFile ("long.wav");
            instrument->zones.push_back (z);
        }
        ASSERT_TRUE (p.getSampler().installAutoMapped (channel, std::move (instrument), {}));
        p.setConvertSamplesOnNextSave (true);
        p.saveConfirmedInstrumentToLibrary ("Long", [&called] (bool, String) { called = true; });
        // Gives the job time to start. The queue isn't pumped here, so even a finished save could
        // not have reported yet.
        juce::Thread::sleep (200);
    }

    // The condition never holds, so this pumps for the full 300 ms and gives a left-over
    // completion its chance to run.
    runUntil ([] { return false; }, 300);
    EXPECT_FALSE (called);
    // Only whole instrument files: the starter ones, and the save's if it got to the end.
    for (const auto& f : instruments.findChildFiles (File::findFiles, false))
        EXPECT_TRUE (InstrumentContainer::isInstrumentFile (f)) << f.getFileName();
    EXPECT_EQ (instruments.findChildFiles (File::findFiles, false, "*.tmp").size(), 0);
}
