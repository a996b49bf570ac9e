/*
 * Pins the order of the parameter IDs by its length and by the IDs at positions 0, 38 and 81.
 */
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <set>

TEST (ParameterIds, LayoutOrderHoldsTheEightyTwoDistinctIdsInPlace)
{
    const auto& order = ParamIds::layoutOrder();
    ASSERT_EQ (order.size(), 82u);
    EXPECT_EQ (order[0], "attack");
    EXPECT_EQ (order[38], "generativeSelectedPart");
    EXPECT_EQ (order[81], "generativeReverbFreeze");

    // A set drops repeats, so one duplicated ID would leave 81 entries.
    std::set<juce::String> distinct (order.begin(), order.end());
    EXPECT_EQ (distinct.size(), 82u);

    for (const auto& id : order)
    {
        EXPECT_TRUE (id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) << id;
        EXPECT_TRUE (juce::CharacterFunctions::isLowerCase (id[0])) << id;
    }
}
