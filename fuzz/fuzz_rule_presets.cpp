// Feeds arbitrary bytes as the rule preset file to its reader; whatever it reads, written back
// and read again, must be the same list.
#include "editor/rules/UserRulePresets.h"

#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto folder = FuzzSupport::folder ("vesk-fuzz-rule-presets-");
    const auto file = folder.getChildFile ("my_rule_presets.json");
    file.replaceWithData (data, size);

    const auto entries = UserRulePresets::load (file);
    const auto copy = folder.getChildFile ("again").getChildFile ("my_rule_presets.json");
    if (! UserRulePresets::write (entries, copy))
        std::abort();
    if (UserRulePresets::load (copy) != entries)
        std::abort();
    return 0;
}
