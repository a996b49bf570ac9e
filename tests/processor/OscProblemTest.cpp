#include "processor/OscProblem.h"

#include <gtest/gtest.h>

// One message after another: an error is kept until a message sets a control; a message that
// sets nothing and reports nothing leaves the text as it was.
TEST (OscProblem, FollowsTheDispatchResults)
{
    struct Step
    {
        int applied;
        juce::String error;
        juce::String expected;
    };
    const std::vector<Step> steps {
        { 0, {}, {} },
        { 0, "No VESK control at /vesk/nothing (see Settings > OSC Mapping...)", "No VESK control at /vesk/nothing (see Settings > OSC Mapping...)" },
        { 0, {}, "No VESK control at /vesk/nothing (see Settings > OSC Mapping...)" },
        { 2, "Another problem", "Another problem" },
        { 1, {}, {} },
        { 0, {}, {} },
    };

    juce::String last;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        last = OscProblem::after (last, steps[i].applied, steps[i].error);
        EXPECT_EQ (last, steps[i].expected) << "step " << i;
    }
}
