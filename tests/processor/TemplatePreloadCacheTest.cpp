/*
 * Checks which entries the template cache keeps and when it hands back cached sounds. Small
 * helpers build entries around empty sounds that merely carry a byte total, so gigabyte limits are
 * tested without allocating gigabytes. The eviction test runs a table of fill steps, each against
 * a new cache, and compares the remaining names and the memory sum. The other tests cover lookup
 * by name, use order and removal, then lookup by path and channel against real temporary files
 * whose write times are changed.
 */
#include "processor/TemplatePreloadCache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Sounds = std::shared_ptr<SamplerEngine::PreparedSounds>;

// The LL factors keep the product, and later ones such as 4 * gib, in 64 bits; 4 GiB would
// overflow a 32-bit int.
constexpr juce::int64 gib = 1024LL * 1024LL * 1024LL;

// Sounds that claim a decoded size; nothing is decoded.
Sounds soundsOf (juce::int64 bytes)
{
    auto sounds = std::make_shared<SamplerEngine::PreparedSounds>();
    sounds->totalBytes = bytes;
    return sounds;
}

TemplatePreloadCache::Entry entryOf (const juce::String& name, std::vector<TemplatePreloadCache::CachedInstrument> instruments = {})
{
    TemplatePreloadCache::Entry entry;
    entry.name = name;
    entry.instruments = std::move (instruments);
    return entry;
}

TemplatePreloadCache::CachedInstrument instrumentOf (const juce::String& path, int channel, Sounds sounds)
{
    // The write time is read here, when the entry is built, so a test that needs a particular time
    // must set it on the file beforehand.
    return { path, TemplatePreloadCache::lastWriteTimeOf (path), channel, std::move (sounds) };
}

// Joins names in index order, not in order of use: a touched entry keeps its place, which is why
// t1 still comes first after its touch.
juce::String namesOf (const TemplatePreloadCache& cache)
{
    juce::StringArray names;
    for (int i = 0; i < cache.size(); ++i)
        names.add (cache[i].name);
    return names.joinIntoString (" ");
}
} // namespace

TEST (TemplatePreloadCache, EvictsTheLeastRecentlyUsedOtherTemplateBeyondEightOrThreeGiB)
{
    struct Case
    {
        const char* what;
        // The lambdas capture locals of the test by reference, so they may run only while the test
        // body is active.
        std::function<void (TemplatePreloadCache&)> fill;
        const char* expectedNames;
        juce::int64 expectedBytes;
    };

    auto insertSized = [] (TemplatePreloadCache& cache, const juce::String& name, juce::int64 bytes)
    {
        // Each call makes its own sounds object, so sizes of different entries add up.
        cache.insert (entryOf (name, { instrumentOf ("/lib/" + name + ".vin", 1, soundsOf (bytes)) }));
    };

    // Multiplying first matters, since 12 / 10 alone is 1 in integers. Two of these make 2.4 GiB
    // and fit below 3 GiB; a third makes 3.6 GiB and forces one eviction.
    const juce::int64 big = gib * 12 / 10; // 1.2 GiB

    const Case cases[] = {
        { "eight fit",
          [&] (TemplatePreloadCache& c) { for (int i = 1; i <= 8; ++i) insertSized (c, "t" + juce::String (i), 1); },
          "t1 t2 t3 t4 t5 t6 t7 t8", 8 },
        { "a ninth evicts the least recently used (t1 was touched, so t2 goes)",
          [&] (TemplatePreloadCache& c)
          {
              for (int i = 1; i <= 8; ++i) insertSized (c, "t" + juce::String (i), 1);
              c.touch ("t1");
              // The sizes total nine bytes here, so only the limit on the number of entries can
              // cause the eviction.
              insertSized (c, "t9", 1);
          },
          "t1 t3 t4 t5 t6 t7 t8 t9", 8 },
        { "the third of 1.2 GiB evicts the less recently used other",
          [&] (TemplatePreloadCache& c)
          {
              insertSized (c, "a", big);
              insertSized (c, "b", big);
              c.touch ("a");
              insertSized (c, "c", big);
          },
          "a c", 2 * big },
        { "a single entry above the limit stays",
          [&] (TemplatePreloadCache& c) { insertSized (c, "huge", 4 * gib); },
          "huge", 4 * gib },
        { "the entry just inserted is kept even when it alone exceeds the limit",
          [&] (TemplatePreloadCache& c)
          {
              insertSized (c, "a", 1);
              insertSized (c, "huge", 4 * gib);
          },
          "huge", 4 * gib },
        { "sounds shared by entries count once",
          [&] (TemplatePreloadCache& c)
          {
              // Counted per entry this would be 6 GiB and evict something; counted once per sounds
              // object it is 2 GiB, even though the third entry uses another channel.
              auto shared = soundsOf (2 * gib);
              c.insert (entryOf ("a", { instrumentOf ("/lib/piano.vin", 1, shared) }));
              c.insert (entryOf ("b", { instrumentOf ("/lib/piano.vin", 1, shared) }));
              c.insert (entryOf ("c", { instrumentOf ("/lib/piano.vin", 2, shared) }));
          },
          "a b c", 2 * gib },
        { "inserting a name again replaces its entry and makes it the newest",
          [&] (TemplatePreloadCache& c)
          {
              insertSized (c, "a", big);
              insertSized (c, "b", big);
              // Now b is the oldest, so adding c at 3.6 GiB drops b. Had the second insert not
              // renewed a, then a would go instead.
              insertSized (c, "a", big);
              insertSized (c, "c", big);
          },
          "a c", 2 * big },
        { "names compare exactly",
          [&] (TemplatePreloadCache& c)
          {
              insertSized (c, "/t/Song.vtp", 1);
              // A comparison ignoring case would replace the first entry, leaving one name and one
              // byte.
              insertSized (c, "/t/song.vtp", 1);
          },
          "/t/Song.vtp /t/song.vtp", 2 },
    };

    for (const auto& c : cases)
    {
        TemplatePreloadCache cache;
        c.fill (cache);
        EXPECT_EQ (namesOf (cache), juce::String (c.expectedNames)) << c.what;
        EXPECT_EQ (cache.sumSampleMemory(), c.expectedBytes) << c.what;
    }
}

TEST (TemplatePreloadCache, IndexOfTouchAndErase)
{
    TemplatePreloadCache cache;
    cache.insert (entryOf ("/t/a.vtp"));
    cache.insert (entryOf ("/t/b.vtp"));
    EXPECT_EQ (cache.indexOf ("/t/b.vtp"), 1);
    EXPECT_EQ (cache.indexOf ("/t/B.vtp"), -1);
    EXPECT_EQ (cache.indexOf ("/t/c.vtp"), -1);

    // A copy of the value, so the touch below can't change it.
    const auto before = cache[0].lastUse;
    cache.touch ("/t/a.vtp");
    // The later insert made b the newer one, so the touch has to move a past it.
    EXPECT_GT (cache[0].lastUse, cache[1].lastUse);
    EXPECT_GT (cache[0].lastUse, before);
    cache.touch ("/t/none.vtp"); // nothing to touch

    cache.erase (0);
    EXPECT_EQ (namesOf (cache), "/t/b.vtp");
    // An index past the end leaves the cache unchanged.
    cache.erase (5);
    EXPECT_EQ (cache.size(), 1);
}

TEST (TemplatePreloadCache, FindsSoundsOnlyWhileTheFileKeepsItsLastWriteTime)
{
    TestSupport::TempFolder temp;
    const auto piano = temp / "Piano.vin";
    const auto organ = temp / "Organ.vin";
    ASSERT_TRUE (piano.replaceWithText ("p"));
    ASSERT_TRUE (organ.replaceWithText ("o"));
    // Fixed times make the later change certain to differ, and must be set before instrumentOf
    // records them.
    ASSERT_TRUE (piano.setLastModificationTime (juce::Time (1700000000000)));
    ASSERT_TRUE (organ.setLastModificationTime (juce::Time (1700000000000)));

    auto pianoOn3 = soundsOf (10);
    auto pianoOn3Later = soundsOf (20);
    auto organOn1 = soundsOf (30);

    TemplatePreloadCache cache;
    cache.insert (entryOf ("/t/a.vtp", { instrumentOf (piano.getFullPathName(), 3, pianoOn3),
                                         instrumentOf (organ.getFullPathName(), 1, organOn1) }));
    cache.insert (entryOf ("/t/b.vtp", { instrumentOf (piano.getFullPathName(), 3, pianoOn3Later) }));

    // Both entries match path, channel and time; the one at the lower index wins, although the
    // other was inserted later.
    EXPECT_EQ (cache.find (piano.getFullPathName(), 3), pianoOn3) << "the first match decides";
    EXPECT_EQ (cache.find (organ.getFullPathName(), 1), organOn1);
    EXPECT_EQ (cache.find (piano.getFullPathName(), 1), nullptr) << "another channel";
    // Where the file system ignores case, this path reaches the same file with the same time, so
    // only the text of the path tells them apart.
    EXPECT_EQ (cache.find ((temp / "piano.vin").getFullPathName(), 3), nullptr) << "paths compare exactly";
    EXPECT_EQ (cache.find ((temp / "Missing.vin").getFullPathName(), 3), nullptr);

    // Saving the instrument again (a new last-write time) makes its cached sounds stale.
    ASSERT_TRUE (piano.setLastModificationTime (juce::Time (1700000005000)));
    // Both entries recorded the earlier time, so the second can't stand in for the first. The
    // organ keeps its own time and is still found.
    EXPECT_EQ (cache.find (piano.getFullPathName(), 3), nullptr);
    EXPECT_EQ (cache.find (organ.getFullPathName(), 1), organOn1);

    // A file gone reads as time 0, which no decode recorded.
    ASSERT_TRUE (organ.deleteFile());
    EXPECT_EQ (cache.find (organ.getFullPathName(), 1), nullptr);
}
