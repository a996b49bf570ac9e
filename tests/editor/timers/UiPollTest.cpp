/*
 * Drives UiPoll against a fake host whose show and set calls are copied, for the most part, back
 * into the Reading that the next pass reads. That loop is what the tests lean on: once a write has
 * landed, the wanted and the shown values agree and a further pass must write nothing. Poll sets
 * up the host and the poll in a matching state, and its pass() runs one step and returns the calls
 * that step made. Tests that look at a later change run one pass first, to get the first-time
 * writes out of the way, then edit the reading and run again.
 */
#include "editor/UiPoll.h"

#include <gtest/gtest.h>

#include <vector>

// The poll's steps over a host that shows what it is told: each case changes the reading as the
// processor or the host would and checks what the next pass writes.

namespace
{
struct FakeHost : UiPoll::Host
{
    UiPoll::Reading reading;
    // Names of the show calls in the order they came; pass() empties the list before each run.
    std::vector<juce::String> writes;
    // Running totals over the life of the host. pass() does not reset them, unlike the two logs.
    int rebuilds = 0, titles = 0, tapChecks = 0, focusChecks = 0;
    juce::String tempoTooltip = "Tempo", meterTooltip;
    bool tempoEnabled = true, meterEnabled = true;
    // Kept apart from writes, so an empty result from pass() does not show that no parameter was
    // set; a test that cares must check this list too.
    std::vector<std::pair<juce::String, int>> parameterWrites;

    UiPoll::Reading pollRead() override { return reading; }
    void pollImportWindow() override {}
    void pollScrollWheel() override {}
    void pollKeyboardFocus() override { ++focusChecks; }
    void pollWindowTitle() override { ++titles; }
    void pollTapGesture() override { ++tapChecks; }

    void pollShowPartView (int view) override { reading.partView = view; writes.push_back ("view"); }
    void pollRebuildPartRow() override { ++rebuilds; writes.push_back ("row"); }
    void pollShowPlaying (bool playing) override { reading.bannerVisible = reading.bannerVisible; shownPlaying = playing; writes.push_back ("play"); }
    void pollShowTempo (double bpm) override { reading.tempoKnobValue = bpm; writes.push_back ("tempo"); }
    // Turning following off leaves an empty tooltip here, while the meter's counterpart goes back
    // to a text of its own.
    void pollShowTempoFollowing (bool f) override
    {
        tempoEnabled = ! f;
        tempoTooltip = f ? UiPoll::followingTempoTooltip : "";
        writes.push_back ("tempo following");
    }
    void pollSelectMeterItem (int id) override { reading.meterBoxId = id; writes.push_back ("meter"); }
    void pollShowMeterFollowing (bool f) override
    {
        meterEnabled = ! f;
        meterTooltip = f ? UiPoll::followingMeterTooltip : UiPoll::meterTooltip;
        writes.push_back ("meter following");
    }
    // Stores the value as a real parameter would, so that the next pass reads the new root and
    // need not set it again.
    void pollSetKeyRootParameter (int root) override { reading.keyRootParameter = root; parameterWrites.push_back ({ "root", root }); }
    void pollSetKeyModeParameter (int mode) override { reading.keyModeParameter = mode; parameterWrites.push_back ({ "mode", mode }); }
    void pollSelectScaleItem (int id) override { reading.scaleBoxId = id; writes.push_back ("scale"); }
    void pollShowNonFinite (const juce::String& text, bool visible) override
    {
        reading.nonFiniteShown = text;
        reading.nonFiniteVisible = visible;
        writes.push_back ("non-finite");
    }
    void pollShowLearnBanner (const juce::String& text, bool visible) override
    {
        reading.bannerText = text;
        reading.bannerVisible = visible;
        writes.push_back ("banner");
    }

    // Not copied into the reading, unlike the knob and box values, so the poll cannot learn from
    // there what the button shows.
    bool shownPlaying = false;
};

// A host with three parts (Generative, MIDI, Drum), part 0 selected and shown, at rest: the
// parameters, the boxes and the engine agree.
struct Poll
{
    // Must stay declared before poll: members are built in declaration order, and poll is
    // constructed from this host.
    FakeHost host;
    UiPoll poll { host };

    Poll()
    {
        auto& r = host.reading;
        r.signature.selectedPart = 0;
        r.signature.partCount = 3;
        for (auto* name : { "Lead", "Bass", "Kit" })
            r.signature.addPartName (name);
        r.signature.keyScaleChangeCount = 0;
        r.signature.scheduleEndMode = 0;
        r.tempoParameter = 100.0;
        r.tempoKnobValue = 100.0;
        // Box item IDs are one above the parameter's index: meter 2 is item 3, and further down
        // mode 1 is item 2. A pair that disagreed would give the first pass a correction to make.
        r.meterParameter = 2;
        r.meterBoxId = 3;
        r.engineKey = 9;
        r.keyRootParameter = 9;
        r.engineMode = 1;
        r.keyModeParameter = 1;
        r.scaleBoxId = 2;
    }

    // Parts' kinds: 0 Generative, 1 MIDI, 2 Drum.
    void select (int part)
    {
        host.reading.signature.selectedPart = part;
        // The part's index can serve as its view only because this fixture's parts 0, 1 and 2 have
        // the kinds 0, 1 and 2.
        host.reading.selectedPartView = part;
    }

    // Clears both logs before the run, so what it returns and what parameterWrites holds
    // afterwards belong to this one pass.
    std::vector<juce::String> pass()
    {
        host.writes.clear();
        host.parameterWrites.clear();
        poll.run();
        return host.writes;
    }
};

// Looks for an exact name anywhere in the list; neither the order nor repeated calls matter.
bool wrote (const std::vector<juce::String>& writes, const juce::String& what)
{
    return std::find (writes.begin(), writes.end(), what) != writes.end();
}
} // namespace

TEST (UiPoll, TheFirstPassShowsEverythingAndLaterIdlePassesNothing)
{
    Poll p;
    const auto first = p.pass();
    EXPECT_TRUE (wrote (first, "row"));
    EXPECT_TRUE (wrote (first, "play"));
    EXPECT_GT (p.poll.changesInLastPass(), 0);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (p.pass().empty());
        EXPECT_EQ (p.poll.changesInLastPass(), 0);
        EXPECT_TRUE (p.host.parameterWrites.empty());
    }
    // Four is the first pass plus the three idle ones in the loop.
    EXPECT_EQ (p.host.titles, 4) << "the title and the tap gesture are asked every pass";
    EXPECT_EQ (p.host.tapChecks, 4);
    EXPECT_EQ (p.host.focusChecks, 4);
}

TEST (UiPoll, TheTabFollowsANewSelectionOnce)
{
    struct Case
    {
        const char* what;
        bool arrangeView;
        int select;
        int expectedView;
    } cases[] = {
        { "a Drum part selected from outside shows the Drums tab", false, 2, 2 },
        { "a MIDI part shows the MIDI tab", false, 1, 1 },
        { "the Arrange tab stays", true, 2, 0 },
    };
    // The row is expected in every case, the Arrange one included, because the selected part
    // belongs to the signature whatever tab is open.
    for (const auto& c : cases)
    {
        Poll p;
        p.pass();
        p.host.reading.arrangeView = c.arrangeView;
        p.select (c.select);
        const auto writes = p.pass();
        EXPECT_EQ (p.host.reading.partView, c.expectedView) << c.what;
        EXPECT_TRUE (wrote (writes, "row")) << c.what;
    }

    // The window opened on a Drum part's tab and the user chose another before the first pass
    // (which comes late on a busy machine): it stays.
    {
        Poll p;
        // Selecting before any pass has run is the point here: the first pass takes the selection
        // as it finds it and does not count it as a change.
        p.select (2);
        p.host.reading.partView = 0;
        const auto writes = p.pass();
        EXPECT_EQ (p.host.reading.partView, 0);
        EXPECT_FALSE (wrote (writes, "view"));
    }

    // A tab the user chose afterwards stays until the selection changes again.
    Poll p;
    p.pass();
    p.select (2);
    p.pass();
    // Writing the reading directly stands for the user's click, as no call from the poll is
    // involved. The two passes after it have the same selection and so must leave the tab at 0.
    p.host.reading.partView = 0;
    p.pass();
    p.pass();
    EXPECT_EQ (p.host.reading.partView, 0);
    p.select (1);
    p.pass();
    EXPECT_EQ (p.host.reading.partView, 1);
}

TEST (UiPoll, RenamesMutesSolosAndTheScheduleRebuildThePartRow)
{
    // Each entry changes one aspect of the signature. The first sets the hash to 0 before adding
    // its names, since addPartName builds on the running value and would otherwise hash the new
    // names on top of the old three.
    const std::function<void (PartListSignature&)> changes[] = {
        [] (PartListSignature& s) { s.partNameHash = 0; for (auto* n : { "Lead", "Bass", "Drums" }) s.addPartName (n); },
        [] (PartListSignature& s) { s.addMuteSolo (1, true, false); },
        [] (PartListSignature& s) { s.addMuteSolo (2, false, true); },
        [] (PartListSignature& s) { s.partCount = 4; },
        [] (PartListSignature& s) { s.keyScaleChangeCount = 2; },
        [] (PartListSignature& s) { s.scheduleEndMode = 1; },
        [] (PartListSignature& s) { s.scheduleEnabled = true; },
        [] (PartListSignature& s) { s.innerLoopEnabled = true; },
    };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        // A fresh fixture for each change, so that a rebuild can only come from that change and
        // not from an earlier one.
        Poll p;
        p.pass();
        changes[i] (p.host.reading.signature);
        EXPECT_TRUE (wrote (p.pass(), "row")) << "change " << i;
        EXPECT_TRUE (p.pass().empty()) << "change " << i << ": rebuilt once";
    }
}

TEST (UiPoll, PartListSignature)
{
    PartListSignature none;
    EXPECT_EQ (none.partNameHash, 0u);
    EXPECT_EQ (none.muteSoloBits, 0u);

    PartListSignature ab, ba;
    ab.addPartName ("A");
    ab.addPartName ("B");
    ba.addPartName ("B");
    ba.addPartName ("A");
    EXPECT_NE (ab.partNameHash, ba.partNameHash) << "the order of the names counts";
    // Each name multiplies the running hash by 31 and adds its own. From 0, "A" gives h(A) and "B"
    // then gives h(A) * 31 + h(B), whereas the other order gives h(B) * 31 + h(A). The arithmetic
    // is unsigned 64-bit, so overflow wraps.
    EXPECT_EQ (ab.partNameHash, (juce::uint64) juce::String ("A").hashCode64() * 31u + (juce::uint64) juce::String ("B").hashCode64());

    PartListSignature bits;
    bits.addMuteSolo (0, true, false);
    bits.addMuteSolo (1, false, true);
    bits.addMuteSolo (15, true, true);
    bits.addMuteSolo (16, true, true);
    // Part i has its mute at bit 2i and its solo at bit 2i + 1. Part 0 muted is 0x1, part 1 soloed
    // is bit 3 or 0x8, and part 15 with both is 3 << 30. Part 16 adds nothing. The cast keeps the
    // shift out of signed int, where 3 << 30 does not fit.
    EXPECT_EQ (bits.muteSoloBits, 0x1u | 0x8u | (juce::uint64 (3) << 30));
}

TEST (UiPoll, ThePlayButtonFollowsThePlayingFlag)
{
    Poll p;
    p.pass();
    EXPECT_FALSE (p.host.shownPlaying);
    p.host.reading.playing = true;
    EXPECT_TRUE (wrote (p.pass(), "play"));
    EXPECT_TRUE (p.host.shownPlaying);
    // The flag is still true here, so a repeat would mean that the poll writes on the state and
    // not on its change.
    EXPECT_TRUE (p.pass().empty());
    p.host.reading.playing = false;
    EXPECT_TRUE (wrote (p.pass(), "play"));
    EXPECT_FALSE (p.host.shownPlaying);
}

TEST (UiPoll, TheTempoKnobFollowsTheHostAndComesBack)
{
    struct Case
    {
        const char* what;
        double hostTempo;
        double shown;
    } cases[] = {
        { "a host at 90 BPM", 90.0, 90.0 },
        { "a host tempo that is not a number", std::nan (""), 100.0 },
    };
    for (const auto& c : cases)
    {
        Poll p;
        p.pass();
        p.host.reading.followingHostTempo = true;
        p.host.reading.hostTempo = c.hostTempo;
        p.pass();
        // With a host tempo of NaN the knob keeps its 100, yet the checks below still expect it
        // disabled and marked as following.
        EXPECT_EQ (p.host.reading.tempoKnobValue, c.shown) << c.what;
        EXPECT_FALSE (p.host.tempoEnabled) << c.what;
        EXPECT_EQ (p.host.tempoTooltip, "Following the DAW's tempo") << c.what;
        // The host's tempo is only displayed. The parameter keeps the user's 100, which is what
        // the knob returns to once following ends.
        EXPECT_EQ (p.host.reading.tempoParameter, 100.0) << c.what;
        EXPECT_TRUE (p.pass().empty()) << c.what;

        p.host.reading.followingHostTempo = false;
        p.pass();
        EXPECT_EQ (p.host.reading.tempoKnobValue, 100.0) << c.what;
        EXPECT_TRUE (p.host.tempoEnabled) << c.what;
        EXPECT_EQ (p.host.tempoTooltip, "") << c.what;
        EXPECT_TRUE (p.pass().empty()) << c.what;
    }
}

TEST (UiPoll, TheMeterBoxFollowsTheHostsMetersInItsTable)
{
    struct Case
    {
        const char* what;
        int numerator, denominator;
        int shownId;
    } cases[] = {
        { "6/8 is item 5", 6, 8, 5 },
        { "2/4 is item 1", 2, 4, 1 },
        { "9/8 is item 7", 9, 8, 7 },
        { "12/8 keeps the item", 12, 8, 3 },
        { "0/0 keeps the item", 0, 0, 3 },
        { "1000/1 keeps the item", 1000, 1, 3 },
    };
    for (const auto& c : cases)
    {
        Poll p;
        p.pass();
        p.host.reading.followingHostMeter = true;
        p.host.reading.hostNumerator = c.numerator;
        p.host.reading.hostDenominator = c.denominator;
        p.pass();
        // A meter outside the box's table, such as 12/8 or 0/0, leaves item 3 selected, but the
        // box is still disabled as following.
        EXPECT_EQ (p.host.reading.meterBoxId, c.shownId) << c.what;
        EXPECT_FALSE (p.host.meterEnabled) << c.what;
        EXPECT_EQ (p.host.meterTooltip, "Following the DAW's time signature") << c.what;

        p.host.reading.followingHostMeter = false;
        p.pass();
        EXPECT_EQ (p.host.reading.meterBoxId, 3) << c.what << ": back to the parameter's meter";
        EXPECT_TRUE (p.host.meterEnabled) << c.what;
        EXPECT_EQ (p.host.meterTooltip, "Meter - sets the generative engine's own rhythm and the metronome's click");
    }
}

TEST (UiPoll, TheKeyFollowsTheEngineOnlyWhileTheScheduleOwnsIt)
{
    // The arrangement reaching A minor moves the parameters and the scale box.
    Poll p;
    p.host.reading.keyScheduleOn = true;
    // Starts the engine away from the fixture's root 9 and mode 1. Had it begun there, the
    // parameters would agree already and the later checks would hold without any move.
    p.host.reading.engineKey = 2;
    p.host.reading.engineMode = 2;
    p.pass();
    p.host.reading.engineKey = 9;
    p.host.reading.engineMode = 1;
    p.pass();
    EXPECT_EQ (p.host.reading.keyRootParameter, 9);
    EXPECT_EQ (p.host.reading.keyModeParameter, 1);
    EXPECT_EQ (p.host.reading.scaleBoxId, 2);

    // With the schedule off, a key just chosen (D Dorian) stays though the engine has not taken it.
    Poll q;
    q.pass();
    q.host.reading.keyRootParameter = 2;
    q.host.reading.keyModeParameter = 2;
    q.pass();
    q.pass();
    // pass() empties this log, so it speaks for the second pass only; the root and mode checked
    // below show that the first one left them alone too.
    EXPECT_TRUE (q.host.parameterWrites.empty());
    EXPECT_EQ (q.host.reading.keyRootParameter, 2);
    EXPECT_EQ (q.host.reading.keyModeParameter, 2);
    // Mode 2 is item 3, so the box follows the parameter even while the engine still reports mode
    // 1.
    EXPECT_EQ (q.host.reading.scaleBoxId, 3) << "the box shows the parameter's scale (undo, OSC, recall)";
}

TEST (UiPoll, LabelsShowAndClear)
{
    Poll p;
    p.pass();
    p.host.reading.nonFiniteReport = "Non-finite audio on part 2";
    p.pass();
    EXPECT_EQ (p.host.reading.nonFiniteShown, "Non-finite audio on part 2");
    EXPECT_TRUE (p.host.reading.nonFiniteVisible);
    EXPECT_TRUE (p.pass().empty());
    // An empty report is what hides the label; only its visibility is checked, not the text left
    // in it.
    p.host.reading.nonFiniteReport = {};
    p.pass();
    EXPECT_FALSE (p.host.reading.nonFiniteVisible);
}

TEST (UiPoll, TheLearnBannerTellsWhatToDo)
{
    struct Case
    {
        const char* what;
        juce::String target, name, text;
    } cases[] = {
        { "no target yet", {}, {}, "MIDI Learn: click a control, then move it on your hardware" },
        { "a parameter", "generativeTempo", "Tempo", "MIDI Learn: move a control on your hardware now to bind Tempo" },
        { "an unknown ID", "noSuchThing", {}, "MIDI Learn: move a control on your hardware now to bind noSuchThing" },
    };
    for (const auto& c : cases)
    {
        Poll p;
        p.pass();
        p.host.reading.learnActive = true;
        p.host.reading.learnTarget = c.target;
        p.host.reading.learnTargetName = c.name;
        p.pass();
        EXPECT_TRUE (p.host.reading.bannerVisible) << c.what;
        // The name is used when there is one, otherwise the target's ID, and with no target at all
        // the text asks for a click first.
        EXPECT_EQ (p.host.reading.bannerText, c.text) << c.what;
        EXPECT_TRUE (p.pass().empty()) << c.what;
        // The target and its name stay set, so the banner has to go on learnActive alone.
        p.host.reading.learnActive = false;
        p.pass();
        EXPECT_FALSE (p.host.reading.bannerVisible) << c.what;
    }
}
