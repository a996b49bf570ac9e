#include "AutoMapper.h"

#include <algorithm>
#include <map>
#include <set>

std::unique_ptr<Instrument> AutoMapper::buildInstrument (const juce::String& name, const std::vector<FileResult>& results)
{
    std::map<int, std::set<int>> layersOfNote;
    std::map<std::pair<int, int>, std::set<int>> takesOfLayer;

    for (const auto& r : results)
    {
        if (r.placedNote < 0 || r.placedNote > 127)
            continue;

        layersOfNote[r.placedNote].insert (r.layer);
        takesOfLayer[{ r.placedNote, r.layer }].insert (r.take);
    }

    if (layersOfNote.empty())
        return nullptr;

    std::vector<int> roots;
    for (const auto& entry : layersOfNote)
        roots.push_back (entry.first);

    auto instrument = std::make_unique<Instrument>();
    instrument->name = name;

    for (const auto& r : results)
    {
        if (r.placedNote < 0 || r.placedNote > 127)
            continue;

        const auto index = (size_t) (std::lower_bound (roots.begin(), roots.end(), r.placedNote) - roots.begin());
        Zone z;
        z.sampleFile = r.file;
        z.name = r.file.getFileNameWithoutExtension();
        z.rootNote = r.placedNote;
        z.loNote = index == 0 ? 0 : (roots[index - 1] + roots[index]) / 2 + 1;
        z.hiNote = index + 1 == roots.size() ? 127 : (roots[index] + roots[index + 1]) / 2;

        const auto& layers = layersOfNote[r.placedNote];
        const auto numLayers = (int) layers.size();
        const auto layerIndex = (int) std::distance (layers.begin(), layers.find (r.layer));
        z.loVelocity = layerIndex * 128 / numLayers;
        z.hiVelocity = (layerIndex + 1) * 128 / numLayers - 1;

        const auto& takes = takesOfLayer[{ r.placedNote, r.layer }];
        z.roundRobin = takes.size() > 1 ? (int) std::distance (takes.begin(), takes.find (r.take)) + 1 : 0;

        instrument->zones.push_back (z);
    }

    return instrument;
}

namespace
{
int rank (const AutoMapper::FileResult& r)
{
    if (r.placedByUser)                   return 0;
    if (r.status == 0)                    return 1;
    if (r.status == 1 || r.status == 4)   return 2;
    return 3;
}
}

void AutoMapper::resolveCollisions (std::vector<FileResult>& results)
{
    for (auto& r : results)
    {
        if (r.status == 6 && ! r.placedByUser)
        {
            r.placedNote = r.originalNote;
            r.status = r.originalStatus;
        }
    }

    for (size_t i = 0; i < results.size(); ++i)
    {
        auto& a = results[i];

        if (a.placedNote < 0)
            continue;

        for (size_t j = i + 1; j < results.size(); ++j)
        {
            auto& b = results[j];

            if (b.placedNote != a.placedNote || b.layer != a.layer || b.take != a.take)
                continue;

            // The earlier file wins a tie.
            auto& loser = rank (b) < rank (a) ? a : b;
            loser.status = 6;
            loser.placedNote = -1;

            if (&loser == &a)
                break;
        }
    }
}

AutoMapping::Rules AutoMapper::rules()
{
    return { &AutoMapper::buildInstrument, &AutoMapper::resolveCollisions };
}
