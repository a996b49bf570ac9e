/*
 * Saves and restores the processor's state as a host would, through getStateInformation and
 * setStateInformation. Some tests save one processor and restore into another; others write a
 * PARAMETERS element by hand, wrap it with chunkOf and restore that, which allows contents a save
 * would not produce. The results are read from the engine's template and part flags, the options,
 * the parameters and the instrument paths kept per channel. Each test makes its own processors,
 * but the sound load counters are static and are therefore reset before they are compared.
 */
#include "ProcessorTestSupport.h"
#include "common/ContainerCipher.h"
#include "library/LibraryTestSupport.h"
#include "processor/HostTransport.h"
#include "processor/TemplateSession.h"
#include "sampler/SamplerSound.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ProcessorTest;

namespace
{
// Gives hand-written XML the framework's binary wrapper: four magic bytes, a four-byte
// little-endian text length, the text and a closing zero byte. The tests that alter bytes or
// lengths rely on this layout.
juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}
} // namespace

TEST (HostState, ARestoredChunkGivesTheSameWorkingState)
{
    auto saved = withParts (3);
    part (*saved, 2).name = "Lead";
    part (*saved, 2).pitchRangeLow = 33;
    saved->getEngine().setTemplateName ("Night Drive");
    // Mute and solo go on different parts because a restore applies the solos after the mutes, and
    // soloing a part unmutes it. With both on one part the mute would not come back.
    saved->getEngine().partMuted[0] = true;
    saved->getEngine().partSoloed[2] = true;
    saved->selectPart (1);
    setPlain (*saved, ParamIds::masterGain, -9.0f);
    saved->setTemplateFadeSeconds (2.5f);
    saved->setTempoBlink (false);

    juce::MemoryBlock chunk;
    saved->getStateInformation (chunk);
    // Nine bytes is the wrapper around an empty text: 4 for the magic, 4 for the length and 1 for
    // the closing zero.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String ((const char*) chunk.getData(), 4), "VC2!");

    VeskSamplerAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto& t = *restored.getEngine().tmpl;
    // Fatal, since parts[2] is read below.
    ASSERT_EQ (t.parts.size(), 3u);
    EXPECT_EQ (t.name, "Night Drive");
    EXPECT_EQ (t.parts[2].name, "Lead");
    EXPECT_EQ (t.parts[2].pitchRangeLow, 33);
    EXPECT_TRUE (restored.getEngine().partMuted[0]);
    EXPECT_TRUE (restored.getEngine().partSoloed[2]);
    EXPECT_EQ (restored.getSelectedPartIndex(), 1);
    EXPECT_EQ (plain (restored, ParamIds::masterGain), -9.0f);
    EXPECT_EQ (restored.getTemplateFadeSeconds(), 2.5f);
    EXPECT_FALSE (restored.isTempoBlinkOn());
    EXPECT_FALSE (restored.isTemplateModified()); // the restored template is the saved baseline
}

// Each chunk goes into a fresh target whose single part and gain of -20 differ from the two parts
// in the good chunk, so a partial restore would show.
TEST (HostState, ChunksItCannotReadChangeNothing)
{
    auto p = withParts (2);
    juce::MemoryBlock good;
    p->getStateInformation (good);

    // Eight bytes hold the magic and the length but no text.
    juce::MemoryBlock shortChunk (good.getData(), 8);
    auto otherMagic = good;
    // Everything behind the first byte stays valid, so the magic alone must cause the refusal.
    static_cast<char*> (otherMagic.getData())[0] = 'X';
    // The wrapper and the XML are well formed here; the root's name is what does not match.
    const juce::MemoryBlock otherRoot = chunkOf (juce::XmlElement ("SOMETHING"));

    // Six bytes behind a correct header, ending in a cut-off character inside the element's text:
    // a project file anyone can send. The framework's reader took them to its parser unchecked,
    // which stepped over the end of the text and read past the buffer.
    juce::MemoryBlock notUtf8;
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, so the block has its final size after the closing brace.
        juce::MemoryOutputStream out (notUtf8, false);
        out.write ("VC2!", 4);
        // Six is the true text length: four bytes for "<P>x" and two for the start of a character.
        // The byte e2 announces three bytes, so the last one is absent and the length check alone
        // cannot catch it.
        out.writeInt (6);
        out.write ("<P>x\xe2\x82", 6);
    }

    for (const auto* chunk : std::initializer_list<const juce::MemoryBlock*> { &shortChunk, &otherMagic, &otherRoot, &notUtf8 })
    {
        auto target = withParts (1);
        setPlain (*target, ParamIds::masterGain, -20.0f);
        target->setStateInformation (chunk->getData(), (int) chunk->getSize());
        EXPECT_EQ (target->getEngine().tmpl->parts.size(), 1u);
        EXPECT_FLOAT_EQ (plain (*target, ParamIds::masterGain), -20.0f); // through the normalised value
    }
}

TEST (HostState, OptionsAndPartListsReadWithTheirDefaultsAndLimits)
{
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("templateFade", 25.0);
    xml.setAttribute ("mutedParts", "1,,3");
    xml.setAttribute ("soloedParts", "3");
    // The template is given here as plain JSON. Its four empty parts take their defaults and make
    // index 3, named in both lists, a real part.
    xml.setAttribute ("generativeTemplateJson", R"({ "name": "Plain", "tempoBpm": 100, "parts": [ {}, {}, {}, {} ] })");
    const auto chunk = chunkOf (xml);

    VeskSamplerAudioProcessor p;
    // Set against the default first. The chunk has no attribute for it, so finding it on
    // afterwards shows that a restore writes the default instead of leaving the old value.
    p.setTempoBlink (false);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // 25 seconds is cut to the upper limit of 10.
    EXPECT_EQ (p.getTemplateFadeSeconds(), 10.0f);
    EXPECT_TRUE (p.isTempoBlinkOn());
    EXPECT_EQ (p.getTemplateName(), "Plain");
    ASSERT_EQ (p.getEngine().tmpl->parts.size(), 4u);
    EXPECT_TRUE (p.getEngine().partMuted[1]);
    EXPECT_FALSE (p.getEngine().partMuted[3]); // soloed afterwards, which unmutes it
    EXPECT_TRUE (p.getEngine().partSoloed[3]);
}

// The options' numbers in a chunk: one that is not finite takes the default, one out of range is
// clamped.
TEST (HostState, OptionNumbersReadFiniteFromAnyChunk)
{
    // One text feeds three readers: the fade, the tempo at the choice and a parameter value. The
    // fade is kept between 0 and 10 with a default of 1; the tempo has no range and falls back to
    // 0.
    struct Case
    {
        const char* text;
        float fade;
        double tempoAtChoice;
    };
    // 1e308 is finite as a double but not as a float. It must be judged and clamped before
    // narrowing to give a fade of 10; narrowed first, it would count as infinite and give the
    // default 1.
    const Case cases[] = {
        { "nan", 1.0f, 0.0 }, { "inf", 1.0f, 0.0 }, { "-inf", 1.0f, 0.0 },
        { "1e308", 10.0f, 1.0e308 }, { "-1e308", 0.0f, -1.0e308 }, { "2.5", 2.5f, 2.5 },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement xml ("PARAMETERS");
        xml.setAttribute ("templateFade", c.text);
        xml.setAttribute ("tempoAtChoice", c.text);
        // A PARAM child with an id and a value is how the framework's parameter tree stores one
        // parameter.
        auto* gain = xml.createNewChildElement ("PARAM");
        gain->setAttribute ("id", ParamIds::masterGain);
        gain->setAttribute ("value", c.text);
        const auto chunk = chunkOf (xml);

        VeskSamplerAudioProcessor p;
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (p.getTemplateFadeSeconds(), c.fade) << c.text;
        EXPECT_EQ (p.getHostTransport().getTempoAtChoice(), c.tempoAtChoice) << c.text;
        const auto* parameter = p.parameters.getParameter (ParamIds::masterGain);
        const auto shown = plain (p, ParamIds::masterGain);
        EXPECT_TRUE (std::isfinite (shown)) << c.text;
        // The default is required just for the three texts that are not finite. For 1e308, -1e308
        // and 2.5 this test asks no more of the gain than a finite value.
        if (! std::isfinite (juce::String (c.text).getDoubleValue()))
            EXPECT_EQ (shown, parameter->convertFrom0to1 (parameter->getDefaultValue())) << c.text;
    }
}

// A host that holds processing off, or a standalone without a device, runs no block: what the
// parameters took since the last one is in the saved state all the same, and the next block still
// copies it into the playing template.
TEST (HostState, ParameterValuesNoBlockHasCopiedYetAreSaved)
{
    // Pairs a parameter with the template field it ends up in. The id is held by reference, so the
    // string it names must outlive the list; stored is a plain function pointer, so its lambdas
    // cannot capture.
    struct Case
    {
        const juce::String& id;
        float value;
        double (*stored) (const GenerativeTemplate&);
    };
    // The meter parameter is a list index while the template keeps the numerator: index 1 is 3/4,
    // and 3 - 2 gives 1 again for the comparison. The part rows read parts[1], the part selected
    // below.
    const std::vector<Case> cases {
        { ParamIds::tempo, 97.5f, [] (const GenerativeTemplate& t) { return (double) t.tempoBpm; } },
        { ParamIds::meter, 1.0f, [] (const GenerativeTemplate& t) { return (double) t.meterNumerator - 2.0; } }, // 3/4
        { ParamIds::keyRoot, 4.0f, [] (const GenerativeTemplate& t) { return (double) t.key; } },
        { ParamIds::partPan, 0.25f, [] (const GenerativeTemplate& t) { return (double) t.parts[1].pan; } },
        { ParamIds::velocityMin, 20.0f, [] (const GenerativeTemplate& t) { return (double) t.parts[1].velocityMin; } },
        { ParamIds::velocityMax, 110.0f, [] (const GenerativeTemplate& t) { return (double) t.parts[1].velocityMax; } },
        { ParamIds::microDelay, 12.0f, [] (const GenerativeTemplate& t) { return (double) t.parts[1].microDelayMs; } },
        { ParamIds::delayFeedback, 0.75f, [] (const GenerativeTemplate& t) { return (double) t.parts[1].delayFeedback; } },
        { ParamIds::lookAheadProbability, 0.5f, [] (const GenerativeTemplate& t) { return (double) t.parts[1].lookAheadProbability; } },
    };

    auto saved = withParts (3);
    // Selected before the values are set, so that the part parameters are meant for parts[1],
    // where the cases look for them.
    saved->selectPart (1);
    for (const auto& c : cases)
        setPlain (*saved, c.id, c.value);

    juce::MemoryBlock chunk;
    // Saved before prepareToPlay runs. That call copies the parameters into the template, so with
    // the order reversed a save that overlooked waiting values would still pass.
    saved->getStateInformation (chunk);
    VeskSamplerAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    saved->prepareToPlay (44100.0, 512); // copies the parameters into the parts, as a block does
    for (const auto& c : cases)
    {
        EXPECT_NEAR (c.stored (*restored.getEngine().tmpl), c.value, 1.0e-4) << c.id;
        EXPECT_NEAR (plain (restored, c.id), c.value, 1.0e-4) << c.id;
        // Saving must not use up the waiting values: the playing template still receives them from
        // the copy made by prepareToPlay.
        EXPECT_NEAR (c.stored (*saved->getEngine().tmpl), c.value, 1.0e-4) << c.id;
    }
    // Values that came in through the parameters belong to the restored baseline and do not count
    // as an edit.
    EXPECT_FALSE (restored.isTemplateModified());
}

#if defined (VESK_DEMO_DIR)
// A chunk whose template does not load falls back to its instrument paths; a second restore of
// the same chunk finds the same instruments on their channels and decodes none of them again.
TEST (HostState, ARestoreFallingBackToInstrumentPathsKeepsTheInstrumentsAlreadyLoaded)
{
    const juce::File demo (VESK_DEMO_DIR);
    // Builds a chunk that still names an instrument on channel 3 but whose template is unusable.
    // The instrument is loaded into the sampler and its path is recorded in the session by a
    // separate call, because the path is what the fallback reads.
    const auto chunkWith = [] (const juce::File& instrument)
    {
        VeskSamplerAudioProcessor saving;
        juce::String error;
        EXPECT_TRUE (saving.getSampler().loadInstrumentForChannel (3, instrument, error)) << error;
        saving.getTemplateSession().setChannelInstrumentPath (3, instrument.getFullPathName());
        juce::MemoryBlock saved;
        saving.getStateInformation (saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        EXPECT_NE (xml, nullptr);
        // Replaces the locked template with eleven bytes of plain text. They are valid Base64 but
        // no template, so the restore gets as far as unlocking and then has to fall back.
        xml->setAttribute ("generativeTemplateLocked", juce::MemoryBlock ("no template", 11).toBase64Encoding());
        return chunkOf (*xml);
    };
    const auto bell = demo.getChildFile ("Demo Bell.vin");
    const auto pad = demo.getChildFile ("Demo Pad.vin");
    const auto withBell = chunkWith (bell);
    const auto withPad = chunkWith (pad);

    // Decoded, or taken from sounds still alive: either way sounds were built.
    const auto soundsBuilt = [] { const auto s = SamplerSound::getLoadStats(); return s.zonesDecoded + s.cacheHits; };

    VeskSamplerAudioProcessor restored;
    // Building the two chunks has already loaded both instruments, so the counters start again
    // from zero here.
    SamplerSound::resetLoadStats();
    restored.setStateInformation (withBell.getData(), (int) withBell.getSize());
    ASSERT_TRUE (restored.getSampler().isSameInstrumentLoaded (3, bell));
    const auto afterFirst = soundsBuilt();
    // Without this the equality after the second restore would also hold if nothing had been
    // loaded either time.
    EXPECT_GT (afterFirst, 0);

    restored.setStateInformation (withBell.getData(), (int) withBell.getSize());
    // An unchanged count means no zone was decoded and none was fetched from the cache, so the
    // instrument was left in place.
    EXPECT_EQ (soundsBuilt(), afterFirst);
    EXPECT_TRUE (restored.getSampler().isSameInstrumentLoaded (3, bell));
    EXPECT_EQ (restored.getTemplateSession().getChannelInstrumentPaths()[3], bell.getFullPathName());

    // Another instrument on the channel is loaded as before.
    restored.setStateInformation (withPad.getData(), (int) withPad.getSize());
    EXPECT_GT (soundsBuilt(), afterFirst);
    EXPECT_TRUE (restored.getSampler().isSameInstrumentLoaded (3, pad));
    EXPECT_EQ (restored.getTemplateSession().getChannelInstrumentPaths()[3], pad.getFullPathName());
}
#endif

// The framework's wrapper and what the restore makes of the text inside it.
TEST (HostState, TheWrapperLengthAndTheRootDecideWhatIsRead)
{
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("generativeTemplateJson", R"({ "name": "Wrapped", "tempoBpm": 100, "parts": [ {}, {} ] })");
    const auto good = chunkOf (xml);
    // Overwrites bytes 4 to 7, where the wrapper keeps its length, and leaves the text alone. The
    // value is stored little-endian whatever the machine's byte order.
    const auto withLength = [&good] (juce::uint32 length)
    {
        auto chunk = good;
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        chunk.copyFrom (&le, 4, 4);
        return chunk;
    };
    // The size without the 9 wrapper bytes: magic, length and closing zero.
    const auto textLength = (juce::uint32) good.getSize() - 9;

    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
        bool restores;
    };
    // A length with the top bit set is negative as a signed number and is refused. One that is
    // 1000 too large is cut to the bytes present, so the whole text is read. One that is 5 too
    // small takes the end off the root element, and what remains does not parse.
    const std::vector<Case> cases {
        { "as written", good, true },
        { "length 0", withLength (0), false },
        { "top bit set", withLength (textLength | 0x80000000u), false },
        { "past the end: cut to the size", withLength (textLength + 1000), true },
        { "cut inside the text", withLength (textLength - 5), false },
    };

    for (const auto& c : cases)
    {
        auto p = withParts (1);
        p->setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        // The name and the part count must agree: either the chunk's template with two parts came
        // in, or the target's single part stayed.
        EXPECT_EQ (p->getTemplateName() == "Wrapped", c.restores) << c.what;
        EXPECT_EQ (p->getEngine().tmpl->parts.size(), c.restores ? 2u : 1u) << c.what;
    }
}

TEST (HostState, PartListsKeepToTheSixteenFlags)
{
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("generativeTemplateJson", R"({ "name": "Flags", "tempoBpm": 100, "parts": [ {}, {} ] })");
    // -1 and 16 lie just outside the valid indexes 0 to 15. Clamped instead of skipped, they would
    // set flag 0 or 15; the solo list has no "x", so a clamped -1 would show there on part 0.
    xml.setAttribute ("mutedParts", "-1,16,x");
    xml.setAttribute ("soloedParts", "16,-1");
    const auto chunk = chunkOf (xml);

    VeskSamplerAudioProcessor p;
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (p.getTemplateName(), "Flags");
    // Runs over all the flags and not just the template's two parts, since a stray index could set
    // one beyond them.
    for (int i = 0; i < GenerativeEngine::flagCount; ++i)
    {
        EXPECT_EQ (p.getEngine().partMuted[(size_t) i], i == 0) << i; // "x" reads as 0
        EXPECT_FALSE (p.getEngine().partSoloed[(size_t) i]) << i;
    }
}

// A stored template file that has gone is looked for in the library under the template's name.
TEST (HostState, AMissingTemplateFileFallsBackToTheLibrarysCopy)
{
    // Comes first because the library root written below and the files made for this test lie in
    // its scratch folder.
    const LibraryTest::ScratchSettings settings;
    const auto root = settings.scratch / "VESK";
    ASSERT_TRUE (root.getChildFile ("Templates").createDirectory());
    {
        auto file = VeskLibrary::openSettings();
        file->setValue ("veskLibraryRoot", root.getFullPathName());
        // Written to disk before the first restore, so that the processors created later find this
        // library root.
        ASSERT_TRUE (file->saveIfNeeded());
    }
    // The library keeps a template in a folder of its own name, so the fallback can build this
    // path from the name alone.
    const auto inLibrary = root.getChildFile ("Templates/Night Drive/Night Drive.vtp");
    const auto elsewhere = settings.scratch / "elsewhere.vtp";
    ASSERT_TRUE (inLibrary.getParentDirectory().createDirectory());
    // An empty object is enough: the template itself comes from the chunk's JSON, and these files
    // serve as candidates for the current file.
    ASSERT_TRUE (inLibrary.replaceWithText ("{}"));
    ASSERT_TRUE (elsewhere.replaceWithText ("{}"));

    // Restores a chunk with the given template name and stored file, and returns the file the
    // processor settles on. The separate name attribute must win over the name inside the JSON.
    const auto restoreWith = [] (const juce::String& name, const juce::String& current)
    {
        juce::XmlElement xml ("PARAMETERS");
        xml.setAttribute ("generativeTemplateJson", R"({ "name": "Json Name", "tempoBpm": 100, "parts": [ {} ] })");
        xml.setAttribute ("generativeTemplateName", name);
        xml.setAttribute ("currentTemplateFile", current);
        const auto chunk = chunkOf (xml);
        VeskSamplerAudioProcessor p;
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (p.getTemplateName(), name);
        return p.getCurrentTemplateFile();
    };

    const auto gone = (settings.scratch / "gone.vtp").getFullPathName();
    const auto fifo = settings.scratch / "fifo.vtp";
    // A FIFO exists as a path, but opening one for reading waits for a writer. A restore that
    // tested existence alone could hang here, so the kind of file has to be checked first.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // The library has a copy under the same name, yet a stored file that can be read takes
    // precedence.
    EXPECT_EQ (restoreWith ("Night Drive", elsewhere.getFullPathName()), elsewhere);
    EXPECT_EQ (restoreWith ("Night Drive", gone), inLibrary);
    // Nothing a template could be read from is kept as the current file.
    for (const auto& unreadable : { fifo.getFullPathName(), juce::String ("/dev/zero"), settings.scratch.dir.getFullPathName() })
        EXPECT_EQ (restoreWith ("Night Drive", unreadable), inLibrary) << unreadable;
    EXPECT_EQ (restoreWith ("Night Drive", {}), inLibrary);
    // The library has nothing under this name, so the result is an empty File and not a path that
    // does not exist.
    EXPECT_EQ (restoreWith ("Day Drive", gone), juce::File());
    // With the library's copy gone the same call as before yields no file, which shows that the
    // fallback tests for the file and does not just compose its path.
    inLibrary.deleteFile();
    EXPECT_EQ (restoreWith ("Night Drive", gone), juce::File());
}

TEST (HostState, ARestoreEndsUnmodifiedAndClearsChannelsNoPartPlays)
{
    auto saved = withParts (2);
    juce::MemoryBlock chunk;
    saved->getStateInformation (chunk);

    auto p = withParts (4);
    // The restored template has two parts and none of them plays channel 4, so this path must be
    // gone afterwards.
    p->getTemplateSession().setChannelInstrumentPath (4, "/somewhere/Bell.vin");
    p->getTemplateSession().setChannelInstrumentPath (1, "/somewhere/Pad.vin");
    part (*p, 0).name = "Edited";
    // Makes sure the edit registered; otherwise the unmodified state after the restore would prove
    // nothing.
    ASSERT_TRUE (p->isTemplateModified());

    p->setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (p->getEngine().tmpl->parts.size(), 2u);
    EXPECT_FALSE (p->isTemplateModified());
    EXPECT_TRUE (p->getTemplateSession().getChannelInstrumentPaths()[4].isEmpty());
}

// A folder in the instrument paths goes through Auto-Mapping and becomes the channel's auto-mapped
// instrument; an empty folder gives none, and the channel stays empty and its path unremembered,
// as for paths that are missing, relative or that name a FIFO or a device (read without blocking
// or without end).
TEST (HostState, AnInstrumentFolderIsAutoMappedOrLeftEmpty)
{
    const TestSupport::TempFolder folder;
    const auto samples = folder / "Flute Samples";
    // The pitch in each file name gives Auto-Mapping its note, and the two files become the two
    // zones expected below.
    for (const auto* name : { "Flute_C4.wav", "Flute_G4.wav" })
        ASSERT_TRUE (LibraryTest::makeTone (samples.getChildFile (name)));
    const auto empty = folder / "Nothing Here";
    ASSERT_TRUE (empty.createDirectory());

    // There is no template in this element, so the instrument paths decide what is loaded. The
    // number at the end of an attribute name is the channel, counted from 1.
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("instrumentPath1", samples.getFullPathName());
    xml.setAttribute ("instrumentPath2", empty.getFullPathName());
    xml.setAttribute ("instrumentPath3", "relative/Bell.vin");
    xml.setAttribute ("instrumentPath4", (folder / "missing.vin").getFullPathName());
    const auto fifo = folder / "fifo.vin";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    xml.setAttribute ("instrumentPath5", fifo.getFullPathName());
    xml.setAttribute ("instrumentPath6", "/dev/zero");
    const auto chunk = chunkOf (xml);

    VeskSamplerAudioProcessor p;
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The list is indexed by channel number, so entry 1 belongs to channel 1.
    EXPECT_EQ (p.getTemplateSession().getChannelInstrumentPaths()[1], samples.getFullPathName());
    ASSERT_TRUE (p.getSampler().hasChannelInstrument (1));
    ASSERT_NE (p.getSampler().getAutoMapped(), nullptr);
    EXPECT_EQ (p.getSampler().getAutoMappedChannel(), 1);
    EXPECT_EQ (p.getSampler().getAutoMapped()->zones.size(), 2u);
    // Channels 2 to 6 had a path that must be refused, and 7 to 16 had none; both groups must end
    // up the same.
    for (int channel = 2; channel <= 16; ++channel)
    {
        EXPECT_FALSE (p.getSampler().hasChannelInstrument (channel)) << channel;
        EXPECT_TRUE (p.getTemplateSession().getChannelInstrumentPaths()[(size_t) channel].isEmpty()) << channel;
    }
}

// An independent reader takes a saved chunk apart and unlocks its template; a chunk it built
// itself restores into a processor.
TEST (HostState, AnIndependentToolReadsAndWritesChunks)
{
    const TestSupport::TempFolder folder;
    // Group size 0 leaves out the spaces between bytes, so the key stays one unbroken argument for
    // the tool.
    const auto keyHex = [] { const auto key = ContainerCipher::key(); return juce::String::toHexString (key.getData(), (int) key.getSize(), 0); }();

    auto saved = withParts (3);
    // The quotes, the angle bracket and the characters beyond ASCII need escaping or encoding in
    // both the template's JSON and the XML attribute, so a slip in either changes the name.
    saved->getEngine().setTemplateName ("Night \"Drive\" <\xc3\xa9>");
    part (*saved, 1).name = "Bass";
    saved->getEngine().partMuted[2] = true;
    setPlain (*saved, ParamIds::masterGain, -9.0f);
    juce::MemoryBlock chunk;
    saved->getStateInformation (chunk);
    ASSERT_TRUE ((folder / "saved.chunk").replaceWithData (chunk.getData(), chunk.getSize()));

    const auto read = TestSupport::runPythonTool ("state_chunk.py", { "read", keyHex, (folder / "saved.chunk").getFullPathName() });
    ASSERT_EQ (read.exitCode, 0) << read.output;
    const auto summary = juce::JSON::parse (read.output);
    // The name is stored twice: inside the locked template, read here, and as an attribute of its
    // own, compared further down.
    EXPECT_EQ (summary["template"]["name"].toString(), saved->getTemplateName());
    const auto* parts = summary["template"]["parts"].getArray();
    ASSERT_NE (parts, nullptr);
    ASSERT_EQ (parts->size(), 3);
    EXPECT_EQ ((*parts)[1].toString(), "Bass");
    // Part lists are saved as indexes counted from 0, so the third part appears as "2".
    EXPECT_EQ (summary["attributes"]["mutedParts"].toString(), "2");
    EXPECT_EQ (summary["attributes"]["generativeTemplateName"].toString(), saved->getTemplateName());
    EXPECT_FLOAT_EQ ((float) summary["parameters"][juce::Identifier (ParamIds::masterGain)], -9.0f);

    ASSERT_TRUE ((folder / "template.json").replaceWithText (R"({ "name": "From Python", "tempoBpm": 100, "parts": [ { "name": "One" }, { "name": "Two" } ] })"));
    // The opposite direction: the tool locks the JSON with the same key and adds the trailing
    // name=value pairs as attributes, which come back below as a soloed part 1 and a fade of 3.5
    // seconds.
    const auto written = TestSupport::runPythonTool ("state_chunk.py", { "write", keyHex, (folder / "template.json").getFullPathName(),
                                                                         (folder / "python.chunk").getFullPathName(), "soloedParts=1", "templateFade=3.5" });
    ASSERT_EQ (written.exitCode, 0) << written.output;
    juce::MemoryBlock pythonChunk;
    ASSERT_TRUE ((folder / "python.chunk").loadFileAsData (pythonChunk));

    // Starts with one part, so the two parts found afterwards can only come from the tool's chunk.
    auto restored = withParts (1);
    restored->setStateInformation (pythonChunk.getData(), (int) pythonChunk.getSize());
    EXPECT_EQ (restored->getTemplateName(), "From Python");
    ASSERT_EQ (restored->getEngine().tmpl->parts.size(), 2u);
    EXPECT_EQ (part (*restored, 1).name, "Two");
    EXPECT_TRUE (restored->getEngine().partSoloed[1]);
    EXPECT_EQ (restored->getTemplateFadeSeconds(), 3.5f);
}
