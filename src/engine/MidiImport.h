#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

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

// The root (0..11) a key signature names: positive counts are sharps, negative ones flats; a
// minor signature names the relative minor.
int keySignatureRoot (int sharpsOrFlats, bool minor);
} // namespace MidiImport
