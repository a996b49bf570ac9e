#include "sampler/DecodedAudioCache.h"

#include <gtest/gtest.h>

namespace
{
using juce::String;

TEST (DecodedAudioCacheTest, ForgetsDeadEntriesOnceItPassesItsLimit)
{
    DecodedAudioCache cache;
    auto live = std::make_shared<const SamplerSound::Audio>();

    for (size_t i = 0; i < DecodedAudioCache::pruneThreshold - 1; ++i)
        cache.store ("dead " + String ((int) i), std::make_shared<const SamplerSound::Audio>());

    cache.store ("live", live);
    EXPECT_EQ (cache.size(), DecodedAudioCache::pruneThreshold);
    EXPECT_EQ (cache.find ("dead 3"), nullptr);
    EXPECT_EQ (cache.find ("live"), live);

    cache.store ("live", live);                     // replacing an entry doesn't grow the map
    EXPECT_EQ (cache.size(), DecodedAudioCache::pruneThreshold);

    // The entry being stored is alive while it is stored, so it stays with the live one.
    cache.store ("one more", std::make_shared<const SamplerSound::Audio>());
    EXPECT_EQ (cache.size(), 2u);
    EXPECT_EQ (cache.find ("live"), live);
    EXPECT_EQ (cache.find ("one more"), nullptr);
}
}
