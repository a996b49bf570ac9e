// Saves the rule preset file at the path given, again and again, alternating between two lists,
// until it is killed: the kill test checks that the file always holds one of them whole. A dot on
// standard output says each save is done, so that the test can count saves instead of waiting.
#include "editor/rules/UserRulePresets.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace
{
std::vector<UserRulePresets::Entry> list (int count, int weight)
{
    PartRules rules;
    rules.harmony.fill (weight);
    std::vector<UserRulePresets::Entry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back (UserRulePresets::makeEntry (RulePresetKind::harmony, "preset " + juce::String (i),
                                                       juce::String::repeatedString ("a long description ", 20), rules));
    return entries;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const juce::File file (juce::String::fromUTF8 (argv[1]));
    const auto a = list (5, 10), b = list (100, 20);
    std::puts ("saving");
    std::fflush (stdout);
    for (int i = 0;; ++i)
    {
        if (! UserRulePresets::write (i % 2 == 0 ? a : b, file))
            return 1;
        std::putchar ('.');
        std::fflush (stdout);
    }
}
