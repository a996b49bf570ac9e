/*
 * Runs a TemplatePreloader against a real SamplerEngine and TemplatePreloadCache, on template
 * files written to a temporary folder. A request that needs decoding finishes later, so the cases
 * pump JUCE's message loop until a counter raised by onDone, or the preloader's own state, shows
 * the end of the run. What happened in between is read from the log lines that the hooks collect
 * and from the entries left in the cache. Each case gets a rig of its own, so the cache and the
 * log start empty, while the instrument files are shared by all cases.
 */
#include "processor/TemplatePreloader.h"

#include "engine/GenerativeTemplate.h"
#include "library/InstrumentJson.h"
#include "library/SfzReader.h"
#include "SineInstruments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

// The framework's own step of its message loop (its modal loops are not compiled in).
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
using ProcessorTest::SineInstruments;

// The hooks capture this, so a rig has to stay at the address where it was built; the cases take
// it by reference.
struct Rig
{
    Rig()
    {
        sampler.setInstrumentReaders ({ SfzReader::read, InstrumentJson::read });
        TemplatePreloader::Hooks hooks;
        // clearFirst empties the report alone. everyLine goes on growing until a case clears it,
        // so a count taken from it covers every run since then.
        hooks.log = [this] (const juce::String& line, bool clearFirst)
        {
            if (clearFirst)
                report.clear();
            report.add (line);
            everyLine.add (line);
        };
        // Keeps the latest problem only; a second report replaces the first.
        hooks.reportProblem = [this] (const juce::String& text) { problem = text; };
        hooks.millisecondsNow = [] { return juce::Time::getMillisecondCounterHiRes(); };
        preloader = std::make_unique<TemplatePreloader> (sampler, cache, lifetime, std::move (hooks));
    }

    // A template whose part i plays instruments[i] on channel i + 1.
    juce::File templateOf (const juce::String& name, const juce::StringArray& instruments)
    {
        // The same name gives the same file, so calling this twice with "Song" edits that template
        // in place. The cases about changed templates depend on it.
        GenerativeTemplate t;
        t.name = name;
        for (int i = 0; i < instruments.size(); ++i)
        {
            GenerativePart part;
            // Channels count from 1: with { A, B }, A is looked up in the cache on channel 1 and B
            // on channel 2.
            part.midiChannel = i + 1;
            part.instrument = juce::File (instruments[i]);
            t.parts.push_back (part);
        }
        const auto file = temp / (name + ".vtp");
        juce::String error;
        // A failed save is noted but doesn't end the case, since gtest's fatal assertions can't be
        // used in a function that returns a value.
        EXPECT_TRUE (t.saveToFile (file, error)) << error;
        return file;
    }

    // Pumps the message loop until the condition holds (or 20 s pass).
    bool waitFor (std::function<bool()> condition)
    {
        // The condition is tested before anything is dispatched, so one that already holds returns
        // at once with the queue untouched. The time limit is looked at between messages only; a
        // callback that blocks the message thread is not interrupted by it.
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            // False means that no message was waiting. The short sleep then leaves the processor
            // to the decoding instead of spinning on an empty queue.
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    // Lets whatever is still queued arrive.
    void settle()
    {
        // Runs for the whole 300 ms even when the queue is empty, because a decode still going on
        // may post its result later. Checks that something did not happen are made after this
        // wait.
        const auto end = juce::Time::getMillisecondCounter() + 300;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    int linesContaining (const juce::String& text) const
    {
        // Counts lines, not occurrences: a line holding the text twice adds 1. The comparison is
        // case-sensitive.
        int count = 0;
        for (const auto& line : everyLine)
            count += line.contains (text) ? 1 : 0;
        return count;
    }

    // Declared first and so destroyed last: the folder object outlives the preloader, the cache
    // and the sampler.
    TestSupport::TempFolder temp;
    SamplerEngine sampler;
    TemplatePreloadCache cache;
    // Stands for the owner being alive. A case can reset it while the preloader object itself
    // still exists, which separates the end of the owner from the destruction of the preloader.
    std::shared_ptr<bool> lifetime = std::make_shared<bool> (true);
    // Built in the constructor's body, once the hooks are filled in. Being declared after the
    // sampler, the cache and the lifetime, it is destroyed before them.
    std::unique_ptr<TemplatePreloader> preloader;
    juce::StringArray report, everyLine;
    juce::String problem;
};
} // namespace

// The cases run in one test over one set of instrument files, so a case that changes a file leaves
// it changed for those after it. This does no harm because each rig starts with an empty cache and
// has no earlier file time to compare with.
TEST (TemplatePreloader, EdgeCases)
{
    SineInstruments sines (3);
    const auto& A = sines.paths[0];
    const auto& B = sines.paths[1];
    const auto& C = sines.paths[2];

    // The run functions capture the instrument paths by reference, so they are usable only inside
    // this test.
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> run;
    };

    const Case cases[] = {
        { "all cached: onDone before the call returns, nothing logged",
          [&] (Rig& rig)
          {
              const auto file = rig.templateOf ("Song", { A, B });
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              // The callback refers to a local counter. Waiting for it here also makes sure that
              // it has run before the counter goes out of scope.
              ASSERT_TRUE (rig.waitFor ([&] { return done == 1; }));
              EXPECT_EQ (rig.linesContaining (") decoded after"), 2);
              // From here on the log holds the second request alone, so the check for an empty log
              // below says nothing about the first.
              rig.everyLine.clear();

              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              // No message is dispatched between the call and this check. A callback that was
              // merely posted to the loop would leave the counter at 1.
              EXPECT_EQ (done, 2) << "called before preloadTemplate returned";
              EXPECT_TRUE (rig.everyLine.isEmpty());
              ASSERT_EQ (rig.cache.indexOf (file.getFullPathName()), 0);
              EXPECT_EQ (rig.cache[0].instruments.size(), 2u);
          } },
        { "the same template twice while it runs: one decode, both onDone once, after the last",
          [&] (Rig& rig)
          {
              const auto file = rig.templateOf ("Song", { A, B, C });
              // Two counters, because a sum of 2 could also come from one callback that ran twice.
              // The wait uses the sum, and the checks after settle() tell the two apart and catch
              // a late third call.
              int first = 0, second = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++first; }), juce::String());
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++second; }), juce::String());
              ASSERT_TRUE (rig.waitFor ([&] { return first + second == 2; }));
              rig.settle();
              EXPECT_EQ (first, 1);
              EXPECT_EQ (second, 1);
              EXPECT_EQ (rig.linesContaining (") decoded after"), 3);
              // A single start line shows that the second request joined the running preload
              // instead of starting its own.
              EXPECT_EQ (rig.linesContaining ("instruments to decode"), 1);
          } },
        { "two templates sharing an instrument on a channel, preloaded together, decode it once",
          [&] (Rig& rig)
          {
              // A is the first part of both templates and so on channel 1 in both. B and C are
              // both on channel 2 but are different instruments, which leaves three decodes for
              // four parts.
              const auto one = rig.templateOf ("One", { A, B });
              const auto two = rig.templateOf ("Two", { A, C });
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (one, {}, [&] { ++done; }), juce::String());
              ASSERT_EQ (rig.preloader->preloadTemplate (two, {}, [&] { ++done; }), juce::String());
              ASSERT_TRUE (rig.waitFor ([&] { return done == 2; }));
              EXPECT_EQ (rig.linesContaining ("A.json (0 MB on disk) decoded"), 1);
              EXPECT_EQ (rig.linesContaining ("VESK preload \"One\": A.json"), 1) << "under the first template's name";
              ASSERT_EQ (rig.cache.size(), 2);
              // An entry lists its instruments in the order their decodes finished.
              auto soundsOf = [&] (const juce::File& file, const juce::String& instrument)
              {
                  for (const auto& i : rig.cache[rig.cache.indexOf (file.getFullPathName())].instruments)
                      if (i.path == instrument)
                          return i.sounds;
                  return decltype (TemplatePreloadCache::CachedInstrument::sounds) {};
              };
              const auto sharedOne = soundsOf (one, A);
              // Has to come before the comparison: if A were missing from both entries, two nulls
              // would compare equal.
              ASSERT_NE (sharedOne, nullptr);
              // The same pointer, not merely equal contents: both entries share one set of decoded
              // sounds.
              EXPECT_EQ (sharedOne, soundsOf (two, A));
              ASSERT_NE (soundsOf (one, B), nullptr);
              ASSERT_NE (soundsOf (two, C), nullptr);
              // The shared sounds count once. The sum is A + B + C, not A + B + A + C.
              EXPECT_EQ (rig.cache.sumSampleMemory(),
                         sharedOne->totalBytes + soundsOf (one, B)->totalBytes + soundsOf (two, C)->totalBytes);
          } },
        { "an instrument saved after caching is decoded again",
          [&] (Rig& rig)
          {
              const auto file = rig.templateOf ("Song", { A, B });
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              ASSERT_TRUE (rig.waitFor ([&] { return done == 1; }));

              // Changes the modification time of B and nothing else. The new time lies before the
              // old one, so a file that looks older than its cached copy counts as changed too.
              juce::ChildProcess touch;
              ASSERT_TRUE (touch.start (juce::StringArray { "touch", "-d", "2021-03-04 05:06:07", B }));
              // The new time must be on disk before the next request looks at the file.
              touch.waitForProcessToFinish (5000);
              rig.everyLine.clear();
              // The template file is the same as before, so the change has to be noticed by
              // looking at the instruments behind the cached entry.
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              ASSERT_TRUE (rig.waitFor ([&] { return done == 2; }));
              EXPECT_TRUE (rig.everyLine[0].endsWith ("1 instruments to decode, low memory off")) << rig.everyLine[0];
              EXPECT_EQ (rig.linesContaining ("B.json (0 MB on disk) decoded"), 1);
              EXPECT_EQ (rig.linesContaining ("A.json"), 0);
              EXPECT_NE (rig.cache.find (B, 2), nullptr);
          } },
        { "a cached template file of the same size and time is not read again; a changed size or time is",
          [&] (Rig& rig)
          {
              const auto file = rig.templateOf ("Song", { A });
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              ASSERT_TRUE (rig.waitFor ([&] { return done == 1; }));
              // Taken after the first preload, so these are the values of the file that was read
              // into the cache.
              const auto size = file.getSize();
              const auto time = file.getLastModificationTime();

              // Another instrument, written so that size and time stay: only a read would see it.
              rig.templateOf ("Song", { B });
              // Holds because the paths of A and B are equally long. With another size the next
              // request would read the file, and the case would no longer show what an unchanged
              // stamp does.
              ASSERT_EQ (file.getSize(), size);
              // Writing the file moved its time, so it is put back.
              ASSERT_TRUE (file.setLastModificationTime (time));
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              EXPECT_EQ (done, 2) << "answered from the cache";
              EXPECT_FALSE (rig.preloader->isPreloading (file.getFullPathName()));

              // The same content a minute later: read, and the new instrument decoded.
              ASSERT_TRUE (file.setLastModificationTime (time + juce::RelativeTime::minutes (1)));
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              // Asked before any message is dispatched, while the run that the changed time
              // started is still listed.
              EXPECT_TRUE (rig.preloader->isPreloading (file.getFullPathName()));
              ASSERT_TRUE (rig.waitFor ([&] { return done == 3; }));
              // B is now the template's first part, hence channel 1.
              EXPECT_NE (rig.cache.find (B, 1), nullptr);

              // A longer path at the old time: read as well.
              const auto longer = juce::File (C).getSiblingFile ("Longer name.json");
              // A copy of C is a valid instrument under a longer path; that path is what makes the
              // template file grow.
              ASSERT_TRUE (juce::File (C).copyFileTo (longer));
              rig.templateOf ("Song", { longer.getFullPathName() });
              ASSERT_NE (file.getSize(), size);
              // The time the file had when it was last read, one minute after the first. Only the
              // size differs now, so the size alone has to cause the reading.
              ASSERT_TRUE (file.setLastModificationTime (time + juce::RelativeTime::minutes (1)));
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              EXPECT_TRUE (rig.preloader->isPreloading (file.getFullPathName()));
              ASSERT_TRUE (rig.waitFor ([&] { return done == 4; }));
              EXPECT_NE (rig.cache.find (longer.getFullPathName(), 1), nullptr);
          } },
        { "forgetting a running preload: nothing cached, no onDone",
          [&] (Rig& rig)
          {
              const auto file = rig.templateOf ("Song", { A, B });
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              EXPECT_FALSE (rig.preloader->forgetPreloadedTemplate (file)) << "nothing cached yet";
              // The counter can't end this wait, since it is expected to stay at 0; the end of the
              // run is taken from the preloader.
              ASSERT_TRUE (rig.waitFor ([&] { return ! rig.preloader->isPreloading (file.getFullPathName()); }));
              rig.settle();
              EXPECT_EQ (done, 0);
              EXPECT_EQ (rig.cache.size(), 0);
          } },
        { "forgotten, then asked for again while it runs: cached normally",
          [&] (Rig& rig)
          {
              const auto file = rig.templateOf ("Song", { A, B });
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              // The run goes on after this. The request below takes it up again, and the callback
              // given before the forgetting is called as well, which is why the wait is for 2.
              rig.preloader->forgetPreloadedTemplate (file);
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              ASSERT_TRUE (rig.waitFor ([&] { return done == 2; }));
              EXPECT_EQ (rig.cache.size(), 1);
              // True this time, because there is a finished entry to remove; during a run the same
              // call returns false.
              EXPECT_TRUE (rig.preloader->forgetPreloadedTemplate (file));
              EXPECT_EQ (rig.cache.size(), 0);
          } },
        { "progress never reports 1.0; done comes after the last decode",
          [&] (Rig& rig)
          {
              const auto file = rig.templateOf ("Song", { A, B, C });
              std::vector<float> progress;
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, [&] (float f) { progress.push_back (f); }, [&] { ++done; }), juce::String());
              ASSERT_TRUE (rig.waitFor ([&] { return done == 1; }));
              // Without a single report the loop below would check nothing and still pass.
              ASSERT_FALSE (progress.empty());
              for (auto f : progress)
              {
                  EXPECT_GE (f, 0.0f);
                  // Strictly below 1, so a progress value can't be mistaken for the end; onDone
                  // alone tells of that.
                  EXPECT_LT (f, 1.0f);
              }
              EXPECT_EQ (rig.linesContaining ("all decoded after"), 1);
              EXPECT_EQ (rig.linesContaining ("stages in ms: read "), 1);
          } },
        { "a failed instrument: FAILED, the problem text, the rest cached",
          [&] (Rig& rig)
          {
              const auto broken = rig.temp / "Broken.json";
              // The file exists but is not valid JSON, so the failure comes from reading it and
              // not from a missing file.
              broken.replaceWithText ("{ nothing");
              const auto file = rig.templateOf ("Song", { A, broken.getFullPathName() });
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              // A failed instrument doesn't hold back onDone: the run ends once each instrument is
              // either decoded or given up.
              ASSERT_TRUE (rig.waitFor ([&] { return done == 1; }));
              EXPECT_EQ (rig.linesContaining ("Broken.json (0 MB on disk) FAILED after "), 1);
              EXPECT_TRUE (rig.problem.startsWith ("/vesk/template/preload: \"Song\" uses Broken.json, which could not be loaded (")) << rig.problem;
              ASSERT_EQ (rig.cache.size(), 1);
              // The entry lists A only. The failed instrument leaves no empty item behind.
              EXPECT_EQ (rig.cache[0].instruments.size(), 1u);
          } },
        { "an instrument path that is a FIFO or /dev/zero is one FAILED decode",
          [&] (Rig& rig)
          {
              const auto fifo = rig.temp / "Pipe.json";
              // Opening a FIFO for reading blocks until a writer appears, and /dev/zero never
              // comes to an end. A decode that simply opened and read them would not finish, and
              // the wait below would run out.
              ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
              const auto file = rig.templateOf ("Song", { fifo.getFullPathName(), "/dev/zero" });
              int done = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, {}, [&] { ++done; }), juce::String());
              ASSERT_TRUE (rig.waitFor ([&] { return done == 1; }));
              EXPECT_EQ (rig.linesContaining ("FAILED after"), 2);
          } },
        { "an unreadable template starts nothing",
          [&] (Rig& rig)
          {
              const auto bad = rig.temp / "Bad.vtp";
              bad.replaceWithText ("garbage");
              // One counter for both callbacks, as neither may run.
              int calls = 0;
              const auto error = rig.preloader->preloadTemplate (bad, [&] (float) { ++calls; }, [&] { ++calls; });
              EXPECT_TRUE (error.startsWith ("the template could not be read: ")) << error;
              // Something must follow the prefix: the reason why the file could not be read.
              EXPECT_GT (error.length(), juce::String ("the template could not be read: ").length());
              // A file that doesn't exist gives the same kind of error, here with both callbacks
              // left empty.
              EXPECT_TRUE (rig.preloader->preloadTemplate (rig.temp / "Missing.vtp", {}, {}).startsWith ("the template could not be read: "));
              rig.settle();
              EXPECT_EQ (calls, 0);
              EXPECT_TRUE (rig.everyLine.isEmpty());
          } },
        { "nothing runs once the owner is gone",
          [&] (Rig& rig)
          {
              const auto file = rig.templateOf ("Song", { A, B });
              int calls = 0;
              ASSERT_EQ (rig.preloader->preloadTemplate (file, [&] (float) { ++calls; }, [&] { ++calls; }), juce::String());
              // Reset after the request was accepted, so the decodes are already under way when
              // the owner goes.
              rig.lifetime.reset();
              // Drops what the request logged before the reset; the check below is about later
              // lines.
              rig.everyLine.clear();
              rig.settle();
              rig.settle();
              EXPECT_EQ (calls, 0);
              EXPECT_TRUE (rig.everyLine.isEmpty());
              EXPECT_EQ (rig.cache.size(), 0);
          } },
    };

    // A failed ASSERT inside a case returns from its lambda only, so the remaining cases still
    // run. The trace adds the case's description to each failure.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        c.run (rig);
    }
}
