// The template check report on a processor: a table of small templates with the exact report each
// gives, the pitch-range and MIDI-note findings against a sox-made C2..C7 instrument and
// python3-mido files, and the master-effect suggestions.

#include "CheckTestSupport.h"
#include "ProcessorTestSupport.h"
#include "engine/MidiImport.h"
#include "processor/TemplateCheck.h"
#include "processor/TemplateSession.h"

#include <gtest/gtest.h>

#include <cmath>

// How a failed comparison shows an item (found by the framework beside the type).
static void PrintTo (const TemplateCheckItem& item, std::ostream* os)
{
    *os << (item.problem ? "problem " : "note ") << item.where << ": " << item.text;
}

namespace
{
using ProcessorTest::part;

// The tail shared by the knob-range findings, appended straight after the number the knob would
// move to.
const juce::String unsaved = ", which changes how the part plays and marks the template unsaved.";
// Starts with a space because it follows a finished sentence. The cases that expect it also expect
// a note, where an audible part gives a problem.
const juce::String mutedEverywhere = " It is muted in every state, so you would not hear the difference.";

// Helpers for building a processor in a known condition: make gives the parts and instruments,
// setMidi and notesAt put notes into a part without a real file, and state builds a named state to
// add to the template.
class TemplateCheckTest : public ::testing::Test
{
protected:
    static ProcessorTest::CheckFixtures& fixtures()
    {
        // Built on first use and then shared by the tests of this process, so the instrument is
        // not made again for each case. A test that altered it would affect the ones after it.
        static ProcessorTest::CheckFixtures made;
        return made;
    }

    // A processor with `parts` stock parts at 0 dB, each with the C2..C7 instrument unless told
    // otherwise.
    std::unique_ptr<VeskSamplerAudioProcessor> make (int parts, bool instruments = true)
    {
        // The gain is set here so that a case's volume is 0 dB unless its set-up changes it. Part
        // i listens on channel i + 1, which is why the instrument goes to that channel.
        auto p = ProcessorTest::withParts (parts);
        for (int i = 0; i < parts; ++i)
            part (*p, i).gainDb = 0.0f;
        for (int i = 0; i < parts && instruments; ++i)
        {
            juce::String error;
            // A failed load is reported but does not stop the function, which has a value to
            // return.
            EXPECT_TRUE (p->getSampler().loadInstrumentForChannel (i + 1, fixtures().instrument, error)) << error;
        }
        return p;
    }

    static void setMidi (VeskSamplerAudioProcessor& p, int index, PartMidiSequence sequence)
    {
        // The scope is held over both calls, so the part's kind and its notes change as one edit
        // of the engine. The path merely names a file; the notes come from the sequence that is
        // passed in.
        const VeskSamplerAudioProcessor::EngineEditScope scope (p);
        p.getEngine().setPartKind (index, PartKind::Midi, juce::File ("/midi/" + juce::String (index) + ".mid"));
        p.getEngine().setPartMidiSequence (index, std::move (sequence));
    }

    // Takes spans as start and end beats, which are easier to read in a table, and stores start
    // and length: { 12, 16 } becomes a note at beat 12 lasting 4 beats.
    static PartMidiSequence notesAt (std::initializer_list<std::pair<double, double>> spans, double loopBeats, int note = 60)
    {
        PartMidiSequence s;
        for (const auto& [start, end] : spans)
            s.notes.push_back ({ start, end - start, note, 100 });
        // The loop length is given separately so that it can run past the last note. With a last
        // note ending at 16 and a loop of 24, the remaining 8 beats are two empty measures of
        // four.
        s.loopLengthBeats = loopBeats;
        return s;
    }

    // Gives each of the state's parts the same mute flag, 0 dB and the same values, keyed by
    // setting name such as "pan". A case that needs parts to differ edits the returned state.
    static TemplateState state (const juce::String& name, int parts, std::map<juce::String, double> values = {}, bool muted = false)
    {
        TemplateState s;
        s.name = name;
        for (int i = 0; i < parts; ++i)
            s.parts.push_back ({ muted, 0.0f, values });
        return s;
    }
};

// One row of the table: what to build, what to change on it, and the complete report. An empty
// expected list is a claim too, namely that the check stays silent.
struct CheckCase
{
    const char* name;
    int parts;
    bool instruments;
    std::function<void (VeskSamplerAudioProcessor&)> setUp;
    std::vector<TemplateCheckItem> expected;
};

TEST_F (TemplateCheckTest, ReportsEachFindingWithItsExactText)
{
    // Two parts that agree in their reverb settings. Several cases start from this and then change
    // one thing that must make the suggestion disappear.
    const auto twoPartsReverb = [] (VeskSamplerAudioProcessor& p)
    {
        part (p, 0).reverbEnabled = part (p, 1).reverbEnabled = true;
        part (p, 0).reverbMix = part (p, 1).reverbMix = 0.42f;
    };

    // The rows often come in pairs on either side of a limit, such as a one-measure gap beside a
    // two-measure gap, or a reverb mix that is equal beside one that is a single float step off.
    // When a rule changes, both rows of the pair need another look.
    const CheckCase cases[] = {
        { "no parts", 0, true, [] (VeskSamplerAudioProcessor&) {}, {} },
        { "a sound template", 2, true, [] (VeskSamplerAudioProcessor&) {}, {} },
        { "volume stored as 20", 1, true, [] (VeskSamplerAudioProcessor& p) { part (p, 0).gainDb = 20.0f; },
          { { true, "Part 1", "Volume (dB) is 20, but its knob only goes from -100 to 12. Selecting this part moves it to 12" + unsaved } } },
        { "below a knob's start, in a named part", 1, true,
          [] (VeskSamplerAudioProcessor& p)
          {
              // Naming the part also changes where the finding is reported, from "Part 1" to "Part
              // 1 (Bass)".
              part (p, 0).name = "Bass";
              part (p, 0).restProbability = -0.25;
          },
          { { true, "Part 1 (Bass)", "Rest is -0.25, but its knob only goes from 0 to 1. Selecting this part moves it to 0" + unsaved } } },
        { "a hair beyond a knob's end is nothing", 1, true,
          [] (VeskSamplerAudioProcessor& p)
          {
              // Both values are truly above their knobs' ends: the nearest float to 12.0000005 is
              // the next one above 12. The check has to allow for rounding of this size instead of
              // comparing exactly.
              part (p, 0).restProbability = 1.0000005;
              part (p, 0).gainDb = 12.0000005f;
          },
          {} },
        { "muted everywhere without an instrument", 1, false,
          [] (VeskSamplerAudioProcessor& p)
          {
              // Both the live mute and the only state's mute are set, so there is no scene in
              // which the part could be heard, and the finding drops from a problem to a note.
              p.getEngine().partMuted[0] = true;
              p.getEngine().tmpl->states = { state ("Calm", 1, {}, true) };
          },
          { { false, "Part 1", "It has no instrument loaded, so it is silent." + mutedEverywhere } } },
        { "muted without named states counts as audible", 1, false, [] (VeskSamplerAudioProcessor& p) { p.getEngine().partMuted[0] = true; },
          { { true, "Part 1", "It has no instrument loaded, so it is silent." } } },
        { "silent by volume in every state", 1, false,
          [] (VeskSamplerAudioProcessor& p)
          {
              // The live volume sits at the knob's lowest value, while the state's is slightly
              // above it at -99.6 dB. Both must count as silent for the muted-everywhere sentence
              // to appear.
              part (p, 0).gainDb = -100.0f;
              auto quiet = state ("Calm", 1);
              quiet.parts[0].volumeDb = -99.6f;
              p.getEngine().tmpl->states = { quiet };
          },
          { { false, "Part 1", "It has no instrument loaded, so it is silent." + mutedEverywhere } } },
        { "an instrument that could not be found", 1, false,
          [] (VeskSamplerAudioProcessor& p) { p.getTemplateSession().setMissingInstrumentPath (1, "/gone/away/Strings.sfz"); },
          { { true, "Part 1", "Its instrument could not be found (Strings.sfz), so the part is silent." } } },
        { "one leading empty measure", 1, true, [] (VeskSamplerAudioProcessor& p) { setMidi (p, 0, notesAt ({ { 4, 8 } }, 8)); },
          { { true, "Part 1",
              "Its MIDI file starts with 1 empty measure. Cut them off in your MIDI editor and set Arrange > Enter At to measure 2 "
              "(plus wherever the part should come in): a MIDI file should start on its first note." } } },
        { "a one-measure gap is nothing", 1, true, [] (VeskSamplerAudioProcessor& p) { setMidi (p, 0, notesAt ({ { 0, 4 }, { 8, 12 } }, 12)); },
          {} },
        { "trailing measures and a two-measure gap", 1, true,
          [] (VeskSamplerAudioProcessor& p) { setMidi (p, 0, notesAt ({ { 0, 4 }, { 12, 16 } }, 24)); },
          { { true, "Part 1",
              "Its MIDI file ends with 2 empty measures. Cut them off in your MIDI editor and use Arrange > Rest For for the pause: "
              "a MIDI file should end where its last note ends." },
            { false, "Part 1",
              "Its MIDI file has 2 empty measures in a row from measure 2. If that is two themes in one file, export each theme as "
              "its own MIDI file and use Arrange to place them." } } },
        { "an empty MIDI part says nothing of measures", 1, true, [] (VeskSamplerAudioProcessor& p) { setMidi (p, 0, {}); }, {} },
        { "problems before notes found earlier", 2, true,
          [] (VeskSamplerAudioProcessor& p)
          {
              // The gap runs from beat 4 to beat 12, which is measures 2 and 3, and the loop ends
              // with the last note, so nothing trails. Part 1 gives only a note, so part 2's
              // problem has to come before it despite the order of the parts.
              setMidi (p, 0, notesAt ({ { 0, 4 }, { 12, 16 } }, 16));
              part (p, 1).gainDb = 20.0f;
          },
          { { true, "Part 2", "Volume (dB) is 20, but its knob only goes from -100 to 12. Selecting this part moves it to 12" + unsaved },
            { false, "Part 1",
              "Its MIDI file has 2 empty measures in a row from measure 2. If that is two themes in one file, export each theme as "
              "its own MIDI file and use Arrange to place them." } } },
        { "a finding in two of three states", 1, true,
          [] (VeskSamplerAudioProcessor& p)
          {
              // Pan is out of range in two of the three states, so the text ends by naming those
              // two. "Rest" is just a state's name here, not the Rest knob.
              p.getEngine().tmpl->states = { state ("Calm", 1, { { "pan", 2.0 } }), state ("Chase", 1, { { "pan", 2.0 } }),
                                             state ("Rest", 1, { { "pan", 0.0 } }) };
          },
          { { true, "Part 1",
              "Pan is 2, but its knob only goes from -1 to 1. Selecting this part moves it to 1" + unsaved + " (In state Calm, Chase.)" } } },
        { "a finding in every state", 1, true,
          [] (VeskSamplerAudioProcessor& p)
          {
              // The same finding in all three states needs no list of names, and the three are
              // merged into one item.
              p.getEngine().tmpl->states = { state ("Calm", 1, { { "pan", 2.0 } }), state ("Chase", 1, { { "pan", 2.0 } }),
                                             state ("Rest", 1, { { "pan", 2.0 } }) };
          },
          { { true, "Part 1", "Pan is 2, but its knob only goes from -1 to 1. Selecting this part moves it to 1" + unsaved } } },
        { "a single state never gives a tail", 1, true,
          [] (VeskSamplerAudioProcessor& p) { p.getEngine().tmpl->states = { state ("Calm", 1, { { "pan", 2.0 } }) }; },
          { { true, "Part 1", "Pan is 2, but its knob only goes from -1 to 1. Selecting this part moves it to 1" + unsaved } } },
        { "identical reverbs", 2, true, twoPartsReverb,
          { { false, "Whole template",
              "All 2 parts have the same reverb settings. The master reverb (Master FX) can do it once for all of them instead: it "
              "sounds the same and uses less processing." } } },
        { "a mix one float step apart", 2, true,
          [=] (VeskSamplerAudioProcessor& p)
          {
              // nextafter gives the closest float above 0.42, the smallest difference there can
              // be. The settings are therefore compared exactly, as the suggestion promises the
              // same sound.
              twoPartsReverb (p);
              part (p, 1).reverbMix = std::nextafter (0.42f, 1.0f);
          },
          {} },
        { "the master reverb already on", 2, true,
          [=] (VeskSamplerAudioProcessor& p)
          {
              // With the master reverb in use already, the parts' reverbs cannot simply be moved
              // there, so no suggestion is made.
              twoPartsReverb (p);
              p.getEngine().tmpl->masterReverbEnabled = true;
          },
          {} },
        { "a third part without reverb", 3, true, twoPartsReverb, {} },
        { "identical delays and choruses", 2, true,
          [] (VeskSamplerAudioProcessor& p)
          {
              // Only the switches are set; the other delay and chorus settings are equal because
              // both parts keep their stock values. The delay suggestion is expected before the
              // chorus one.
              part (p, 0).delayEnabled = part (p, 1).delayEnabled = true;
              part (p, 0).chorusEnabled = part (p, 1).chorusEnabled = true;
          },
          { { false, "Whole template",
              "All 2 parts have the same delay settings. The master delay (Master FX) can do it once for all of them instead: it "
              "sounds the same and uses less processing." },
            { false, "Whole template",
              "All 2 parts have the same chorus settings. The master chorus (Master FX) can do it once for all of them instead: it "
              "sounds the same and uses less processing." } } },
        { "one part never gets a master suggestion", 1, true, [] (VeskSamplerAudioProcessor& p) { part (p, 0).reverbEnabled = true; }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row gets its own processor, so no change made by one set-up reaches the next.
        auto p = make (c.parts, c.instruments);
        c.setUp (*p);
        // Compares the whole list at once: the number of items, their order, the problem flag, the
        // place and the exact text.
        EXPECT_EQ (p->checkTemplate(), c.expected);
    }
}

TEST_F (TemplateCheckTest, FindsNotesTheInstrumentHasNoSamplesForAndNotesOffTheScale)
{
    auto p = make (2);
    p->getEngine().tmpl->key = 0; // C Major
    // Notes 24 to 100 are C1 to E7, which reaches beyond the instrument's C2 (36) to C7 (96) at
    // both ends.
    part (*p, 0).pitchRangeLow = 24;
    part (*p, 0).pitchRangeHigh = 100;

    // C1, C#4 and E7 among eight notes; the file's name puts it in C Major.
    const auto wide = fixtures().midi ("wide in C Major");
    auto sequence = MidiImport::loadPartSequence (wide, 0, false, false);
    // A file that failed to load would leave nothing to count, so the test stops here with the
    // loader's message.
    ASSERT_FALSE (sequence.failed) << sequence.error;
    setMidi (*p, 1, std::move (sequence));

    // Of the eight notes, C1 (24) lies below the samples and E7 (100) above them, which makes 2;
    // C#4 is the only one outside C Major, which makes 1.
    const std::vector<TemplateCheckItem> expected {
        { false, "Part 1", "Its pitch range is C1 to E7, but the instrument only has samples from C2 to C7. Notes outside that are silent." },
        { false, "Part 2", "2 of its 8 MIDI notes are outside the instrument's samples (C2 to C7) and are silent. Try the Octave Shift." },
        { false, "Part 2", "1 of its 8 MIDI notes are not in C Major and Snap To Scale is off." },
    };
    EXPECT_EQ (p->checkTemplate(), expected);

    // An octave down puts the top note in and leaves the lowest out; snapping to the scale says
    // nothing of the scale.
    part (*p, 1).midiOctaveShift = -1;
    part (*p, 1).midiSnapToScale = true;
    // With the shift, E7 becomes 88 and is inside, while C1 becomes 12 and stays outside, so the
    // count falls from 2 to 1. Part 1's finding is unchanged, hence the reused first item.
    EXPECT_EQ (p->checkTemplate(), (std::vector<TemplateCheckItem> { expected[0],
        { false, "Part 2", "1 of its 8 MIDI notes are outside the instrument's samples (C2 to C7) and are silent. Try the Octave Shift." } }));
    // Both settings go back, so that the state checks below start from the same counts of 2 and 1.
    part (*p, 1).midiOctaveShift = 0;
    part (*p, 1).midiSnapToScale = false;

    // In a state in D Dorian the file moves up two semitones: C E G C# become D F# A D#, and the
    // two F# and the D# are off D Dorian; the live key stays C Major. The live scene takes the
    // first state's name. Muted in a state, the part says nothing there.
    auto dorian = state ("Night", 2);
    dorian.key = 2;
    dorian.mode = 2;
    auto muted = state ("Quiet", 2);
    // A second state in which nothing is heard keeps the findings from being true in all states,
    // which is what makes the "(In state Night.)" tail appear.
    muted.parts[0].muted = muted.parts[1].muted = true;
    p->getEngine().tmpl->states = { dorian, muted };
    const auto report = p->checkTemplate();
    // Counts by the start of the text instead of comparing the whole list, so the order in which
    // scenes are reported does not matter here.
    const auto count = [&report] (const juce::String& text)
    {
        return std::count_if (report.begin(), report.end(), [&] (const TemplateCheckItem& i) { return i.text.startsWith (text); });
    };
    EXPECT_EQ (count ("1 of its 8 MIDI notes are not in C Major and Snap To Scale is off. (In state Night.)"), 1);
    // D Dorian has F and C but no F# or D#, so the two F# and the one D# make 3.
    EXPECT_EQ (count ("3 of its 8 MIDI notes are not in D Dorian and Snap To Scale is off. (In state Night.)"), 1);
    // Two semitones up, C1 becomes D1 and E7 becomes F#7, both still outside C2 to C7. The live
    // scene and the state thus give the same text, and it must be listed once.
    EXPECT_EQ (count ("2 of its 8 MIDI notes are outside the instrument's samples (C2 to C7) and are silent. Try the Octave Shift. (In state Night.)"), 1);
    // The three texts above account for three items, so exactly one more is allowed. This catches
    // duplicates and stray findings that the counts by text would miss.
    EXPECT_EQ (report.size(), 4u) << ::testing::PrintToString (report);

    // A running key/scale schedule gives the live scene the key of its first change; a state's
    // enabled arrangement gives the state the key of its own first change.
    KeyScaleChange dorianChange, phrygianChange;
    // Root 2 with mode 2 is reported as D Dorian and root 4 with mode 3 as E Phrygian, so the
    // report shows which schedule a scene took its key from.
    dorianChange.root = 2;
    dorianChange.mode = 2;
    phrygianChange.root = 4;
    phrygianChange.mode = 3;
    auto& t = *p->getEngine().tmpl;
    t.keyScaleChanges = { dorianChange };
    // The template's list of changes has its own switch; the state's arrangement below has
    // another.
    t.keyScaleScheduleEnabled = true;
    auto arranged = state ("Storm", 2);
    arranged.arrangement.enabled = true;
    arranged.arrangement.changes = { phrygianChange };
    // Replaces the earlier states, so Night no longer contributes a D Dorian finding. The one
    // counted below can then only come from the live schedule.
    t.states = { arranged, muted };
    const auto scheduled = p->checkTemplate();
    // The spaces in the searched text keep it to the key named inside a sentence.
    EXPECT_EQ (std::count_if (scheduled.begin(), scheduled.end(), [] (const TemplateCheckItem& i) { return i.text.contains (" D Dorian "); }), 1)
        << ::testing::PrintToString (scheduled);
    EXPECT_EQ (std::count_if (scheduled.begin(), scheduled.end(), [] (const TemplateCheckItem& i) { return i.text.contains (" E Phrygian "); }), 1)
        << ::testing::PrintToString (scheduled);
    // The template's own key is still C Major, and a single finding naming it would mean that a
    // running schedule had been ignored.
    EXPECT_EQ (std::count_if (scheduled.begin(), scheduled.end(), [] (const TemplateCheckItem& i) { return i.text.contains (" C Major "); }), 0);
}

TEST_F (TemplateCheckTest, APartWithoutItsInstrumentIsToldOnlyThat)
{
    // No instrument on part 2's channel: its notes are neither counted against a range nor
    // against the scale, and the unloaded instrument is the one finding.
    auto p = make (1);
    {
        // The inner block ends the edit scope before setMidi opens one of its own.
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        p->getEngine().addPart();
    }
    p->getEngine().tmpl->key = 0;
    // This file gives both a range and a scale finding when an instrument is loaded, as the test
    // above shows. Their absence here is therefore down to the missing instrument.
    setMidi (*p, 1, MidiImport::loadPartSequence (fixtures().midi ("wide in C Major"), 0, false, false));
    EXPECT_EQ (p->checkTemplate(), (std::vector<TemplateCheckItem> { { true, "Part 2", "It has no instrument loaded, so it is silent." } }));
}

TEST_F (TemplateCheckTest, NumberAndNoteTexts)
{
    // At most three decimals are kept and trailing zeros are dropped: 1/3 gives "0.333" and 12.0
    // gives "12". The last pair guards the sign: -0.0001 rounds to zero and must not read "-0".
    const std::pair<double, const char*> numbers[] = { { 0.5, "0.5" }, { 12.0, "12" }, { 1.0 / 3.0, "0.333" }, { -100.0, "-100" },
                                                       { 3600.25, "3600.25" }, { -0.0001, "0" } };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ (TemplateCheck::numberText (value), text) << value;

    // The octave is note / 12 - 1, so 60 gives 5 - 1 = 4 and 23 gives 1 - 1 = 0. Note 0 is the one
    // case with a negative octave.
    const std::pair<int, const char*> notes[] = { { 60, "C4" }, { 36, "C2" }, { 96, "C7" }, { 0, "C-1" }, { 127, "G9" }, { 61, "C#4" }, { 23, "B0" } };
    for (const auto& [note, text] : notes)
        EXPECT_EQ (TemplateCheck::noteText (note), text) << note;
}
} // namespace
