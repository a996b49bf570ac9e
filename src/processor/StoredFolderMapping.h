#pragma once

#include "engine/GenerativeEngine.h"
#include "sampler/AutoMapping.h"

/*  A part whose instrument is a sample folder keeps only the folder's path, not how it was first
    Auto-Mapped. Wherever the folder is mapped again for a part (a reload, a part operation, an
    import that is cancelled), a Drum part's folder is mapped as a drum kit and any other part's as
    a melodic instrument, with the names deciding the notes.
*/
namespace StoredFolderMapping
{
inline AutoMapping::MappingMode modeFor (const GenerativePart& part)
{
    return part.kind == PartKind::Drum ? AutoMapping::drumKit : AutoMapping::melodic;
}

/** The mode of the live template's part on the channel; melodic when no part plays there. */
inline AutoMapping::MappingMode modeForChannel (const GenerativeEngine& engine, int channel)
{
    if (engine.tmpl.has_value())
        for (const auto& part : engine.tmpl->parts)
            if (part.midiChannel == channel)
                return modeFor (part);

    return AutoMapping::melodic;
}
} // namespace StoredFolderMapping
