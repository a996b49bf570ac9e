#include "engine/MidiImport.h"

#include "common/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <regex>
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

namespace
{
// Opens and parses a Standard MIDI file, with the reader's three messages on failure.
bool openMidiFile (const juce::File& file, juce::MidiFile& midi, juce::String& error)
{
    const auto kind = RegularFile::classify (file, RegularFile::textCap);

    if (kind == RegularFile::Kind::missing || kind == RegularFile::Kind::folder)
    {
        error = "MIDI file not found: " + file.getFullPathName();
        return false;
    }

    const auto stream = RegularFile::open (file, RegularFile::textCap);

    if (stream == nullptr)
    {
        error = "Couldn't open MIDI file: " + file.getFullPathName();
        return false;
    }

    // Notes are paired by this reader itself (in one pass), so the framework need not do it.
    if (! midi.readFrom (*stream, false))
    {
        error = "Not a valid MIDI file: " + file.getFullPathName();
        return false;
    }

    return true;
}

// The microseconds per quarter note of the file's last Set Tempo event in file order (the last
// written wins), ignoring events that state 0; 0 when there is none.
int lastTempoMicroseconds (const juce::MidiFile& midi)
{
    int microseconds = 0;

    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            for (const auto* holder : *track)
                if (const auto* d = metaEventData (holder->message, 0x51, 3))
                    if (const auto value = (static_cast<int> (d[0]) << 16) | (static_cast<int> (d[1]) << 8) | d[2]; value > 0)
                        microseconds = value;

    return microseconds;
}

// Tempo, meter and key of a parsed file. None of them depends on event times (the last event of
// each kind in file order wins, and the key comes from a histogram), so the times stay in ticks.
ThemeMidiInfo themeInfoOf (const juce::MidiFile& midi)
{
    ThemeMidiInfo info;
    const auto merged = mergeTracks (midi);

    if (const auto microseconds = lastTempoMicroseconds (midi); microseconds > 0)
        info.tempoBpm = 60.0 / (microseconds / 1000000.0);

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

            if (const auto* ts = metaEventData (m, 0x58, 2))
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

} // namespace

bool readsAsMidiFile (const juce::File& file)
{
    juce::MidiFile midi;
    juce::String error;
    return openMidiFile (file, midi, error);
}

ThemeMidiInfo readThemeMidi (const juce::File& file, juce::String& error)
{
    error.clear();
    juce::MidiFile midi;

    if (! openMidiFile (file, midi, error))
        return {};

    return themeInfoOf (midi);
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
//==================================================================================================
namespace
{
// Exact positions need more than 64 bits: a tick count times the units of a tick times a grid's
// divisor overflows them in long files.
__extension__ typedef __int128 Wide;

// numerator / denominator rounded to a whole number, halves away from zero; denominator > 0.
Wide roundedQuotient (Wide numerator, Wide denominator)
{
    const auto magnitude = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

// Converts tick positions into beats. With ticks per quarter note the beat is read straight from
// the tick, so tempo changes inside the file never move a note off its beat; SMPTE files count
// real time, which becomes beats at the file's tempo.
//
// Every position is first found exactly, as a whole number of units (unitsPerBeat of them to a
// beat), so that a note lying halfway between two grid lines is found halfway and not a rounding
// error to either side; the beats it plays at are that fraction as a double. unitsPerBeat is a
// multiple of 1000, which makes the shortest note length (0.001 beat) whole units as well.
struct BeatScale
{
    BeatScale (short timeFormat, int tempoMicrosecondsPerQuarter)
    {
        if (timeFormat > 0)
        {
            unitsPerTick = 1000;
            shortestLength = timeFormat;
        }
        else
        {
            // beats = ticks / ticks per second x 1e6 / microseconds per quarter
            const auto framesPerSecond = -(timeFormat >> 8);
            const auto ticksPerFrame = timeFormat & 0xff;

            if (framesPerSecond > 0 && ticksPerFrame > 0)
            {
                unitsPerTick = 1000 * 1000000;
                shortestLength = (Wide) tempoMicrosecondsPerQuarter * framesPerSecond * ticksPerFrame;
            }
        }

        unitsPerBeat = 1000 * shortestLength;
    }

    // The reader's ticks are whole sums of 28-bit delta times. The cap lies far above any file
    // and keeps every product of a position inside 128 bits.
    Wide units (double tick) const
    {
        return std::isfinite (tick) && tick > 0.0 ? (Wide) std::min (tick, 0x1p62) * unitsPerTick : 0;
    }

    double beats (Wide position) const { return (double) position / (double) unitsPerBeat; }
    double beats (double tick) const { return beats (units (tick)); }

    Wide unitsPerTick = 0; // stays 0 when the time format gives no time at all: every note lies at 0
    Wide shortestLength = 1;
    Wide unitsPerBeat = 1000;
};

// A quantize setting's grid step as a fraction of a beat, beats / per.
struct GridStep
{
    int beats;
    int per;
};

std::optional<GridStep> gridStep (int quantize, bool triplets)
{
    if (quantize < 1 || quantize > 4)
        return std::nullopt;

    const auto per = 1 << (quantize - 1); // quarter, 8th, 16th, 32nd
    return triplets ? GridStep { 2, 3 * per } : GridStep { 1, per };
}

// A note with its start and end as exact positions (BeatScale units) beside the beats it has.
struct TimedNote
{
    PartMidiSequence::Note note;
    Wide start = 0;
    Wide end = 0;
};

struct NoteEvent
{
    double tick;
    bool on;
    int channel;
    int note;
    std::uint8_t velocity;
};

// Pairs each note-on with a note-off of its channel and note, first in, first out: a note-off
// ends the earliest note of that key still sounding, so overlapping notes of one key keep their
// own lengths. Note-ons that never end are dropped.
std::vector<TimedNote> pairNotes (const juce::MidiFile& midi, const BeatScale& scale)
{
    std::vector<NoteEvent> events;

    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            for (const auto* holder : *track)
            {
                const auto& m = holder->message;
                if (m.isNoteOn() || m.isNoteOff (true))
                    events.push_back ({ holder->message.getTimeStamp(), m.isNoteOn(),
                                        m.getChannel() - 1, m.getNoteNumber(), m.getVelocity() });
            }

    const auto timeOf = [] (const NoteEvent& e) { return std::isfinite (e.tick) ? e.tick : 0.0; };
    std::stable_sort (events.begin(), events.end(),
                      [&] (const NoteEvent& a, const NoteEvent& b) { return timeOf (a) < timeOf (b); });

    struct Open
    {
        double startTick;
        std::uint8_t velocity;
        size_t order;
    };

    // The sounding notes of one channel and key, earliest first from head on.
    struct Sounding
    {
        std::vector<Open> notes;
        size_t head = 0;
    };
    std::vector<Sounding> sounding (16 * 128);

    struct Paired
    {
        size_t order;
        TimedNote note;
    };
    std::vector<Paired> paired;
    size_t order = 0;

    const auto finish = [&] (const Open& o, int note, double endTick)
    {
        TimedNote n;
        n.note.start = scale.beats (o.startTick);
        n.note.length = scale.beats (endTick) - n.note.start;
        n.note.note = note;
        n.note.velocity = o.velocity;
        n.start = scale.units (o.startTick);
        n.end = scale.units (endTick);
        paired.push_back ({ o.order, n });
    };

    // The framework's reader puts note-offs before note-ons of the same tick, so a note whose
    // on and off share a tick arrives as an off with nothing sounding, then its on. Such a pair
    // is taken as the zero-length note it was written as.
    std::array<std::array<double, 128>, 16> orphanOffTick;
    for (auto& row : orphanOffTick)
        row.fill (-1.0);

    for (const auto& e : events)
    {
        const auto channel = juce::jlimit (0, 15, e.channel);
        const auto note = juce::jlimit (0, 127, e.note);
        const auto tick = timeOf (e);
        auto& orphan = orphanOffTick[(size_t) channel][(size_t) note];
        auto& key = sounding[(size_t) (channel * 128 + note)];

        if (! e.on)
        {
            if (key.head < key.notes.size())
            {
                finish (key.notes[key.head++], note, tick);

                if (key.head == key.notes.size())
                {
                    key.notes.clear();
                    key.head = 0;
                }
            }
            else
                orphan = tick;
            continue;
        }

        key.notes.push_back ({ tick, e.velocity, order++ });

        if (orphan == tick)
        {
            finish (key.notes.back(), note, tick);
            key.notes.pop_back();
        }
        orphan = -1.0;
    }

    // In the order the notes started, as the merged sequence lists them.
    std::sort (paired.begin(), paired.end(), [] (const Paired& a, const Paired& b) { return a.order < b.order; });

    std::vector<TimedNote> notes;
    notes.reserve (paired.size());
    for (auto& p : paired)
    {
        auto& n = p.note;
        if (n.end - n.start <= scale.shortestLength)
        {
            n.end = n.start + scale.shortestLength;
            n.note.length = 0.001;
        }
        notes.push_back (n);
    }
    return notes;
}

// A note as the top line sees it: from start to end, in any ordered time type.
template <typename Time>
struct Span
{
    Time start;
    Time end;
    int note;
    std::uint8_t velocity;
};

// The highest sounding note at every moment, as segments in time order.
template <typename Time>
std::vector<Span<Time>> topLine (const std::vector<Span<Time>>& notes)
{
    struct Event
    {
        Time time;
        bool on;
        size_t index;
    };

    std::vector<Event> events;
    events.reserve (notes.size() * 2);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        events.push_back ({ notes[i].start, true, i });
        events.push_back ({ notes[i].end, false, i });
    }

    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
    {
        if (a.time != b.time)
            return a.time < b.time;
        return ! a.on && b.on;
    });

    // Sounding notes in the order they entered; the top is the highest, the earliest on a tie.
    std::vector<size_t> sounding;
    std::vector<Span<Time>> segments;
    bool hasTop = false;
    size_t top = 0;
    Time segmentStart {};

    for (const auto& e : events)
    {
        if (e.on)
            sounding.push_back (e.index);
        else if (auto it = std::find (sounding.begin(), sounding.end(), e.index); it != sounding.end())
            sounding.erase (it);

        bool hasNewTop = false;
        size_t newTop = 0;
        for (auto i : sounding)
            if (! hasNewTop || notes[i].note > notes[newTop].note)
            {
                newTop = i;
                hasNewTop = true;
            }

        if (hasNewTop != hasTop || (hasNewTop && newTop != top))
        {
            if (hasTop && segmentStart < e.time)
                segments.push_back ({ segmentStart, e.time, notes[top].note, notes[top].velocity });
            segmentStart = e.time;
            hasTop = hasNewTop;
            top = newTop;
        }
    }
    return segments;
}

// A moment of the top line of timed notes: ordered by its exact units, carrying its beats.
struct ExactTime
{
    Wide units;
    double beats;

    bool operator< (const ExactTime& other) const { return units < other.units; }
    bool operator!= (const ExactTime& other) const { return units != other.units; }
};

std::vector<TimedNote> melodyOf (const std::vector<TimedNote>& notes)
{
    std::vector<Span<ExactTime>> spans;
    spans.reserve (notes.size());
    for (const auto& n : notes)
        spans.push_back ({ { n.start, n.note.start }, { n.end, n.note.start + n.note.length }, n.note.note, n.note.velocity });

    std::vector<TimedNote> segments;
    for (const auto& s : topLine (spans))
        segments.push_back ({ { s.start.beats, s.end.beats - s.start.beats, s.note, s.velocity }, s.start.units, s.end.units });
    return segments;
}

// The latest end-of-track marker, in beats, of the tracks that hold notes; 0 when none lies after 0.
double endOfTrackBeats (const juce::MidiFile& midi, const BeatScale& scale)
{
    double latest = 0.0;

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto* track = midi.getTrack (t);
        if (track == nullptr)
            continue;

        bool hasNotes = false;
        double trackEnd = 0.0;
        for (const auto* holder : *track)
        {
            const auto& m = holder->message;
            if (m.isNoteOn())
                hasNotes = true;
            else if (m.isEndOfTrackMetaEvent() && m.getTimeStamp() > 0.0)
                trackEnd = std::max (trackEnd, scale.beats (m.getTimeStamp()));
        }

        if (hasNotes)
            latest = std::max (latest, trackEnd);
    }
    return latest;
}
} // namespace

PartMidiSequence loadPartSequence (const juce::File& file, int quantize, bool melodyOnly, bool snapTriplets)
{
    PartMidiSequence sequence;
    juce::MidiFile midi;

    if (! openMidiFile (file, midi, sequence.error))
    {
        sequence.failed = true;
        return sequence;
    }

    const auto theme = themeInfoOf (midi);

    sequence.keyRoot = theme.keyRoot;
    sequence.keyMinor = theme.keyMinor;
    if (const auto named = keyScaleFromName (file.getFileNameWithoutExtension()))
    {
        sequence.keyRoot = named->root;
        sequence.keyMinor = named->minor;
        if (named->root != theme.keyRoot || named->minor != theme.keyMinor)
        {
            sequence.keyNameDiffers = true;
            sequence.detectedRoot = theme.keyRoot;
            sequence.detectedMinor = theme.keyMinor;
        }
    }

    // The file's tempo as the theme reads it, in the whole microseconds per quarter it was written
    // in (120 BPM when none is set). 24 bits of them are never slower than 3.5 BPM, so the
    // tempo needs no floor.
    const auto tempoMicroseconds = lastTempoMicroseconds (midi);
    const BeatScale scale (midi.getTimeFormat(), tempoMicroseconds > 0 ? tempoMicroseconds : 500000);
    auto notes = pairNotes (midi, scale);

    if (melodyOnly)
        notes = melodyOf (notes);

    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });

    // Quantising keeps at most one note on each grid position: the first of a chord. The grid
    // lines are found from the exact positions, so a note halfway between two lines always goes
    // to the later one.
    const auto grid = gridStep (quantize, snapTriplets);
    const auto step = quantizeStep (quantize, snapTriplets);

    // Line k lies at k x step = k x beats / per, so a position of u units lies nearest to line
    // u x per / (beats x unitsPerBeat), rounded.
    const auto nearestLine = [&] (Wide position)
    {
        return roundedQuotient (position * grid->per, (Wide) grid->beats * scale.unitsPerBeat);
    };

    bool kept = false;
    Wide lastLine = 0;
    double end = 0.0;

    for (const auto& timed : notes)
    {
        auto n = timed.note;

        if (grid)
        {
            const auto first = nearestLine (timed.start);
            if (kept && lastLine >= first)
                continue;

            const auto last = std::max (nearestLine (timed.end), first + 1);
            n.start = (double) first * step;
            n.length = (double) (last - first) * step;
            lastLine = first;
            kept = true;
        }

        end = std::max (end, n.start + n.length);
        sequence.notes.push_back (n);
    }

    std::stable_sort (sequence.notes.begin(), sequence.notes.end(),
                      [] (const auto& a, const auto& b) { return a.start < b.start; });

    if (! sequence.notes.empty())
    {
        // A loop keeps the silence the file ends with.
        const auto marker = endOfTrackBeats (midi, scale);
        if (marker > end + 0.0001)
        {
            end = marker;
            sequence.lengthFromEndOfTrack = true;
        }
    }

    sequence.loopLengthBeats = std::max (0.0, std::ceil (end - 0.0001));
    return sequence;
}

std::vector<PartMidiSequence::Note> extractMelody (const std::vector<PartMidiSequence::Note>& notes)
{
    std::vector<Span<double>> spans;
    spans.reserve (notes.size());
    for (const auto& n : notes)
        spans.push_back ({ n.start, n.start + n.length, n.note, n.velocity });

    std::vector<PartMidiSequence::Note> segments;
    for (const auto& s : topLine (spans))
        segments.push_back ({ s.start, s.end - s.start, s.note, s.velocity });
    return segments;
}

std::optional<NamedKey> keyScaleFromName (const juce::String& name)
{
    static const std::regex pattern (R"(([A-Ga-g])(#|b)?\s*(Major|Minor|Maj|Min)\b)",
                                     std::regex::ECMAScript | std::regex::icase);

    const auto text = name.toStdString();
    std::optional<NamedKey> result;

    for (auto it = std::sregex_iterator (text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    {
        const auto& match = *it;
        auto root = pitchClassOfLetter ((juce::juce_wchar) match[1].str()[0]);
        const auto accidental = match[2].str();
        if (accidental == "#")
            ++root;
        else if (accidental == "b")
            --root;

        const auto mode = juce::String (match[3].str()).toLowerCase();
        result = NamedKey { wrap12 (root), mode.startsWith ("min") };
    }
    return result;
}

double quantizeStep (int quantize, bool triplets)
{
    if (const auto grid = gridStep (quantize, triplets))
        return (double) grid->beats / grid->per;
    return 0.0;
}

int pitchClassOfLetter (juce::juce_wchar letter)
{
    switch (juce::CharacterFunctions::toUpperCase (letter))
    {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default: return -1;
    }
}
} // namespace MidiImport
