/*
 * Checks what TemplateSession keeps beside the engine's template: the committed form that decides
 * whether the live one counts as modified, the recent lists, and the result of loading the parts'
 * instruments. For the loading tests the parts are set up directly in the engine's template.
 * loadPartInstruments then goes through them and leaves a report in part order, along with
 * instrument paths and missing paths indexed by channel. The recent lists are tested with paths
 * alone, without files behind them.
 */
#include "engine/GenerativeEngine.h"
#include "processor/TemplateSession.h"
#include "common/RegularFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The session is built from the engine and the sampler, so it has to be declared after them; it is
// then also destroyed before them.
struct Rig
{
    // Starts from a cleared template, so that the parts a test adds are found from index 0 on.
    Rig()
    {
        engine.clearTemplate();
    }

    GenerativeEngine engine;
    SamplerEngine sampler;
    TemplateSession session { engine, sampler };
};

// Names only, nothing is created on disk: paths (12) gives /templates/t0.vtp to
// /templates/t11.vtp.
juce::StringArray paths (int count, const juce::String& prefix = "/templates/t")
{
    juce::StringArray list;
    for (int i = 0; i < count; ++i)
        list.add (prefix + juce::String (i) + ".vtp");
    return list;
}
} // namespace

TEST (TemplateSession, ModifiedMeansADifferenceFromTheCommittedForm)
{
    GenerativeTemplate committed;
    committed.name = "Song";
    committed.parts.resize (2);
    committed.parts[1].attack = 0.25f;

    struct Case { const char* change; std::function<void (GenerativeTemplate&)> apply; bool modified; };
    const Case cases[] = {
        { "none", [] (GenerativeTemplate&) {}, false },
        { "last digits of a number", [] (GenerativeTemplate& t) { t.parts[1].attack += 1.0e-9f; }, false },
        { "a number", [] (GenerativeTemplate& t) { t.parts[1].attack = 0.5f; }, true },
        { "the name", [] (GenerativeTemplate& t) { t.name = "Other"; }, true },
        { "a part more", [] (GenerativeTemplate& t) { t.parts.emplace_back(); }, true },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        // With no baseline yet, any template counts as modified.
        EXPECT_TRUE (rig.session.isModified (committed)) << "nothing committed yet";
        rig.session.commit (committed);
        // A copy, so the committed form stays at hand for the comparison after the second commit.
        auto live = committed;
        c.apply (live);
        EXPECT_EQ (rig.session.isModified (live), c.modified) << c.change;

        // What is committed next is the new baseline.
        rig.session.commit (live);
        EXPECT_FALSE (rig.session.isModified (live)) << c.change;
        // The comparison works in both directions: once the changed form is the baseline, the
        // earlier one differs from it exactly when the change counted.
        EXPECT_EQ (rig.session.isModified (committed), c.modified) << c.change;
    }
}

TEST (TemplateSession, RecentListsKeepTheNewestTenInOrder)
{
    Rig rig;
    auto& session = rig.session;
    const auto files = paths (12);
    for (const auto& path : files)
        session.addRecentTemplate (juce::File (path));
    ASSERT_EQ (session.getRecentTemplates().size(), TemplateSession::maxRecentItems);
    // The newest comes first, so index k holds files[11 - k]. The last place, 9, holds files[2],
    // while files[0] and files[1] have dropped out.
    EXPECT_EQ (session.getRecentTemplates()[0], files[11]);
    EXPECT_EQ (session.getRecentTemplates()[9], files[2]);

    // Opened again: it moves to the front, once.
    session.addRecentTemplate (juce::File (files[5]));
    EXPECT_EQ (session.getRecentTemplates().size(), TemplateSession::maxRecentItems);
    // The path was at index 6. The six entries before it move down by one and those after it stay,
    // so files[2] is still last and nothing is lost.
    EXPECT_EQ (session.getRecentTemplates()[0], files[5]);
    // Searches from index 1, behind the new front entry: the old position must be gone.
    EXPECT_EQ (session.getRecentTemplates().indexOf (files[5], false, 1), -1);
    EXPECT_EQ (session.getRecentTemplates()[1], files[11]);
    EXPECT_EQ (session.getRecentTemplates()[9], files[2]);

    session.clearRecentTemplates();
    EXPECT_TRUE (session.getRecentTemplates().isEmpty());

    // A restored list loses its empty lines and keeps its first ten, in order.
    auto restored = paths (12, "/instruments/i");
    // Makes 13 lines with an empty one among the first ten. Cutting to ten before dropping it
    // would leave only i0 to i8; dropping it first gives i0 to i9.
    restored.insert (3, "");
    using Setter = void (TemplateSession::*) (juce::StringArray);
    using Getter = const juce::StringArray& (TemplateSession::*) () const noexcept;
    // The two lists have setters and getters of the same shape, so pointers to members run the
    // same checks on both.
    for (const auto& [set, get] : { std::pair<Setter, Getter> { &TemplateSession::setRecentTemplates, &TemplateSession::getRecentTemplates },
                                    std::pair<Setter, Getter> { &TemplateSession::setRecentInstruments, &TemplateSession::getRecentInstruments } })
    {
        (session.*set) (restored);
        const auto& list = (session.*get)();
        ASSERT_EQ (list.size(), TemplateSession::maxRecentItems);
        for (int i = 0; i < list.size(); ++i)
            EXPECT_EQ (list[i], "/instruments/i" + juce::String (i) + ".vtp") << i;
    }
}

// Every part on a channel loads its instrument there; what cannot be loaded is reported by part
// and kept as the channel's missing path, until a reload finds the channel unused.
// An instrument file that is there but can't be read is not reported as if it were missing: its
// entry says what is wrong.
TEST (TemplateSession, AnInstrumentThatIsThereButUnreadableSaysWhy)
{
    TestSupport::TempFolder scratch;
    const auto fifo = scratch / "pipe.vin";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto oversized = scratch / "huge.vin";
    oversized.replaceWithText ("x");
    // Extends the file to one byte above the cap without writing that much data.
    ASSERT_EQ (::truncate (oversized.getFullPathName().toRawUTF8(), (off_t) (RegularFile::mediaCap + 1)), 0);
    const auto locked = scratch / "locked.vin";
    locked.replaceWithText ("x");
    // Removes all permissions. This stops an ordinary user but not root, who may read the file
    // regardless.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    Rig rig;
    const juce::File files[] { fifo, oversized, locked };
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (rig.engine.addPart());
        rig.engine.tmpl->parts[(size_t) i].midiChannel = i + 1;
        // Without a name the part appears in the report by its number, counted from 1.
        rig.engine.tmpl->parts[(size_t) i].name = {};
        rig.engine.tmpl->parts[(size_t) i].instrument = files[i];
    }

    {
        // The switch of user covers the loading only; the block ends it before the report is
        // compared.
        const TestSupport::AsUnprivilegedUser nobody;
        // If the permission bits had no effect here, the locked file would be readable and the
        // third line of the report could not appear.
        ASSERT_TRUE (nobody.refusesUnreadableFiles());
        rig.session.loadPartInstruments();
    }
    EXPECT_EQ (rig.session.getMissingInstrumentReport().joinIntoString ("\n"),
               "Part 1: " + fifo.getFullPathName() + " is not a regular file\n"
               "Part 2: " + oversized.getFullPathName() + " is too large\n"
               "Part 3: " + locked.getFullPathName() + " can't be read: permission denied");
}

TEST (TemplateSession, LoadingThePartsReportsWhatIsMissing)
{
    TestSupport::TempFolder scratch;
    Rig rig;
    // Four parts for four situations: no instrument, a missing instrument, a missing MIDI file,
    // and a channel outside 1 to 16.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (rig.engine.addPart());
    auto& parts = rig.engine.tmpl->parts;
    parts[0].midiChannel = 1; // no instrument
    parts[1].midiChannel = 2;
    parts[1].name = {}; // the report names it by its number
    parts[1].instrument = scratch / "gone.vin";
    parts[2].midiChannel = 3;
    parts[2].name = "Loop";
    parts[2].kind = PartKind::Midi;
    parts[2].importedMidi = scratch / "gone.mid";
    parts[3].midiChannel = 17; // on no channel: skipped
    parts[3].instrument = scratch / "elsewhere.vin";
    // Loading has to empty this entry, since no part is on channel 4; the loop over the channels
    // below checks it.
    rig.session.setChannelInstrumentPath (4, "/instruments/Stale.vin"); // held by no part

    rig.session.loadPartInstruments();
    // A missing instrument is reported as its bare path, a missing MIDI file with words before it.
    // The parts without an instrument or on channel 17 add no line.
    EXPECT_EQ (rig.session.getMissingInstrumentReport().joinIntoString ("\n"),
               "Part 2: " + (scratch / "gone.vin").getFullPathName()
                   + "\nLoop: MIDI file not found: " + (scratch / "gone.mid").getFullPathName());
    // The array is indexed by the channel number itself, so channel 2 is at index 2.
    EXPECT_EQ (rig.session.getMissingInstrumentPaths()[2], (scratch / "gone.vin").getFullPathName());
    for (int channel = 1; channel <= 16; ++channel)
    {
        // This holds for channel 2 as well: a path that could not be loaded is kept as missing and
        // not as the channel's instrument.
        EXPECT_EQ (rig.session.getChannelInstrumentPaths()[(size_t) channel], juce::String()) << channel;
        if (channel != 2)
            EXPECT_EQ (rig.session.getMissingInstrumentPaths()[(size_t) channel], juce::String()) << channel;
    }

    // The report grows until it is cleared; a channel no part uses loses its missing path.
    parts[1].midiChannel = 5;
    rig.session.loadPartInstruments();
    // Both problems are found again and added to the two from the first load, so repeated entries
    // are kept.
    EXPECT_EQ (rig.session.getMissingInstrumentReport().size(), 4);
    EXPECT_EQ (rig.session.getMissingInstrumentPaths()[2], juce::String());
    EXPECT_EQ (rig.session.getMissingInstrumentPaths()[5], (scratch / "gone.vin").getFullPathName());
    rig.session.clearMissingInstrumentReport();
    EXPECT_TRUE (rig.session.getMissingInstrumentReport().isEmpty());
}
