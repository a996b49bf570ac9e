#pragma once

#include "engine/PartMidiSequence.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

// The musical setting a theme MIDI file implies: its key, tempo and meter. Fields the file does
// not state keep these defaults.
struct ThemeMidiInfo
{
    int keyRoot = 0; // 0..11, C = 0
    bool keyMinor = false;
    double tempoBpm = 120.0;
    int meterNumerator = 4;
    int meterDenominator = 4;
};

// Reading Standard MIDI files into what the engine needs from them.
namespace MidiImport
{
// Krumhansl-Kessler key profiles, tonic first.
inline constexpr std::array<double, 12> majorKeyProfile { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                                          2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
inline constexpr std::array<double, 12> minorKeyProfile { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                                          2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

// The largest meter denominator a file may set; a larger power of two in a time signature is
// taken as this, so that no measure becomes vanishingly short.
inline constexpr int maxMeterDenominator = 64;

// Reads the key, tempo and meter of a MIDI file. error is cleared on entry; when the file is
// missing, unreadable or not a Standard MIDI file it receives a message naming the full path
// and the result keeps its defaults. Never throws.
ThemeMidiInfo readThemeMidi (const juce::File& file, juce::String& error);

// The key whose profile best matches the velocity-weighted pitch classes of the sequence's
// note-ons. C major when there are no notes.
void detectKey (const juce::MidiMessageSequence& notes, int& root, bool& minor);

// The weighted dot product of a pitch-class histogram with a key profile rotated to root.
double keyProfileScore (const std::array<double, 12>& histogram,
                        const std::array<double, 12>& profile,
                        int root);

// The share of the sequence's note-ons whose pitch class lies in the scale of that key (natural
// minor for minor keys); 1.0 when there are no note-ons.
double scaleFit (const juce::MidiMessageSequence& notes, int root, bool minor);

// A MIDI file as a MIDI part plays it: all tracks merged into notes in beats, optionally reduced
// to the top line and quantised (quantize: 0 off, 1 quarter, 2 8th, 3 16th, 4 32nd), with a
// loop length in whole beats and the key of the music. Never throws; a file that cannot be
// read comes back failed, with its message.
PartMidiSequence loadPartSequence (const juce::File& file, int quantize, bool melodyOnly, bool snapTriplets);

// The highest sounding note at every moment, as segments in time order.
std::vector<PartMidiSequence::Note> extractMelody (const std::vector<PartMidiSequence::Note>& notes);

struct NamedKey
{
    int root = 0;
    bool minor = false;
};

// The key a file name names ("Theme in D minor", "Bb Major loop"); the last one when it names several.
std::optional<NamedKey> keyScaleFromName (const juce::String& name);

// The grid step in beats of a quantize setting; 0 for off and unknown settings.
double quantizeStep (int quantize, bool triplets);

// C 0, D 2, E 4, F 5, G 7, A 9, B 11 (either case); -1 for anything else.
int pitchClassOfLetter (juce::juce_wchar letter);

// True when the file exists and parses as a Standard MIDI file.
bool readsAsMidiFile (const juce::File& file);

// The root (0..11) a key signature names: positive counts are sharps, negative ones flats; a
// minor signature names the relative minor.
int keySignatureRoot (int sharpsOrFlats, bool minor);
} // namespace MidiImport
