/*
 * Stores, recalls and deletes named snapshots of an engine's parts, key, tempo and arrangement,
 * and checks what NamedStates does to the engine and to the processor behind its hooks. A test
 * fills the template, calls NamedStates and reads back the engine, the fixture's parameter table
 * and its records of hook calls. The selected part's volume lives in the parameter table, that of
 * the others in gainDb. To move a ramp, a test first sets the clock and then calls rampStep, so no
 * test waits for real time.
 */
#include "processor/NamedStates.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace
{
// An engine with parts and a stand-in for the processor behind the hooks: a table of parameter
// values, a clock that moves only when told, and a record of what was asked of it.
struct StatesFixture
{
    explicit StatesFixture (int parts = 3)
    {
        engine.clearTemplate();
        for (int i = 0; i < parts; ++i)
            engine.addPart();
        parameters[ParamIds::partGain] = 0.0f;

        NamedStates::Hooks hooks;
        hooks.selectedPartIndex = [this] { return selected; };
        // operator[] adds an entry of 0 for an id that is merely read, so the table also shows
        // which ids were asked for. A missing keyRoot entry means that the key was neither read
        // nor written here.
        hooks.parameterValue = [this] (const juce::String& id) { return parameters[id]; };
        hooks.setParameter = [this] (const juce::String& id, float value)
        {
            parameters[id] = value;
            writes.push_back ({ id, value });
        };
        // Copies the pending cutoff alone, not the gain, so the live volume of the selected part
        // has to be taken from the parameter.
        hooks.applyParametersToEngine = [this]
        {
            ++applies;
            if (pendingCutoff.has_value())
                engine.tmpl->parts[(size_t) selected].filterCutoff = *pendingCutoff;
        };
        hooks.pushSelectedPartToParameters = [this] { ++pushes; };
        // Forwards to the engine and counts, so a test can tell a schedule set through the
        // processor from one that bypassed it.
        hooks.setKeyScaleSchedule = [this] (KeyScaleList schedule)
        {
            ++schedules;
            engine.setKeyScaleSchedule (std::move (schedule));
        };
        hooks.setKey = [this] (int root, int mode) { keys.push_back ({ root, mode }); };
        hooks.isPlaying = [this] { return playing; };
        hooks.restartAtMeasure = [this] (int measure) { restarts.push_back (measure); };
        hooks.millisecondsNow = [this] { return now; };
        // Built last, once the hooks are complete. They capture this, so a fixture must stay at
        // its address and not be copied or moved.
        states.emplace (engine, std::move (hooks));
    }

    GenerativePart& part (int i) { return engine.tmpl->parts[(size_t) i]; }
    std::vector<TemplateState>& stored() { return engine.tmpl->states; }

    // The volume as the processor shows it: the parameter for the selected part.
    float volume (int i) { return i == selected ? parameters[ParamIds::partGain] : part (i).gainDb; }

    GenerativeEngine engine;
    std::optional<NamedStates> states;
    int selected = 0;
    std::map<juce::String, float> parameters;
    std::vector<std::pair<juce::String, float>> writes;
    std::optional<float> pendingCutoff;
    int applies = 0, pushes = 0, schedules = 0;
    std::vector<std::pair<int, int>> keys;
    bool playing = false;
    std::vector<int> restarts;
    double now = 1000.0;
};

// A state without part entries, so recalling it leaves the parts' fields and volumes as they are.
TemplateState named (const juce::String& name, int restartAtMeasure = 0)
{
    TemplateState s;
    s.name = name;
    s.restartAtMeasure = restartAtMeasure;
    return s;
}
} // namespace

TEST (NamedStates, StoringFindsTheStateIgnoringCaseAndRefusesAnEmptyNameAndASeventeenthState)
{
    struct Case
    {
        const char* what;
        int existing; // states "S0".."S<n-1>", with "Calm" at position 1 when n >= 2
        juce::String name;
        bool ok;
        juce::String error;
        int count;
        int position; // of the stored state
        juce::String storedName;
    };
    // Names are trimmed before they are checked, so three spaces count as empty. The limit of 16
    // applies to new names: replacing "Calm" works among sixteen states, adding "Battle" doesn't.
    // " calm" finds "Calm" at position 1 and keeps the stored spelling.
    const std::vector<Case> cases {
        { "an empty name", 3, "   ", false, "A state needs a name.", 3, -1, {} },
        { "a new name, trimmed", 3, "  Battle ", true, {}, 4, 3, "Battle" },
        { "a seventeenth name", 16, "Battle", false, "A template can have 16 states. Delete one first.", 16, -1, {} },
        { "an existing name among sixteen", 16, "Calm", true, {}, 16, 1, "Calm" },
        { "an existing name in other case", 3, " calm", true, {}, 3, 1, "Calm" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StatesFixture f;
        for (int i = 0; i < c.existing; ++i)
            f.stored().push_back (named (i == 1 ? juce::String ("Calm") : "S" + juce::String (i), i == 1 ? 5 : 0));
        f.part (0).filterCutoff = 777.0f;

        juce::String error;
        EXPECT_EQ (f.states->storeState (c.name, error), c.ok);
        EXPECT_EQ (error, c.error);
        ASSERT_EQ ((int) f.stored().size(), c.count);
        // A refused store stops before the live parameters are taken in, so applies stays 0 and no
        // state becomes the current one.
        if (! c.ok)
        {
            EXPECT_EQ (f.applies, 0);
            EXPECT_EQ (f.states->getCurrentStateName(), juce::String());
            continue;
        }

        const auto& state = f.stored()[(size_t) c.position];
        EXPECT_EQ (state.name, c.storedName);
        EXPECT_EQ (f.states->getCurrentStateName(), c.storedName);
        EXPECT_EQ (state.restartAtMeasure, c.storedName == "Calm" ? 5 : 0); // a replaced state keeps it
        EXPECT_EQ (state.parts.size(), 3u);
        EXPECT_DOUBLE_EQ (state.parts[0].values.at ("filterCutoff"), 777.0);
        if (c.position == 1)
            EXPECT_EQ (f.stored()[2].name, "S2"); // the others stay where they were
    }
}

// The live values reach the template before the snapshot is taken.
TEST (NamedStates, StoringTakesTheLiveValuesIntoTheTemplateFirst)
{
    // Part 1 is selected and its template values are stale on purpose: the cutoff reaches it
    // through applyParametersToEngine, and gainDb says 3 while the parameter says -7.5. The
    // snapshot must hold the live numbers.
    StatesFixture f;
    f.selected = 1;
    f.pendingCutoff = 1234.0f;
    f.parameters[ParamIds::partGain] = -7.5f;
    f.part (1).gainDb = 3.0f; // not yet copied from the parameter
    f.engine.partMuted[2] = true;

    juce::String error;
    ASSERT_TRUE (f.states->storeState ("Live", error));
    const auto& state = f.stored().back();
    EXPECT_DOUBLE_EQ (state.parts[1].values.at ("filterCutoff"), 1234.0);
    EXPECT_FLOAT_EQ (state.parts[1].volumeDb, -7.5f);
    EXPECT_EQ (state.parts[0].values.size(), GenerativeTemplate::stateFields().size());
    EXPECT_TRUE (state.parts[2].muted);
    EXPECT_FALSE (state.parts[0].muted);
}

TEST (NamedStates, CaptureTakesTheKeyOfTheArrangementWhenItRuns)
{
    StatesFixture f;
    f.engine.tmpl->key = 2;
    f.engine.tmpl->mode = 1;
    f.engine.tmpl->tempoBpm = 97.0;
    EXPECT_EQ (f.states->captureState ("A").key, 2);

    KeyScaleList schedule;
    schedule.enabled = true;
    KeyScaleChange first, second;
    first.measure = 1;
    first.root = 7;
    first.mode = 3;
    second.measure = 9;
    second.root = 4;
    // Handed over out of order on purpose, measure 9 before 1. The captured list is sorted, and
    // the key comes from the change at measure 1 (root 7, mode 3), not from the template's 2 or
    // from the first element given.
    schedule.changes = { second, first };
    f.engine.setKeyScaleSchedule (schedule);

    const auto state = f.states->captureState ("B");
    EXPECT_EQ (state.key, 7);
    EXPECT_EQ (state.mode, 3);
    EXPECT_FLOAT_EQ (state.tempoBpm, 97.0f);
    EXPECT_TRUE (state.arrangement.enabled);
    ASSERT_EQ (state.arrangement.changes.size(), 2u);
    EXPECT_EQ (state.arrangement.changes[0].measure, 1);
    EXPECT_EQ (state.restartAtMeasure, 0);
}

TEST (NamedStates, RecallingAMissingStateNamesItAndChangesNothing)
{
    StatesFixture f;
    f.stored().push_back (named ("Calm"));
    // recallState reports through its result: an error text, or an empty string for success.
    EXPECT_EQ (f.states->recallState ("Storm", 1.0), "no state named \"Storm\" in this template");
    EXPECT_EQ (f.applies, 0);
    EXPECT_TRUE (f.writes.empty());
    EXPECT_EQ (f.states->getCurrentStateName(), juce::String());

    // The lookup ignores case, and the current name takes the stored spelling, not the one asked
    // for.
    EXPECT_EQ (f.states->recallState ("CALM", 0.0), juce::String());
    EXPECT_EQ (f.states->getCurrentStateName(), "Calm");
}

// The volume of one part over the course of a recall: what the ramp writes at each moment.
TEST (NamedStates, RecallMovesVolumesAndMutesAtOnceOrAlongARamp)
{
    struct Moment
    {
        double ms; // after the recall
        float db;
        bool muted;
    };
    struct Case
    {
        const char* what;
        bool selected; // the part is the selected one: its volume is the parameter
        bool muted;
        float db;
        bool toMute;
        float toDb;
        double seconds;
        bool ramps;
        std::vector<Moment> moments; // the first at 0 is right after the recall, before any step
    };
    // Ramps are linear in dB. Going out from -6 to -60 covers 54 dB, so after 500 of 2000 ms the
    // volume is -6 - 54 * 0.25 = -19.5. At the end the part is muted and gets its stored -12 back,
    // so a later unmute finds the right volume. Coming in starts at -60, unless the target lies
    // below that: -80 is set at once. A gap under 0.05 dB, a time of 0 or less and a part that
    // stays muted skip the ramp too.
    const std::vector<Case> cases {
        { "going out: down to -60 dB over 2 s, then muted with the stored volume back", false, false, -6.0f, true, -12.0f, 2.0, true,
          { { 0, -6.0f, false }, { 500, -19.5f, false }, { 1000, -33.0f, false }, { 1999, -59.973f, false }, { 2000, -12.0f, true } } },
        { "going out through the parameter of the selected part", true, false, -6.0f, true, -12.0f, 2.0, true,
          { { 0, -6.0f, false }, { 1000, -33.0f, false }, { 2000, -12.0f, true } } },
        { "coming in: from -60 dB, unmuted at once", false, true, 0.0f, false, -10.0f, 2.0, true,
          { { 0, -60.0f, false }, { 1000, -35.0f, false }, { 2000, -10.0f, false }, { 3000, -10.0f, false } } },
        { "coming in below -60 dB starts from the stored volume", false, true, 0.0f, false, -80.0f, 2.0, false,
          { { 0, -80.0f, false } } },
        { "less than 0.05 dB to go: no ramp", false, false, -6.0f, false, -6.04f, 2.0, false, { { 0, -6.04f, false } } },
        { "a plain move", true, false, -6.0f, false, 0.0f, 1.0, true, { { 0, -6.0f, false }, { 250, -4.5f, false }, { 1000, 0.0f, false } } },
        { "ramp 0: at once", false, false, -6.0f, true, -20.0f, 0.0, false, { { 0, -20.0f, true } } },
        { "a negative ramp: at once", false, true, -6.0f, false, -20.0f, -3.0, false, { { 0, -20.0f, false } } },
        { "muted and staying muted: the volume at once", false, true, -6.0f, true, -20.0f, 2.0, false, { { 0, -20.0f, true } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StatesFixture f;
        f.selected = c.selected ? 1 : 0;
        f.part (1).gainDb = c.db;
        if (c.selected)
            f.parameters[ParamIds::partGain] = c.db;
        f.engine.partMuted[1] = c.muted;
        f.engine.partSoloed[1] = true;

        // Capturing the live sound and altering part 1 alone leaves the other parts nothing to
        // ramp, so isRamping speaks for part 1.
        auto state = f.states->captureState ("Target");
        state.parts[1].muted = c.toMute;
        state.parts[1].volumeDb = c.toDb;
        const auto start = f.now;
        f.states->applyState (state, c.seconds, true, false);
        EXPECT_EQ (f.states->isRamping(), c.ramps);
        EXPECT_EQ (f.states->isRampTimerRunning(), c.ramps);

        for (const auto& m : c.moments)
        {
            SCOPED_TRACE (m.ms);
            // Moment 0 is checked without a step, which shows what applyState itself has set.
            if (m.ms > 0)
            {
                f.now = start + m.ms;
                f.states->rampStep();
            }
            EXPECT_NEAR (f.volume (1), m.db, 0.001f);
            EXPECT_EQ ((bool) f.engine.partMuted[1], m.muted);
        }
        EXPECT_FALSE (f.states->isRampTimerRunning() && ! f.states->isRamping());

        // Muting clears the part's solo. The selected part moves only through its parameter, any
        // other only through its gainDb.
        EXPECT_EQ ((bool) f.engine.partSoloed[1], ! c.moments.back().muted);
        if (c.selected)
            EXPECT_FLOAT_EQ (f.part (1).gainDb, c.db);
        else
            EXPECT_FLOAT_EQ (f.parameters[ParamIds::partGain], 0.0f);
    }
}

TEST (NamedStates, ARampEndsWhenItsPartGoesAwayAndANewRecallReplacesTheRamps)
{
    StatesFixture f;
    for (int i = 0; i < 3; ++i)
        f.part (i).gainDb = 0.0f;
    auto quiet = f.states->captureState ("Quiet");
    for (auto& entry : quiet.parts)
        entry.volumeDb = -30.0f;
    quiet.parts[2].muted = true; // its ramp would mute the part at the end
    f.states->applyState (quiet, 2.0, true, false);
    ASSERT_TRUE (f.states->isRamping());

    // The ramp of part 2 is still under way when the part goes. It has to end without touching its
    // old index, or the mute flag checked below would be set for a part that no longer exists.
    f.engine.removePart (2);
    f.now += 500.0;
    f.states->rampStep();
    // A quarter of the way from 0 to -30: -30 * 500 / 2000 = -7.5.
    EXPECT_NEAR (f.volume (0), -7.5f, 0.001f);
    f.now += 1500.0;
    f.states->rampStep();
    EXPECT_FLOAT_EQ (f.volume (1), -30.0f);
    EXPECT_FALSE ((bool) f.engine.partMuted[2]);
    EXPECT_FALSE (f.states->isRamping());
    EXPECT_FALSE (f.states->isRampTimerRunning());

    // A recall half way starts from where the volumes are, and the old ramps stop. This state
    // has no entry for part 1, which stays where its ramp left it.
    auto loud = f.states->captureState ("Loud");
    for (auto& entry : loud.parts)
        entry.volumeDb = 0.0f;
    f.states->applyState (loud, 2.0, true, false);
    f.now += 500.0;
    f.states->rampStep();
    // The new ramp runs from -30 to 0: -30 + 30 * 0.25 = -22.5.
    EXPECT_NEAR (f.volume (1), -22.5f, 0.001f);

    auto half = loud;
    half.parts.resize (1);
    half.parts[0].volumeDb = -6.0f;
    f.states->applyState (half, 1.0, true, false);
    // Part 0 goes from -22.5 to -6 in 1 s, so half way it is at -22.5 + 16.5 * 0.5 = -14.25. Had
    // the old ramp of part 1 gone on, that part would now be at -15 rather than -22.5.
    f.now += 500.0;
    f.states->rampStep();
    EXPECT_NEAR (f.volume (0), -14.25f, 0.001f);
    EXPECT_NEAR (f.volume (1), -22.5f, 0.001f);
}

TEST (NamedStates, RecallWritesTheStoredNumbersOfTheFieldsItKnows)
{
    struct Case
    {
        const char* what;
        std::map<juce::String, double> values;
        size_t stateParts;
        int pushes;
    };
    // Surplus entries are skipped: of five, the last two have no part to go to. With two entries,
    // part 2 keeps its 100. The selected part is pushed to the parameters once per recall, not
    // once per field or part, and not at all when no known field was written.
    const std::vector<Case> cases {
        { "known and unknown keys", { { "filterCutoff", 500.0 }, { "noSuchField", 3.0 } }, 2, 1 },
        { "more parts than the template", { { "filterCutoff", 500.0 } }, 5, 1 },
        { "only unknown keys", { { "noSuchField", 3.0 } }, 3, 0 },
        { "no parts", {}, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StatesFixture f;
        for (int i = 0; i < 3; ++i)
            f.part (i).filterCutoff = 100.0f;
        auto state = named ("Numbers");
        for (size_t i = 0; i < c.stateParts; ++i)
        {
            TemplateState::PartEntry entry;
            entry.values = c.values;
            state.parts.push_back (entry);
        }
        EXPECT_EQ (f.states->applyState (state, 0.0, true, false), juce::String());
        EXPECT_EQ (f.pushes, c.pushes);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ (f.part ((int) i).filterCutoff, i < c.stateParts && c.values.count ("filterCutoff") ? 500.0f : 100.0f);
    }
}

// The key goes through the processor's key setter, or straight to the parameters when the
// template is being opened; a running arrangement owns the key and leaves it alone.
TEST (NamedStates, RecallSetsTheArrangementKeyAndTempo)
{
    struct Case
    {
        const char* what;
        bool direct;
        bool arrangementRuns;
        bool keyThroughSetter;
        bool keyThroughParameters;
    };
    for (const auto& c : { Case { "from a recall", false, false, true, false }, Case { "from opening a template", true, false, false, true },
                           Case { "with a running arrangement", false, true, false, false } })
    {
        SCOPED_TRACE (c.what);
        StatesFixture f;
        auto state = named ("Keyed");
        state.key = 5;
        state.mode = 2;
        state.tempoBpm = 88.0f;
        state.arrangement.enabled = c.arrangementRuns;
        // One default change, so that the enabled arrangement has something to run.
        if (c.arrangementRuns)
            state.arrangement.changes.resize (1);
        state.arrangement.outerDuration = 12.0;

        f.states->applyState (state, 0.0, false, c.direct);
        // Opening a template bypasses the schedule hook, yet the outer duration of 12 must still
        // reach the template.
        EXPECT_EQ (f.schedules, c.direct ? 0 : 1);
        EXPECT_DOUBLE_EQ (f.engine.tmpl->keyScaleOuterDurationMeasures, 12.0);
        // Expected in all three cases, so it doesn't depend on who sets the key.
        EXPECT_EQ (f.engine.keyChangeCutCountdown, 16);
        EXPECT_EQ (f.keys.size(), c.keyThroughSetter ? 1u : 0u);
        // count() looks without adding an entry; operator[] would create the very key this line
        // tests for.
        EXPECT_EQ (f.parameters.count (ParamIds::keyRoot) > 0, c.keyThroughParameters);
        if (c.keyThroughParameters)
            EXPECT_FLOAT_EQ (f.parameters[ParamIds::keyMode], 2.0f);
        EXPECT_FLOAT_EQ (f.parameters[ParamIds::tempo], 88.0f);
        EXPECT_EQ (f.applies, 1);
    }
}

TEST (NamedStates, RecallRestartsPlaybackAtTheStatesMeasure)
{
    struct Case
    {
        int restartAtMeasure;
        bool arrangementRuns;
        bool playing;
        bool allowRestart;
        int restart; // 0: none
    };
    // A restart needs both playback and allowRestart. A measure above 0 is used as it stands, even
    // with a running arrangement; with 0 or -3 a running arrangement restarts at 1. With 0 and no
    // arrangement nothing restarts.
    const Case cases[] {
        { 0, false, true, true, 0 }, { 0, true, true, true, 1 }, { 4, false, true, true, 4 },
        { 4, true, false, true, 0 }, { 4, false, true, false, 0 }, { -3, true, true, true, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.restartAtMeasure);
        StatesFixture f;
        f.playing = c.playing;
        auto state = named ("Go", c.restartAtMeasure);
        state.arrangement.enabled = c.arrangementRuns;
        // The change is there in both cases, so `enabled` alone decides whether the arrangement
        // runs.
        state.arrangement.changes.resize (1);
        f.states->applyState (state, 0.0, c.allowRestart, false);
        EXPECT_EQ (f.restarts, c.restart > 0 ? std::vector<int> { c.restart } : std::vector<int> {});
    }
}

TEST (NamedStates, TheLiveSoundDiffersFromTheCurrentStateOnlyBeyondItsTolerance)
{
    struct Case
    {
        const char* what;
        std::function<void (StatesFixture&)> move;
        bool differs;
    };
    // The fixed and the relative tolerance add up. For a gain of -10 that is 0.06 + 0.005 * 10 =
    // 0.11, so -10.1 passes and -10.2 differs; for a cutoff of 1000 it is 0.006 + 5 = 5.006, so
    // 1004 passes and 1006.5 differs. At a stored 0 dB the fixed part is what counts: 0.07 is over
    // 0.06. Mute flags aren't compared.
    const std::vector<Case> cases {
        { "nothing moved", [] (StatesFixture&) {}, false },
        { "the selected part's volume within 0.06 dB and half a percent", [] (StatesFixture& f) { f.parameters[ParamIds::partGain] = -10.1f; }, false },
        { "the selected part's volume beyond it", [] (StatesFixture& f) { f.parameters[ParamIds::partGain] = -10.2f; }, true },
        { "another part's volume beyond it", [] (StatesFixture& f) { f.part (2).gainDb = 0.07f; }, true },
        { "a field within 0.006 and half a percent", [] (StatesFixture& f) { f.part (1).filterCutoff = 1004.0f; }, false },
        { "a field beyond it", [] (StatesFixture& f) { f.part (1).filterCutoff = 1006.5f; }, true },
        { "the tempo beyond it", [] (StatesFixture& f) { f.engine.tmpl->tempoBpm = 120.7; }, true },
        { "the key", [] (StatesFixture& f) { f.engine.tmpl->key = 3; }, true },
        { "a mute flag", [] (StatesFixture& f) { f.engine.partMuted[1] = true; }, false },
        { "the arrangement", [] (StatesFixture& f) { f.engine.tmpl->keyScaleLoopRepeatCount = 2; }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StatesFixture f;
        f.parameters[ParamIds::partGain] = -10.0f;
        f.part (1).filterCutoff = 1000.0f;
        f.engine.tmpl->tempoBpm = 120.0;
        EXPECT_FALSE (f.states->currentStateDiffers()); // no current state yet
        juce::String error;
        ASSERT_TRUE (f.states->storeState ("Here", error));
        EXPECT_FALSE (f.states->currentStateDiffers());
        c.move (f);
        EXPECT_EQ (f.states->currentStateDiffers(), c.differs);
    }
}

TEST (NamedStates, NoDifferenceIsReportedWhileARampRunsOrWithoutTheCurrentState)
{
    StatesFixture f;
    juce::String error;
    ASSERT_TRUE (f.states->storeState ("Loud", error));
    auto quiet = f.states->captureState ("Quiet");
    quiet.parts[1].volumeDb = -20.0f;
    f.stored().push_back (quiet);

    ASSERT_EQ (f.states->recallState ("Quiet", 2.0), juce::String());
    EXPECT_TRUE (f.states->isRamping());
    // Part 1 is still at 0 dB and its target is -20, but a volume on its way to the state doesn't
    // count as a difference.
    EXPECT_FALSE (f.states->currentStateDiffers());
    f.now += 1000.0;
    f.states->rampStep();
    EXPECT_FALSE (f.states->currentStateDiffers());
    f.now += 1000.0;
    f.states->rampStep();
    // The ramp has arrived at -20, so sound and state agree; the move to -10 that follows is a
    // real difference.
    EXPECT_FALSE (f.states->currentStateDiffers());
    f.part (1).gainDb = -10.0f;
    EXPECT_TRUE (f.states->currentStateDiffers());

    // Deleting the current state leaves its name without a state behind it.
    EXPECT_TRUE (f.states->deleteState ("quiet"));
    // "Quiet" was deleted as "quiet", and the current name is cleared although the case differs.
    EXPECT_EQ (f.states->getCurrentStateName(), juce::String());
    EXPECT_FALSE (f.states->currentStateDiffers());
}

TEST (NamedStates, DeletingKeepsTheOrderOfTheOthers)
{
    StatesFixture f;
    for (const auto* name : { "A", "B", "C", "D" })
        f.stored().push_back (named (name));
    // An unknown name returns false and removes nothing. The two that follow take one state from
    // the middle, found despite spaces and case, and one from the end.
    EXPECT_FALSE (f.states->deleteState ("E"));
    EXPECT_TRUE (f.states->deleteState (" b "));
    EXPECT_TRUE (f.states->deleteState ("D"));
    ASSERT_EQ (f.stored().size(), 2u);
    EXPECT_EQ (f.stored()[0].name, "A");
    EXPECT_EQ (f.stored()[1].name, "C");
}
