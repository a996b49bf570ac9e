#pragma once

#include "sampler/effects/ChannelStripSettings.h"

struct GenerativePart;
struct GenerativeTemplate;

// The settings of a channel strip, taken from the effect block of a part or of the template's
// master chain. A synced delay time or modulation rate is worked out from its sync division at
// tempoBpm, the tempo that the owner's sync follows (for a part, the template's tempo times the
// part's tempo multiplier). freeze is the current freeze state of the part or the master, which
// the block does not hold.
//
// Runs on the audio thread for every part and the master in every block: it allocates nothing
// and takes no lock.
namespace StripSettingsBuilder
{
ChannelStripSettings fromPart (const GenerativePart& part, double tempoBpm, bool freeze) noexcept;
ChannelStripSettings fromMaster (const GenerativeTemplate& t, double tempoBpm, bool freeze) noexcept;
} // namespace StripSettingsBuilder
