/*
 * Exercises loading a template through the flow object, from an immediate open to a load that
 * waits for instruments to decode and for the output to fade out. Templates are written into a
 * scratch library on disk, the flow is asked to load them, and the results are read from the
 * processor, the sampler's fade values and the alerts and choosers the seam recorded. Two clocks
 * are at work: decoding runs in real time and needs the message queue pumped, while the fade
 * waiter follows the seam's clock, which moves when a test advances it. The last test renders real
 * audio across a switch and measures the ramps.
 */
#include "TemplateFlowTestSupport.h"
#include "editor/templates/TemplateMenu.h"
#include "processor/HostTransport.h"
#include "processor/TemplatePreloadCache.h"

using namespace TemplateFlowTest;

namespace
{
// A sine of `seconds` made by sox as a one-zone instrument over the whole keyboard.
juce::File sineInstrument (const juce::File& folder, const juce::String& name, double seconds = 2.0)
{
    // The wav and the JSON go side by side because the zone names its file without a folder. Root
    // note 69 is the A at 440 Hz, so key 69 sounds the sine at the pitch it was made with. The
    // checks are EXPECT because ASSERT can't be used in a function that returns a value.
    const auto wav = folder.getChildFile (name + ".wav");
    EXPECT_EQ (TestSupport::runProcess ({ "sox", "-n", "-r", "48000", "-b", "16", "-c", "1", wav.getFullPathName(), "synth",
                                          juce::String (seconds), "sine", "440", "vol", "0.5" }).exitCode, 0);
    const auto file = folder.getChildFile (name + ".json");
    file.replaceWithText ("{\"name\": \"" + name + "\", \"zones\": [{\"file\": \"" + name
                          + ".wav\", \"rootNote\": 69, \"loNote\": 0, \"hiNote\": 127}]}");
    return file;
}

// A template under the library with a part per instrument given (more parts play none).
juce::File templateWith (ScratchLibrary& lib, const juce::String& path, int parts, const juce::StringArray& instruments,
                         double tempo = 120.0)
{
    // The library helper writes the parts without instruments, so the file is read back, given its
    // instruments and saved over itself. The loop stops at the shorter of the two counts: 3 parts
    // with 1 path leaves parts 2 and 3 without an instrument, and surplus paths are ignored.
    const auto file = lib.add (path, parts, {}, {}, tempo);
    juce::String error;
    auto t = GenerativeTemplate::loadFromFile (file, error);
    EXPECT_TRUE (t.has_value()) << error;
    for (int i = 0; i < instruments.size() && i < parts; ++i)
        t->parts[(size_t) i].instrument = juce::File (instruments[i]);
    EXPECT_TRUE (t->saveToFile (file, error)) << error;
    return file;
}

// Runs the message loop by hand until the condition holds, for work that finishes in real time and
// reports back through a message. The limit is wall-clock time and has nothing to do with the
// seam's clock. The condition is tested first, so one that already holds returns true without
// dispatching anything.
bool pumpUntil (std::function<bool()> condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // With true the call returns at once when no message is queued; the 1 ms sleep then keeps
        // the loop from spinning and leaves time to the decoding thread.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// One flow with its library and instrument folder, built afresh for each case so that no cache,
// recent list or fade value carries over.
struct LoadRun
{
    // Starts from a committed state, so the fixture's own part doesn't count as an unsaved change.
    LoadRun() { f.processor->commitEdit(); }

    // Moves the seam's clock on in ticks, letting the preload jobs report back in between.
    void advance (double ms)
    {
        // Whole ticks of 16 ms, rounded up: 48 gives three ticks, 50 would give four and move the
        // clock by 64. Pending messages are delivered before each tick, so a preload that has just
        // finished is known to the waiter when its timer fires.
        for (double t = 0; t < ms; t += 16.0)
        {
            ToolWindowTest::pumpPending();
            f.seam.advance (16.0);
        }
    }

    // The cache is searched by full path, so the file has to be the same path that was loaded.
    bool cached (const juce::File& file) { return f.processor->getTemplatePreloadCache().indexOf (file.getFullPathName()) >= 0; }
    // Empty while no template file is open, which the chooser test relies on.
    juce::String current() { return f.processor->getCurrentTemplateFile().getFileNameWithoutExtension(); }
    SamplerEngine& sampler() { return f.processor->getSampler(); }

    // Declared ahead of the fixture so that the folders are created before the processor and
    // outlive it.
    ScratchLibrary lib;
    TestSupport::TempFolder instruments;
    FlowFixture f { 1 };
};
} // namespace

// A load with preloading asked for must still open within the call when it has neither a decode
// nor a fade to wait for. Nothing is pumped or advanced between the call and the checks, so an
// open that came a tick later would fail.
TEST (TemplateLoadFlow, OpensAtOnceWhenNothingIsToWaitFor)
{
    const struct
    {
        const char* name;
        bool withInstrument, preloadedBefore;
    } cases[] = {
        { "nothing to decode", false, false },
        { "already preloaded", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoadRun r;
        juce::StringArray paths;
        if (c.withInstrument)
            paths.add (sineInstrument (r.instruments.dir, "A").getFullPathName());
        const auto file = templateWith (r.lib, "Dawn/Dawn.vtp", 2, paths);
        if (c.preloadedBefore)
        {
            // Preloads through the processor, not the flow, so the cache entry belongs to somebody
            // else when the load comes.
            bool done = false;
            ASSERT_EQ (r.f.processor->preloadTemplate (file, {}, [&done] { done = true; }), "");
            ASSERT_TRUE (pumpUntil ([&done] { return done; }));
        }
        // Stopped playback is what rules out the fade: while playing, even a template without
        // instruments waits, as the fade test below shows.
        r.f.processor->setPlaying (false);
        r.f.flow->loadTemplateFile (file, true);
        EXPECT_EQ (r.current(), "Dawn");
        EXPECT_EQ (r.f.flow->getPendingTemplateName(), "");
        EXPECT_FALSE (r.f.flow->getTemplateFadeWaiter().isTimerRunning());
        EXPECT_EQ (r.sampler().fadeTarget.load(), 1.0f);
        // An entry made before the load must survive it; the next test checks the opposite, that
        // an entry the load made itself is gone after the open.
        EXPECT_EQ (r.cached (file), c.preloadedBefore) << "only a preload of this load is forgotten";
        EXPECT_FALSE (r.f.processor->isTemplateModified());
        EXPECT_TRUE (r.f.processor->getRecentTemplates().contains (file.getFullPathName()));
    }
}

// The decode comes first and the fade second: while the instrument is being read the old template
// goes on at full level, and the name of the new one is shown as pending. Both the playing and the
// stopped case have to wait, but a fade belongs to the playing one.
TEST (TemplateLoadFlow, WaitsForTheDecodeBeforeOpening)
{
    for (const auto playing : { false, true })
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        LoadRun r;
        const auto file = templateWith (r.lib, "Dawn/Dawn.vtp", 1, { sineInstrument (r.instruments.dir, "A").getFullPathName() });
        r.f.processor->setTemplateFadeSeconds (2.0f);
        r.f.processor->setPlaying (playing);
        // Taken before the load so that the check below counts the one title update the load
        // causes, whatever the setup caused.
        const auto titles = r.f.host.titleUpdates;
        r.f.flow->loadTemplateFile (file, true);
        // Once the template is open the checks on the waiting state mean nothing, so the case is
        // recorded as failed and the loop goes on to the other one.
        if (r.current() == "Dawn")
        {
            ADD_FAILURE() << "opened before the decode was done";
            continue;
        }
        EXPECT_EQ (r.f.flow->getPendingTemplateName(), "Dawn");
        EXPECT_EQ (r.f.host.titleUpdates, titles + 1);
        EXPECT_TRUE (r.f.processor->isTemplatePreloading (file));
        EXPECT_EQ (r.sampler().fadeTarget.load(), 1.0f) << "the output is untouched until the decode is done";

        // Decoding doesn't follow the seam's clock, so its end is awaited in real time before any
        // tick is given.
        ASSERT_TRUE (pumpUntil ([&] { return ! r.f.processor->isTemplatePreloading (file); }));
        r.sampler().fadeLevel.store (0.0f);   // as if the fade had reached silence
        // Three ticks let the waiter notice both the finished decode and the silent level, far
        // short of the 2 s the fade would take.
        r.advance (48);
        EXPECT_EQ (r.current(), "Dawn");
        EXPECT_EQ (r.f.flow->getPendingTemplateName(), "");
        EXPECT_FALSE (r.cached (file));
        EXPECT_EQ (r.sampler().fadeTarget.load(), 1.0f);
        // The stopped case still reads 1.0, which shows that the 2 s setting was not handed to the
        // sampler.
        EXPECT_EQ (r.sampler().fadeSeconds.load(), playing ? 2.0f : 1.0f) << "a fade only while playing";
        EXPECT_GT (r.f.host.blinkUpdates, 0);
    }
}

// The open comes at whichever is first, a level low enough to count as silence or a time limit.
// For a 2 s fade the limit lies near 2400 ms, 400 ms beyond the ramp. No audio is rendered here,
// so the level stays where the test puts it and each way out can be forced: 0.002 passes as
// silence at the next tick, 0.5 has to run into the limit.
TEST (TemplateLoadFlow, FadesOutOpensAtSilenceOrTheLimitAndFadesIn)
{
    const struct
    {
        const char* name;
        float level;            // what the fade reaches
        double opensAfterMs;    // on the seam's clock, from the load
    } cases[] = {
        { "silence reached", 0.002f, 16.0 },
        { "the fade never gets there", 0.5f, 2400.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoadRun r;
        // Neither template has an instrument, so there is nothing to decode and the fade alone
        // holds up the open. One part against three tells afterwards which of them was opened.
        const auto first = templateWith (r.lib, "Dawn/Dawn.vtp", 1, {});
        const auto second = templateWith (r.lib, "Dusk/Dusk.vtp", 3, {});
        r.f.processor->setTemplateFadeSeconds (2.0f);
        r.f.processor->setPlaying (true);

        r.f.flow->loadTemplateFile (first, true);
        EXPECT_EQ (r.f.flow->getPendingTemplateName(), "Dawn");
        EXPECT_EQ (r.sampler().fadeTarget.load(), 0.0f);
        EXPECT_EQ (r.sampler().fadeSeconds.load(), 2.0f);
        // Stands in for the audio thread, which would otherwise move the level towards the target.
        r.sampler().fadeLevel.store (c.level);

        // A second load while the first waits replaces what opens; the fade goes on.
        r.f.seam.advance (8.0);
        r.f.flow->loadTemplateFile (second, true);
        EXPECT_EQ (r.f.flow->getPendingTemplateName(), "Dusk");

        // Starts at 8 because the clock already moved that far before the second load; the time is
        // counted from the first one, when the fade began.
        double waited = 8.0;
        // Steps of 1 ms find the moment of opening more finely than the 16 ms tick, and the 5000
        // ms bound ends the loop if the template never opens.
        while (r.current() != "Dusk" && waited < 5000.0)
        {
            r.f.seam.advance (1.0);
            waited += 1.0;
        }
        // The tolerance is one tick, since the waiter can react no sooner than its next timer
        // call.
        EXPECT_NEAR (waited, c.opensAfterMs, 16.0);
        EXPECT_EQ (r.f.processor->getPartCount(), 3);
        EXPECT_EQ (r.f.processor->getRecentTemplates().indexOf (first.getFullPathName()), -1) << "the first never opened";
        EXPECT_EQ (r.sampler().fadeTarget.load(), 1.0f);
        EXPECT_EQ (r.sampler().fadeSeconds.load(), 2.0f);
        EXPECT_EQ (r.f.flow->getPendingTemplateName(), "");
        // No timer call may be left in the seam once the switch is done, or the waiter would still
        // be running.
        EXPECT_EQ (r.f.seam.pendingCalls(), 0);
    }
}

// A wait can be cut short by closing the editor or by replacing the template another way. In each
// case the faded output has to come back, and quickly, in 0.05 s instead of the 2 s set for a
// switch, while the waiting template must not open later.
TEST (TemplateLoadFlow, AWaitingChangeEndsWithTheFlowOrANewTemplate)
{
    const struct
    {
        const char* name;
        const char* answer;   // how the wait ends
    } cases[] = {
        { "the editor closes", "close" },
        { "New Template", "new" },
        { "Reset Template", "reset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoadRun r;
        // Four parts, a count that none of the three endings leaves behind, so the part count
        // gives away a late open.
        const auto file = templateWith (r.lib, "Dawn/Dawn.vtp", 4, {});
        r.f.processor->setTemplateFadeSeconds (2.0f);
        r.f.processor->setPlaying (true);
        r.f.flow->loadTemplateFile (file, true);
        ASSERT_TRUE (r.f.flow->getTemplateFadeWaiter().isTimerRunning());
        // Ten ticks into the wait, well before the limit of about 2400 ms, so the fade is still
        // under way when it is interrupted.
        r.advance (160);

        const juce::String how (c.answer);
        if (how == "close")
            r.f.flow.reset();
        else if (how == "new")
            r.f.flow->startNewTemplate (false);
        else
        {
            // Reset asks for confirmation first; the alert just added is the last in the list, and
            // 1 confirms it.
            r.f.flow->resetGenerativeTemplate();
            r.f.seam.answerAlert (r.f.seam.alerts.size() - 1, 1);
        }
        EXPECT_EQ (r.sampler().fadeTarget.load(), 1.0f);
        EXPECT_EQ (r.sampler().fadeSeconds.load(), 0.05f);
        // Meets both conditions for opening, silence and a clock far past the limit, so a wait
        // that was still alive would open the template now.
        r.sampler().fadeLevel.store (0.0f);
        r.f.seam.advance (5000.0);
        EXPECT_NE (r.current(), "Dawn") << "the waiting template opened after all";
        EXPECT_NE (r.f.processor->getPartCount(), 4);
        // The flow no longer exists after the close case, so it can't be asked for its pending
        // name.
        if (r.f.flow != nullptr)
            EXPECT_EQ (r.f.flow->getPendingTemplateName(), "");
    }
}

// An empty file, a folder and a missing path are passed over without a word, whereas a file that
// exists but can't be read as a template brings an alert. Both hold with and without preloading.
TEST (TemplateLoadFlow, IgnoresWhatIsNoFileAndReportsAFailedOpen)
{
    LoadRun r;
    const auto damaged = r.lib.templates.getChildFile ("Bad/Bad.vtp");
    ASSERT_TRUE (damaged.getParentDirectory().createDirectory());
    // JSON cut off in the middle: it is a real file, so it gets past the check for one and fails
    // when it is parsed.
    ASSERT_TRUE (damaged.replaceWithText ("{ \"parts\": [ { \"name\": "));
    for (const auto& file : { juce::File(), r.lib.templates, r.lib.templates.getChildFile ("missing.vtp") })
        for (const auto preload : { false, true })
            r.f.flow->loadTemplateFile (file, preload);
    EXPECT_TRUE (r.f.seam.alerts.empty());
    // No title update means that none of the six calls even marked a template as pending.
    EXPECT_EQ (r.f.host.titleUpdates, 0);

    for (const auto preload : { false, true })
    {
        r.f.flow->loadTemplateFile (damaged, preload);
        EXPECT_EQ (r.f.seam.lastAlert().request.title, "Couldn't load template");
        EXPECT_NE (r.f.seam.lastAlert().request.message, "");
        // The fixture's single part is still there, so a failed open leaves the old template in
        // place.
        EXPECT_EQ (r.f.processor->getPartCount(), 1);
    }
}

// Instruments that can't be found don't stop the open: the template loads, its parts stay silent,
// and one alert names all three of them.
TEST (TemplateLoadFlow, ListsTheMissingInstruments)
{
    LoadRun r;
    juce::StringArray gone;
    for (int i = 0; i < 3; ++i)
        gone.add (r.lib.root.getChildFile ("gone" + juce::String (i) + ".vin").getFullPathName());
    const auto file = templateWith (r.lib, "Lost/Lost.vtp", 3, gone);
    r.f.flow->loadTemplateFile (file, false);
    EXPECT_EQ (r.current(), "Lost");
    ASSERT_EQ (r.f.seam.alerts.size(), 1u);
    const auto& alert = r.f.seam.lastAlert().request;
    EXPECT_EQ (alert.title, "Instrument(s) not found");
    EXPECT_TRUE (alert.message.startsWith ("Couldn't find the instrument for 3 part(s) - they've been left disabled (silent)"));
    // The list follows the first blank line of the message, with one line per missing instrument
    // in part order.
    const auto lines = juce::StringArray::fromLines (alert.message.fromFirstOccurrenceOf ("\n\n", false, false));
    EXPECT_EQ (lines.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (lines[i].contains ("gone" + juce::String (i))) << lines[i];
    // Channels count from 1, so parts 0 to 2 sit on channels 1 to 3.
    for (int channel = 1; channel <= 3; ++channel)
        EXPECT_FALSE (r.f.processor->getSampler().hasChannelInstrument (channel));
}

// The question comes up when the DAW has reported a tempo and the template's differs from it
// noticeably: 90 against 120 asks, 120.4 against 120 does not and simply follows the DAW. Answer 2
// keeps the template's tempo, while 1 and also 0, the cancel, follow the DAW.
TEST (TemplateLoadFlow, AsksWhichTempoWhenTheDawDisagrees)
{
    const struct
    {
        bool hostTempo;
        double templateTempo;
        int answer;   // -1: no question expected
        const char* follow;
        const char* keep;
        bool useTemplateTempo;
    } cases[] = {
        { false, 90.0, -1, "", "", false },
        { true, 120.4, -1, "", "", false },
        { true, 90.0, 2, "Follow the DAW (120 BPM)", "Use the template's (90 BPM)", true },
        { true, 92.5, 1, "Follow the DAW (120 BPM)", "Use the template's (92.5 BPM)", false },
        { true, 90.0, 0, "Follow the DAW (120 BPM)", "Use the template's (90 BPM)", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.templateTempo);
        LoadRun r;
        ProcessorTest::ScriptedPlayHead head;
        if (c.hostTempo)
        {
            head.set (120.0, 0.0, false);
            // The transport learns the DAW's tempo by reading a block's play head; without this
            // call it has none to compare with.
            r.f.processor->getHostTransport().readHostTransport (&head, 512, 48000.0);
        }
        // Set to the opposite of most expected results, so a false afterwards shows that the load
        // or the answer changed it.
        r.f.processor->getHostTransport().setUseTemplateTempo (true);
        const auto file = templateWith (r.lib, "T/T.vtp", 1, {}, c.templateTempo);
        r.f.flow->loadTemplateFile (file, false);
        if (c.answer < 0)
        {
            EXPECT_TRUE (r.f.seam.alerts.empty());
            if (c.hostTempo)
                EXPECT_FALSE (r.f.processor->getHostTransport().getUseTemplateTempo());
            continue;
        }
        ASSERT_EQ (r.f.seam.alerts.size(), 1u);
        const auto& alert = r.f.seam.lastAlert();
        EXPECT_EQ (alert.request.title, "Which tempo?");
        EXPECT_EQ (alert.request.icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (FlowFixture::buttonsOf (alert), juce::String (c.follow) + "=1, " + c.keep + "=2, Cancel=0");
        EXPECT_TRUE (alert.request.message.startsWith ("This template is at " + TemplateFileFlow::formatBpm (c.templateTempo)
                                                       + " and your DAW is at 120 BPM.\n\n"));
        // The DAW moves from 120 to 121 while the question is open. The tempo stored with the
        // choice must be the one at the time of the answer, not the one in the message.
        head.set (121.0, 0.0, false);
        r.f.processor->getHostTransport().readHostTransport (&head, 512, 48000.0);
        r.f.seam.answerAlert (0, c.answer);
        EXPECT_EQ (r.f.processor->getHostTransport().getUseTemplateTempo(), c.useTemplateTempo);
        EXPECT_EQ (r.f.processor->getHostTransport().getTempoAtChoice(), 121.0) << "the DAW's tempo when answered";
    }
}

// One decimal is the normal form, so 90.06 reads 90.1. Where one decimal would round to a whole
// number, as with 120.04 and 119.96, two are kept, so that neither is shown as 120. Very large
// values fall into exponent form with six significant digits.
TEST (TemplateLoadFlow, WritesTempiLikeTheDaw)
{
    const struct
    {
        double bpm;
        const char* text;
    } cases[] = { { 120.0, "120 BPM" }, { 120.04, "120.04 BPM" }, { 92.5, "92.5 BPM" }, { 90.06, "90.1 BPM" },
                  { 119.96, "119.96 BPM" }, { 1234567.0, "1.23457e+06 BPM" } };
    for (const auto& c : cases)
        EXPECT_EQ (TemplateFileFlow::formatBpm (c.bpm), c.text) << c.bpm;
}

// Choosing a folder must leave the state as it was, and the chooser can then be opened again for a
// real file.
TEST (TemplateLoadFlow, TheOpenChooserStartsInTheLibrary)
{
    LoadRun r;
    const auto file = templateWith (r.lib, "Dawn/Dawn.vtp", 2, {});
    r.f.flow->chooseGenerativeTemplate();
    ASSERT_EQ (r.f.seam.choosers.size(), 1u);
    const auto& request = r.f.seam.lastChooser().request;
    EXPECT_EQ (request.title, "Select a Generative Template (.vtp)");
    EXPECT_EQ (request.patterns, "*.vtp;*.json");
    EXPECT_EQ (request.startFile, r.lib.templates);
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    r.f.seam.answerChooser (0, { r.lib.templates });   // a folder: nothing
    EXPECT_EQ (r.current(), "");
    r.f.flow->chooseGenerativeTemplate();
    // Index 1 is the second chooser; the first was used up by the folder.
    r.f.seam.answerChooser (1, { file });
    EXPECT_EQ (r.current(), "Dawn");
}

// The output around a faded switch, rendered block by block with the seam's clock moving 10 ms
// per 480-sample block, so that the waiter sees the time the audio took. A key held on a part that
// plays nothing of its own gives a steady tone; it is struck again once the new template is open.
TEST (TemplateLoadFlow, TheSwitchIsSilentBetweenTwoSecondRamps)
{
    LoadRun r;
    auto& p = *r.f.processor;
    // At 12 s the tone outlasts either strike of the key, so its end can't be mistaken for a fade.
    const auto sine = sineInstrument (r.instruments.dir, "Tone", 12.0).getFullPathName();
    const auto drone = [&] (const juce::String& path)
    {
        const auto file = templateWith (r.lib, path, 1, { sine });
        juce::String error;
        auto t = GenerativeTemplate::loadFromFile (file, error);
        t->parts[0].kind = PartKind::Drum;   // no lanes: it plays nothing of its own
        t->parts[0].drumLanes.clear();
        EXPECT_TRUE (t->saveToFile (file, error)) << error;
        return file;
    };
    const auto dawn = drone ("Dawn/Dawn.vtp"), dusk = drone ("Dusk/Dusk.vtp");
    juce::String error;
    // Opened through the processor directly, so the starting template involves no wait and no
    // fade.
    ASSERT_TRUE (p.openTemplateFile (dawn, error, true)) << error;
    p.prepareToPlay (48000.0, 480);
    p.setTemplateFadeSeconds (2.0f);
    p.setPlaying (true);

    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    // Room for 12 s or 1200 blocks; the loops below render at most 1000, so the recording is not
    // cut short.
    juce::AudioBuffer<float> take (1, 48000 * 12);
    int written = 0, switchedAt = -1;
    bool soundsAtSwitch = false;   // told on a failure: whether the new template's instrument was in place
    const auto render = [&]
    {
        // Emptied for each block, since the buffer is reused and the notes come in through the
        // keyboard state.
        midi.clear();
        p.processBlock (block, midi);
        if (written + 480 <= take.getNumSamples())
        {
            take.copyFrom (0, written, block, 0, 0, 480);
            written += 480;
        }
        // The clock moves after the block has been rendered and stored, so the waiter judges the
        // level that block reached, and a switch falls exactly on a block boundary.
        r.f.seam.advance (10.0);
        ToolWindowTest::pumpPending();
    };

    p.keyboardState.noteOn (1, 69, 0.8f);
    // One second at full level before the load gives the measurement a steady part to compare
    // with.
    for (int i = 0; i < 100; ++i)
        render();
    r.f.flow->loadTemplateFile (dusk, true);
    EXPECT_EQ (r.f.flow->getPendingTemplateName(), "Dusk");
    // The blocks below move the seam's clock far faster than real time, so on a busy machine the
    // fade could end long before the decoding thread is even scheduled; the ramps are measured here,
    // so the preload is let finish first, as it does within the 2 s fade in use.
    for (int i = 0; i < 2000 && p.isTemplatePreloading (dusk); ++i)
        ToolWindowTest::pumpFor (5);
    ASSERT_FALSE (p.isTemplatePreloading (dusk)) << "the preload never finished";
    for (int i = 0; i < 900 && written < take.getNumSamples() - 480; ++i)
    {
        render();
        if (switchedAt < 0 && r.current() == "Dusk")
        {
            // The switch happened in the clock step after the last block was stored, so this is
            // the index of the first sample the new template can sound in.
            switchedAt = written;
            soundsAtSwitch = p.getSampler().hasChannelInstrument (1);
            p.keyboardState.noteOff (1, 69, 0.0f);
            p.keyboardState.noteOn (1, 69, 0.8f);
        }
        // Three seconds hold the whole 2 s fade-in and a second of steady tone after it.
        if (switchedAt >= 0 && written - switchedAt >= 48000 * 3)
            break;
    }
    ASSERT_GT (switchedAt, 0) << "the new template never opened";
    ASSERT_GE (written - switchedAt, 48000 * 3) << "the take ends less than 3 s after the switch at sample " << switchedAt;
    p.keyboardState.allNotesOff (1);

    const auto wav = r.instruments / "switch.wav";
    {
        // The block closes the writer before the tool runs, because the wav is complete only once
        // the writer is destroyed. The writer takes over the stream, hence the release.
        auto stream = wav.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.release(), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (take, 0, written));
    }
    const auto run = TestSupport::runPythonTool ("fade_envelope.py", { wav.getFullPathName(), juce::String (switchedAt) });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto result = juce::JSON::parse (run.output);
    // Guards the other checks: a take without any tone would pass the silence check too.
    EXPECT_GT ((double) result["steady"], 0.05) << run.output;
    EXPECT_NEAR ((double) result["fadeOut"], 2.0 * 0.94, 0.05) << run.output;   // 97 % to 3 % of a linear 2 s ramp
    // A straight ramp is at half level in the middle of its time; a curved one would miss this
    // even with the right length.
    EXPECT_NEAR ((double) result["outMiddle"], 0.5, 0.06) << run.output;
    EXPECT_LT ((double) result["silence"], 0.003) << run.output;
    // The span is 97 % of the 2 s ramp, 1.94 s, against 94 % or 1.88 s for the fade-out.
    EXPECT_NEAR ((double) result["fadeIn"], 2.0 * 0.97, 0.05) << run.output << "instrument at the switch: " << soundsAtSwitch;
    EXPECT_NEAR ((double) result["inMiddle"], 0.5, 0.06) << run.output << "instrument at the switch: " << soundsAtSwitch;
}
