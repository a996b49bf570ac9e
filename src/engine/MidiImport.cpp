#include "engine/MidiImport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace MidiImport
{
namespace
{
constexpr int wrap12 (int value) noexcept
{
    return ((value % 12) + 12) % 12;
}

// Pitch classes above the root that belong to each mode's scale.
constexpr std::array<bool, 12> majorScale { true, false, true, false, true, true,
                                            false, true, false, true, false, true };
constexpr std::array<bool, 12> naturalMinorScale { true, false, true, true, false, true,
                                                   false, true, true, false, true, false };

// The data bytes of a meta event of the given type, or nullptr when the message is not one or
// carries fewer than minLength bytes. The framework's own accessors read fixed offsets without
// looking at the stored length, so every field read from a file goes through this first.
const juce::uint8* metaEventData (const juce::MidiMessage& message, int type, int minLength)
{
    if (message.getMetaEventType() != type || message.getMetaEventLength() < minLength)
        return nullptr;

    return message.getMetaEventData();
}

// Every track's events in one time-ordered sequence (events at equal times keep track order).
// Built with a single sort: merging track by track re-sorts the growing list each time, which a
// file with thousands of tiny tracks turns into quadratic work.
juce::MidiMessageSequence mergeTracks (const juce::MidiFile& midi)
{
    std::vector<const juce::MidiMessage*> events;

    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            for (const auto* holder : *track)
                events.push_back (&holder->message);

    // A malformed time format can turn tick times into inf or NaN; such events count as time 0
    // so that the ordering stays well defined.
    const auto timeOf = [] (const juce::MidiMessage* m)
    {
        const auto t = m->getTimeStamp();
        return std::isfinite (t) ? t : 0.0;
    };

    std::stable_sort (events.begin(), events.end(),
                      [&] (const auto* a, const auto* b) { return timeOf (a) < timeOf (b); });

    juce::MidiMessageSequence merged;

    // Appending in time order lets each insertion stop at the end of the list.
    for (const auto* m : events)
        merged.addEvent (m->withTimeStamp (timeOf (m)));

    return merged;
}
} // namespace

ThemeMidiInfo readThemeMidi (const juce::File& file, juce::String& error)
{
    error.clear();
    ThemeMidiInfo info;

    if (! file.existsAsFile())
    {
        error = "MIDI file not found: " + file.getFullPathName();
        return info;
    }

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
    {
        error = "Couldn't open MIDI file: " + file.getFullPathName();
        return info;
    }

    juce::MidiFile midi;

    // Only note-ons are counted here, so note-offs need not be paired with them.
    if (! midi.readFrom (stream, false))
    {
        error = "Not a valid MIDI file: " + file.getFullPathName();
        return info;
    }

    midi.convertTimestampTicksToSeconds();
    const auto merged = mergeTracks (midi);

    bool hasKeySignature = false;
    int signatureRoot = 0;
    bool signatureMinor = false;

    // File order, not time order: of each kind of event the last one written wins.
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto* track = midi.getTrack (t);

        if (track == nullptr)
            continue;

        for (const auto* holder : *track)
        {
            const auto& m = holder->message;

            if (const auto* d = metaEventData (m, 0x51, 3))
            {
                const auto microseconds = (static_cast<int> (d[0]) << 16) | (static_cast<int> (d[1]) << 8) | d[2];
                const auto secondsPerQuarter = microseconds / 1000000.0;

                if (secondsPerQuarter > 0.0)
                {
                    const auto bpm = 60.0 / secondsPerQuarter;

                    if (std::isfinite (bpm) && bpm > 0.0)
                        info.tempoBpm = bpm;
                }
            }
            else if (const auto* ts = metaEventData (m, 0x58, 2))
            {
                info.meterNumerator = ts[0];
                const auto power = ts[1] & 0x1f;
                info.meterDenominator = power < 31 ? std::min (1 << power, maxMeterDenominator)
                                                   : maxMeterDenominator;
            }
            else if (const auto* ks = metaEventData (m, 0x59, 2))
            {
                const auto sharpsOrFlats = static_cast<int> (static_cast<juce::int8> (ks[0]));
                signatureMinor = ks[1] != 0;
                signatureRoot = keySignatureRoot (sharpsOrFlats, signatureMinor);
                hasKeySignature = true;
            }
        }
    }

    int detectedRoot = 0;
    bool detectedMinor = false;
    detectKey (merged, detectedRoot, detectedMinor);

    info.keyRoot = detectedRoot;
    info.keyMinor = detectedMinor;

    // A signature is trusted unless the notes clearly belong to another key: files often carry
    // a default or stale signature, but a close call goes to what the author wrote.
    if (hasKeySignature)
    {
        const bool differs = detectedRoot != signatureRoot || detectedMinor != signatureMinor;
        const bool fitsClearlyBetter = scaleFit (merged, detectedRoot, detectedMinor)
                                     > scaleFit (merged, signatureRoot, signatureMinor) + 0.05;

        if (! (differs && fitsClearlyBetter))
        {
            info.keyRoot = signatureRoot;
            info.keyMinor = signatureMinor;
        }
    }

    return info;
}

void detectKey (const juce::MidiMessageSequence& notes, int& root, bool& minor)
{
    std::array<double, 12> histogram {};

    for (const auto* holder : notes)
    {
        const auto& m = holder->message;

        if (m.isNoteOn())
            histogram[(size_t) wrap12 (m.getNoteNumber())] += m.getVelocity() / 127.0;
    }

    double best = -1.0e9;
    root = 0;
    minor = false;

    // Strict comparisons: equal scores keep the lower root, and major over minor at one root.
    for (int r = 0; r < 12; ++r)
    {
        const auto majorScore = keyProfileScore (histogram, majorKeyProfile, r);
        const auto minorScore = keyProfileScore (histogram, minorKeyProfile, r);

        if (minorScore > best && minorScore > majorScore)
        {
            best = minorScore;
            root = r;
            minor = true;
        }
        else if (majorScore > best)
        {
            best = majorScore;
            root = r;
            minor = false;
        }
    }
}

double keyProfileScore (const std::array<double, 12>& histogram,
                        const std::array<double, 12>& profile,
                        int root)
{
    double score = 0.0;

    for (int c = 0; c < 12; ++c)
        score += histogram[(size_t) c] * profile[(size_t) wrap12 (c - wrap12 (root))];

    return score;
}

double scaleFit (const juce::MidiMessageSequence& notes, int root, bool minor)
{
    const auto& scale = minor ? naturalMinorScale : majorScale;
    int total = 0;
    int inScale = 0;

    for (const auto* holder : notes)
    {
        const auto& m = holder->message;

        if (! m.isNoteOn())
            continue;

        ++total;

        if (scale[(size_t) wrap12 (m.getNoteNumber() - wrap12 (root))])
            ++inScale;
    }

    return total == 0 ? 1.0 : static_cast<double> (inScale) / total;
}

int keySignatureRoot (int sharpsOrFlats, bool minor)
{
    // Each sharp moves the major tonic up a fifth, each flat down one.
    const auto majorRoot = wrap12 (7 * wrap12 (sharpsOrFlats));
    return minor ? wrap12 (majorRoot + 9) : majorRoot;
}
} // namespace MidiImport
