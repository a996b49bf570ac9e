// Reading notes, numbers, velocity-layer words, takes and drum words out of file names, and the
// texts the import-results window shows.

#include "library/AutoMapper.h"

#include <gtest/gtest.h>

namespace
{
// One row of a parser table. The text is UTF-8, and an expected -1 means that nothing usable was
// found.
struct NameCase
{
    const char* text;
    int expected;
};

// Takes a plain function pointer, so all the parsers that turn a string into an int can share it.
// EXPECT lets the remaining rows run after a failure, and the message quotes the text that failed.
void expectAll (int (*parse) (const juce::String&), std::initializer_list<NameCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (parse (juce::String::fromUTF8 (c.text)), c.expected) << "\"" << c.text << "\"";
}

// Notes count from C-1 = 0, so C4 is 5 * 12 = 60. A flat can cross the octave: Cb4 is 59. In "CB4"
// the capital B is a note of its own, giving B4 = 71. A9 would be 129, above 127, so "Piano_C4_A9"
// falls back to the earlier C4. When several notes are valid the last counts, so "E2_G3" gives 55.
TEST (AutoMapperNames, NoteNamesLastValidMatchWins)
{
    expectAll (&AutoMapper::noteFromName, {
        { "C4", 60 }, { "Cs4", 61 }, { "C#4", 61 }, { "Bb3", 58 }, { "Cb4", 59 }, { "C-1", 0 }, { "G9", 127 },
        { "c4", 60 }, { "cb4", 59 }, { "CB4", 71 }, { "CS4", -1 }, // the accidental's case counts; "S" is none
        { "A9", -1 }, { "Piano_C4_A9", 60 }, { "Piano_A9_C4", 60 },  // out of range: ignored
        { "E2_G3", 55 }, { "Str_C3_pp", 48 }, { "Pad_A3_rr2", 57 },
        { "C123", -1 }, { "G10", -1 }, { "Kick", -1 }, { "", -1 }, { "Flöte_D5", 74 },
    });
}

// Only runs of up to three digits with a value from 0 to 127 count, and the last one found wins,
// as with notes.
TEST (AutoMapperNames, NumbersAndDrumKeys)
{
    expectAll (&AutoMapper::numberFromName, {
        { "Snare_038", 38 }, { "Kick 2", 2 }, { "01", 1 }, { "127", 127 }, { "128", -1 }, { "1234", -1 },
        { "12_34", 12 },    // one character apart: the first match eats the separator
        { "12__34", 34 }, { "x200_5", -1 }, { "x200__5", 5 }, { "200", -1 }, { "no digits", -1 },
    });

    // A note name is tried before a number. In "A9_7" the note is out of range, so the number
    // parser takes over; its match on 9 uses up the underscore, the 7 is not seen, and 9 is
    // returned. Drum words are not looked at here, so "Kick" gives -1.
    expectAll (&AutoMapper::drumKeyFromName, { { "Tom_C2", 36 }, { "Snare_038", 38 }, { "A9_7", 9 }, { "Kick", -1 } });
}

// Dynamic words give 0 to 8 from ppp to fff, whatever their case. Numbered layers give 10 plus the
// number, so vel3 is 13 and even v0 sorts above fff. The whole token has to match: "velocity",
// "v1a" and "pppp" are not layers. For takes, rr0 is a match with value 0, while -1 means no
// match.
TEST (AutoMapperNames, LayerWordsAndTakes)
{
    expectAll (&AutoMapper::velocityLayerFromWord, {
        { "ppp", 0 }, { "pp", 1 }, { "PP", 1 }, { "p", 2 }, { "Soft", 2 }, { "mp", 3 }, { "med", 4 }, { "medium", 4 },
        { "mid", 4 }, { "mf", 5 }, { "f", 6 }, { "LOUD", 6 }, { "hard", 6 }, { "ff", 7 }, { "fff", 8 },
        { "vel3", 13 }, { "Vel12", 22 }, { "vl2", 12 }, { "v0", 10 }, { "layer4", 14 },
        { "vel", -1 }, { "v1a", -1 }, { "velocity", -1 }, { "pppp", -1 }, { "ffff", -1 }, { "C4", -1 }, { "rr1", -1 },
    });

    expectAll (&AutoMapper::takeFromToken, {
        { "rr1", 1 }, { "RR12", 12 }, { "rr0", 0 }, { "rr", -1 }, { "rrx", -1 }, { "rr1b", -1 }, { "xrr1", -1 },
    });
}

// The folder part counts too, so "Kicks/01" is a kick. Position in the text does not decide:
// "Snare_hat" is a hat although snare comes first, because the hat group is tested earlier. Within
// a group, extra words choose the key: a plain tom is 45, "Tom_floor" 41 and "tom hi" 48. A drum
// word buried inside another does not count, as "trim" shows.
TEST (AutoMapperNames, DrumWordsInPathsDecideByGroupOrder)
{
    expectAll (&AutoMapper::drumNoteFromWords, {
        { "Kicks/01", 36 }, { "Snares/Snare 2", 38 }, { "hh_open", 46 }, { "HiHat_Pedal", 44 }, { "hi-hat chick", 44 },
        { "Hats\\closed", 42 }, { "hat", 42 }, { "oh.hh", 46 }, { "bd", 36 }, { "Bass Drum", 36 },
        { "side_stick", 37 }, { "rim", 37 }, { "trim", -1 }, { "sd", 38 }, { "Clap", 39 },
        { "Tom_floor", 41 }, { "tom 1", 41 }, { "tom hi", 48 }, { "Tom 3", 48 }, { "Tom", 45 },
        { "splash", 55 }, { "china", 52 }, { "crash", 49 }, { "Ride", 51 }, { "ride_bell", 53 }, { "cowbell", 56 },
        { "tambourine", 54 }, { "conga", 63 }, { "bongo", 60 }, { "maraca", 70 }, { "shaker", 70 }, { "claves", 75 },
        { "Snare_hat", 42 }, { "Kick_Snare", 36 }, // the first group with a hit decides
        { "Pad", -1 }, { "", -1 },
    });
}

TEST (AutoMapperNames, NoteTextAndDescriptions)
{
    EXPECT_EQ (AutoMapper::noteText (60), "C4");
    EXPECT_EQ (AutoMapper::noteText (61), "C#4");
    EXPECT_EQ (AutoMapper::noteText (0), "C-1");
    EXPECT_EQ (AutoMapper::noteText (127), "G9");
    EXPECT_EQ (AutoMapper::noteText (-1), "no note");

    // The fields of a FileResult that shape its text, in the column order of the table below.
    struct Case
    {
        int nameNote, detectedNote, placedNote, status, autoNote, layer, take;
        bool byUser;
        const char* text;
    };

    // A placement by the user hides the status, as the "placed by you" rows show. For status 6 the
    // contested key is autoNote, or nameNote if that is -1, so 72 with autoNote -1 still says C5.
    // A layer of 0 or more, or a take above 0, changes the wording to "the same layer and take".
    // An unknown status such as 9 gives an empty text.
    const Case cases[] {
        { 60, 60, 60, 0, 60, -1, 0, false, "the name and the audio agree" },
        { 60, 62, 62, 1, 62, -1, 0, false, "the name says C4, the audio sounds like D4 - placed on D4" },
        { 60, 62, 64, 1, 62, -1, 0, true, "placed by you" },
        { 60, 62, 60, 2, 60, -1, 0, false, "the name says C4, the audio sounds like D4 - placed by the name" },
        { 60, -1, 60, 3, 60, -1, 0, false, "the name says C4; the audio gave no confident pitch to check it - placed by the name" },
        { -1, 69, 69, 4, 69, -1, 0, false, "no note in the name - the audio sounds like A4" },
        { -1, 69, 70, 4, 69, -1, 0, true, "placed by you" },
        { -1, -1, -1, 5, -1, -1, 0, false, "no note in the name and the audio gave no confident pitch - NOT placed" },
        { -1, 69, -1, 5, 69, -1, 0, true, "left off the keyboard (the audio sounds like A4)" },
        { 72, 72, -1, 6, 72, -1, 0, false, "another file already sits on C5 - NOT placed" },
        { 72, 72, -1, 6, 72, 1, 0, false, "another file is already the same layer and take on C5 - NOT placed" },
        { 72, -1, -1, 6, 72, -1, 2, false, "another file is already the same layer and take on C5 - NOT placed" },
        { -1, -1, -1, 6, -1, -1, 0, false, "another file already sits on no note - NOT placed" },
        { 72, -1, -1, 6, -1, -1, 0, false, "another file already sits on C5 - NOT placed" },
        { 60, 62, -1, 6, 62, -1, 0, false,
          "the name says C4, the audio sounds like D4, and another file already sits on D4 - NOT placed" },
        { 60, 60, 60, 9, 60, -1, 0, false, "" },
    };

    for (const auto& c : cases)
    {
        // A new result for each row, so no value carries over from the row before.
        AutoMapper::FileResult r;
        r.nameNote = c.nameNote;
        r.detectedNote = c.detectedNote;
        r.placedNote = c.placedNote;
        r.status = c.status;
        r.autoNote = c.autoNote;
        r.layer = c.layer;
        r.take = c.take;
        r.placedByUser = c.byUser;
        EXPECT_EQ (AutoMapper::describe (r), c.text) << "status " << c.status;
    }
}
} // namespace
