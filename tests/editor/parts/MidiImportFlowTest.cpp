/*
 * Takes MIDI files through the window's import and replace dialogs into the processor and checks
 * the resulting parts, keys and alerts. An import goes from the "+ Part" menu to a file chooser;
 * answering it adds and selects the part at once, while the file's outcome comes later over the
 * message loop, so the tests pump until they see it. Replacing a file starts from the readout's
 * menu and has no options panel. The seam keeps the menus, choosers and alerts of a test in
 * growing lists, so a new one is found by the list's size or by its title.
 */
#include "PartsTestSupport.h"

#include "editor/instruments/MidiImportOptionsComponent.h"
#include "editor/parts/MidiImportFlow.h"
#include "processor/CheckTestSupport.h"

#include <sys/stat.h>

// MIDI files into parts through the window and the processor's real import, with files written
// by mido: the chooser and its options panel, the key question, the report and the failures.

using PartsTest::PartSpec;
using PartsTest::PartsWindow;

namespace
{
constexpr int G = 0, M = 1;

// Made on first use and shared by the tests in this file, so they must not change or delete the
// files in it.
ProcessorTest::CheckFixtures& fixtures()
{
    static ProcessorTest::CheckFixtures made;
    return made;
}

juce::File midi (const char* name) { return fixtures().midi (name); }

void setKey (PartsWindow& w, int root, int mode)
{
    ProcessorTest::setPlain (w.proc(), "generativeKeyRoot", (float) root);
    ProcessorTest::setPlain (w.proc(), "generativeKeyMode", (float) mode);
}

// Parameters hold floats, so the value is rounded before it is compared as a whole number.
int keyRoot (PartsWindow& w) { return juce::roundToInt (ProcessorTest::plain (w.proc(), "generativeKeyRoot")); }
int keyMode (PartsWindow& w) { return juce::roundToInt (ProcessorTest::plain (w.proc(), "generativeKeyMode")); }

// "+ Part", "MIDI part from a file...": the chooser it opened.
TestSupport::RecordingDialogSeam::Chooser& openImportChooser (PartsWindow& w)
{
    w.press ("+ Part");
    w.seam.answerMenu (w.seam.menus.size() - 1, 2);
    return w.seam.lastChooser();
}

MidiImportOptionsComponent* optionsOf (TestSupport::RecordingDialogSeam::Chooser& c)
{
    // Gives null when the chooser has no panel or some other component in its place.
    return dynamic_cast<MidiImportOptionsComponent*> (c.request.previewComponent);
}

// Chooses the file and waits until the import has called the window back (its alerts or the
// refreshed row show it).
bool importFile (PartsWindow& w, const juce::File& file, int gridId = 1)
{
    auto& chooser = openImportChooser (w);
    // Needs no notification: quantizeIndex follows the list's selection without one, as the
    // panel's own test shows.
    if (auto* options = optionsOf (chooser))
        options->getGridList().setSelectedId (gridId, juce::dontSendNotification);
    // Counted before the answer, since an alert can be raised while the chooser is still being
    // answered, as the refusal at fifteen parts is.
    const auto alertsBefore = w.seam.alerts.size();
    w.seam.answerChooser (w.seam.choosers.size() - 1, { file });
    // The answer has already selected the new part, so its index is taken now and stays right
    // while the loop runs.
    const auto part = w.proc().getSelectedPartIndex();
    // Waits for a new alert or for notes in the part's sequence. The size is checked first because
    // midiSequences may not reach up to this part yet. A true result means that the import has
    // ended, not that it worked.
    return ProcessorTest::pumpUntil ([&]
    {
        return w.seam.alerts.size() > alertsBefore
               || (w.proc().isMidiPart (part) && w.proc().getEngine().midiSequences.size() > (size_t) part
                   && ! w.proc().getEngine().midiSequences[(size_t) part].notes.empty());
    });
}

// A count of alerts taken earlier can be passed as from, to get only the titles added since. If
// none were added, the list is empty.
juce::StringArray alertTitles (PartsWindow& w, size_t from = 0)
{
    juce::StringArray titles;
    for (size_t i = from; i < w.seam.alerts.size(); ++i)
        titles.add (w.seam.alerts[i].request.title);
    return titles;
}
} // namespace

TEST (MidiImportOptionsComponent, StartsAtOffAndIgnoresTheHighlightedFile)
{
    MidiImportOptionsComponent options;
    EXPECT_EQ (options.getWidth(), 260);
    EXPECT_EQ (options.getHeight(), 56);
    auto& list = options.getGridList();
    ASSERT_EQ (list.getNumItems(), 5);
    const char* items[] = { "Off", "Quarter", "8th", "16th", "32nd" };
    for (int i = 0; i < 5; ++i)
    {
        // Item ids start at 1, since 0 means no selection in a combo box, while quantizeIndex
        // starts at 0: id 5, the 32nd, gives 4.
        EXPECT_EQ (list.getItemId (i), i + 1);
        EXPECT_EQ (list.getItemText (i), items[i]);
    }
    EXPECT_EQ (options.quantizeIndex(), 0);
    list.setSelectedId (5, juce::dontSendNotification);
    EXPECT_EQ (options.quantizeIndex(), 4);
    // Highlighting a file in the chooser must not reset the grid already picked.
    options.selectedFileChanged (midi ("triad"));
    EXPECT_EQ (options.quantizeIndex(), 4);

    // The layout keeps a margin of 8 on each side, gives the caption up to 20 of the height and
    // the list up to 24 of the rest. A height of 56 leaves 40, split 20 and 20; 30 leaves 14, all
    // for the caption; 80 leaves 64, of which 20 are left unused.
    const struct
    {
        int height;
        juce::Rectangle<int> caption, list;
    } sizes[] = { { 56, { 8, 8, 244, 20 }, { 8, 28, 244, 20 } }, { 30, { 8, 8, 244, 14 }, { 8, 22, 244, 0 } },
                  { 80, { 8, 8, 244, 20 }, { 8, 28, 244, 24 } } };
    for (const auto& s : sizes)
    {
        options.setSize (260, s.height);
        ASSERT_EQ (options.getNumChildComponents(), 2);
        EXPECT_EQ (options.getChildComponent (0)->getBounds(), s.caption) << s.height;
        EXPECT_EQ (options.getChildComponent (1)->getBounds(), s.list) << s.height;
    }
}

TEST (MidiImportFlow, KeysAreNamedWithTheirMode)
{
    const struct
    {
        // A root outside 0 to 11 is clamped and not wrapped: 12 gives B and -3 gives C, where
        // wrapping would give C and A.
        int root;
        bool minor;
        const char* text;
    } cases[] = { { 0, false, "C Major" }, { 1, true, "C# Minor" }, { 11, false, "B Major" }, { 12, true, "B Minor" }, { -3, false, "C Major" } };
    for (const auto& c : cases)
        EXPECT_EQ (MidiImportFlow::describeKey (c.root, c.minor), c.text);
}

TEST (MidiImportFlow, ImportChooserShowsTheOptionsInTheFrameworksDialog)
{
    PartsWindow w ({ { G, "" } });
    auto& chooser = openImportChooser (w);
    EXPECT_EQ (chooser.request.title, "Select a MIDI file to import");
    EXPECT_EQ (chooser.request.patterns, "*.mid;*.midi");
    EXPECT_FALSE (chooser.request.useNativeDialog);
    // Where the desktop's own dialogs open with no file, not the program's working folder.
    EXPECT_EQ (chooser.request.startFile, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_NE (chooser.request.startFile, juce::File::getCurrentWorkingDirectory());
    // One existing file: the flags allow neither folders nor several files.
    EXPECT_EQ (chooser.request.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    ASSERT_NE (optionsOf (chooser), nullptr);
    EXPECT_EQ (optionsOf (chooser)->quantizeIndex(), 0);
}

TEST (MidiImportFlow, TheGridChosenInThePanelIsTheImportsQuantize)
{
    // The quantize value is the grid's id minus one: id 5, the 32nd, gives 4, and id 1, Off, gives
    // 0.
    const std::pair<int, float> cases[] = { { 5, 4.0f }, { 1, 0.0f }, { 4, 3.0f } };
    for (const auto& [gridId, quantize] : cases)
    {
        PartsWindow w ({ { G, "" } });
        ASSERT_TRUE (importFile (w, midi ("triad"), gridId));
        ASSERT_EQ (w.proc().getPartCount(), 2);
        EXPECT_EQ (w.selected(), 1);
        EXPECT_TRUE (w.proc().isMidiPart (1));
        EXPECT_EQ (ProcessorTest::plain (w.proc(), "generativeMidiNoteLengthQuantize"), quantize);
        EXPECT_TRUE (w.button ("MIDI")->getToggleState());
    }
}

TEST (MidiImportFlow, TheFirstImportTakesTheFilesKeyWithoutAsking)
{
    PartsWindow w ({ { G, "" } });
    // Starts in D major, so the A minor found afterwards, root 9 and mode 1, must come from the
    // file.
    setKey (w, 2, 0);
    ASSERT_TRUE (importFile (w, midi ("Theme in A Minor")));
    EXPECT_EQ (keyRoot (w), 9);
    EXPECT_EQ (keyMode (w), 1);
    EXPECT_EQ (alertTitles (w).joinIntoString ("|"), "About this MIDI file");
    // With the file's key taken over, the part has no need to be snapped to the scale.
    EXPECT_FALSE (w.part (1).midiSnapToScale);

    // The second, in another key, asks; the report lies above the question.
    w.seam.answerAlert (0, 0);
    // Puts the template back to C major, so that the same file now differs from it.
    setKey (w, 0, 0);
    ASSERT_TRUE (importFile (w, midi ("Theme in A Minor")));
    const auto titles = alertTitles (w, 1);
    // Keeps only the end of the list, from the last "Different key" on. Alerts raised before that
    // don't matter, only that the report comes right after the question.
    ASSERT_EQ (titles.joinIntoString ("|").fromLastOccurrenceOf ("Different key", true, false), "Different key|About this MIDI file");
    // The report is the newest alert, so the question is the one before it.
    const auto& question = w.seam.alerts[w.seam.alerts.size() - 2];
    EXPECT_EQ (question.request.message, "This file is in A Minor, but the template is currently in C Major. "
                                         "Change the template's key to match this file?");
    EXPECT_EQ (question.request.buttons.size(), 2u);
    EXPECT_EQ (question.request.buttons[0].text, "Change Key");
    EXPECT_EQ (question.request.buttons[1].text, "Keep Current Key");
    // Result 1 is "Change Key" and 0 is "Keep Current Key", as the tests that answer 0 show.
    w.seam.answerAlert (w.seam.alerts.size() - 2, 1);
    EXPECT_EQ (keyRoot (w), 9);
    EXPECT_EQ (keyMode (w), 1);
}

TEST (MidiImportFlow, OnlyTheMinorScaleCountsAsMinor)
{
    const struct
    {
        // Mode 1 is the minor scale. Mode 2 counts as major, so with root 0 it agrees with a file
        // in C major, while with root 9 it clashes with A minor and the question calls it A Major.
        int root, mode;
        const char* file;
        const char* question; // empty: none asked
    } cases[] = {
        { 0, 2, "long line", "" }, // C Dorian and a file in C major
        { 9, 2, "Theme in A Minor", "This file is in A Minor, but the template is currently in A Major. "
                                     "Change the template's key to match this file?" },
        { 9, 1, "Theme in A Minor", "" },
    };
    for (const auto& c : cases)
    {
        PartsWindow w ({ { G, "" } });
        // The first import takes the file's key without asking, so one is used up here before the
        // key under test is set.
        ASSERT_TRUE (importFile (w, midi ("long line"))); // the template's key is taken
        setKey (w, c.root, c.mode);
        const auto before = w.seam.alerts.size();
        // The import stands first and so runs in each case, but its result counts only where a
        // question is expected.
        ASSERT_TRUE (importFile (w, midi (c.file)) || juce::String (c.question).isEmpty());
        // importFile returns at the first sign of an end, so the loop runs on a little for a
        // question that comes after it.
        ProcessorTest::pumpFor (50);
        juce::String asked;
        for (size_t i = before; i < w.seam.alerts.size(); ++i)
            if (w.seam.alerts[i].request.title == "Different key")
                asked = w.seam.alerts[i].request.message;
        EXPECT_EQ (asked, c.question) << c.file << " " << c.mode;
    }
}

TEST (MidiImportFlow, KeepingTheKeySnapsTheImportedPartEvenWhenAnotherIsSelected)
{
    for (const bool selectAnother : { false, true })
    {
        PartsWindow w ({ { M, "" }, { G, "" } });
        ASSERT_TRUE (importFile (w, midi ("long line")));
        setKey (w, 2, 0);
        // Done step by step and not with importFile, which would wait for the end of the import
        // and leave no time to change the selection before it.
        auto& chooser = openImportChooser (w);
        (void) chooser;
        w.seam.answerChooser (w.seam.choosers.size() - 1, { midi ("Theme in A Minor") });
        // The answer selects the new part at once. Two parts at the start and one from each import
        // make this index 3.
        const auto imported = w.selected();
        ASSERT_EQ (imported, 3);
        if (selectAnother)
            w.proc().selectPart (0);
        // Only now is the loop pumped, so the question comes after the change of selection and
        // still has to act on the imported part.
        ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return alertTitles (w).contains ("Different key"); }));
        size_t question = 0;
        // The question is looked up by its title, since the report of the same import may lie
        // above it.
        for (size_t i = 0; i < w.seam.alerts.size(); ++i)
            if (w.seam.alerts[i].request.title == "Different key")
                question = i;
        w.seam.answerAlert (question, 0);
        // The selected part takes it through its parameter, another one in the part itself.
        if (selectAnother)
            EXPECT_TRUE (w.part (imported).midiSnapToScale);
        EXPECT_EQ (ProcessorTest::plain (w.proc(), "generativeMidiSnapToScale"), selectAnother ? 0.0f : 1.0f);
        // Part 0 is a MIDI part as well, so it would show a snap that went to the selected part by
        // mistake.
        EXPECT_FALSE (w.part (0).midiSnapToScale) << selectAnother;
        EXPECT_EQ (keyRoot (w), 2);
    }
}

TEST (MidiImportFlow, NothingIsAddedForACancelAFolderAFifoOrAVanishedFile)
{
    TestSupport::TempFolder temp;
    const auto fifo = temp.dir.getChildFile ("pipe.mid");
    // A named pipe has the right ending but is no regular file, and opening one to read can block
    // for as long as nothing writes to it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto vanished = temp.dir.getChildFile ("gone.mid");
    // An empty list is a cancel. The last answer is different: one file, but without a path.
    const juce::Array<juce::File> answers[] = { {}, { temp.dir }, { fifo }, { vanished }, { juce::File() } };
    for (const auto& answer : answers)
    {
        PartsWindow w ({ { G, "" } });
        openImportChooser (w);
        w.seam.answerChooser (0, answer);
        // Gives an import that was started by mistake the time to show up before the parts are
        // counted.
        ProcessorTest::pumpFor (20);
        EXPECT_EQ (w.proc().getPartCount(), 1) << (answer.isEmpty() ? juce::String ("cancel") : answer[0].getFullPathName());
        EXPECT_TRUE (w.seam.alerts.empty());
    }
}

TEST (MidiImportFlow, AtFifteenPartsTheRefusalComesAfterTheFile)
{
    PartsWindow w (PartsTest::generativeParts (15));
    auto* add = w.button ("+ Part");
    EXPECT_FALSE (add->isEnabled());
    // The button is disabled at the limit, so its handler is called directly.
    add->onClick();
    w.seam.answerMenu (0, 2);
    ASSERT_EQ (w.seam.choosers.size(), 1u);
    EXPECT_TRUE (w.seam.alerts.empty());
    w.seam.answerChooser (0, { midi ("triad") });
    // The refusal is there as soon as the chooser is answered, without pumping.
    ASSERT_EQ (w.seam.alerts.size(), 1u);
    EXPECT_EQ (w.seam.lastAlert().request.title, "Couldn't add a MIDI part");
    EXPECT_EQ (w.seam.lastAlert().request.message, "Already at the 15-part limit.");
    EXPECT_EQ (w.seam.lastAlert().request.icon, juce::MessageBoxIconType::WarningIcon);
}

TEST (MidiImportFlow, AFailedImportKeepsTheNewPartOnTheMidiTab)
{
    TestSupport::TempFolder temp;
    const auto bad = temp.dir.getChildFile ("not midi.mid");
    // The ending passes the chooser's filter, so it is the contents that make the import fail.
    bad.replaceWithText ("this is no MIDI file");
    PartsWindow w ({ { G, "" } });
    // True here because the error alert also ends the wait.
    ASSERT_TRUE (importFile (w, bad));
    ASSERT_EQ (w.seam.alerts.size(), 1u);
    EXPECT_EQ (w.seam.lastAlert().request.title, "Couldn't import MIDI file");
    EXPECT_EQ (w.seam.lastAlert().request.message, "Not a valid MIDI file: " + bad.getFullPathName());
    // The part was added before the file was read, and the failure doesn't take it away again.
    EXPECT_EQ (w.proc().getPartCount(), 2);
    EXPECT_TRUE (w.button ("MIDI")->getToggleState());
}

TEST (MidiImportFlow, ReplaceStartsAtTheLastReplacedFileWhileItExists)
{
    TestSupport::TempFolder temp;
    // A copy of its own, since the test deletes it later and the fixture files are shared.
    const auto copy = temp.dir.getChildFile ("copy.mid");
    ASSERT_TRUE (midi ("triad").copyFileTo (copy));
    PartsWindow w ({ { G, "" } });
    ASSERT_TRUE (importFile (w, midi ("long line")));
    // Nothing has been replaced yet, so the first replace chooser has to start at the file the
    // part was imported from.
    const auto own = w.part (1).importedMidi;

    w.window().mouseDown (WidgetTest::mouseEvent (*w.readout(), { 2.0f, 2.0f }, WidgetTest::left));
    // Item 7 of the menu that opens from the readout is the replace entry, here and in the tests
    // below.
    w.seam.answerMenu (w.seam.menus.size() - 1, 7);
    EXPECT_EQ (w.seam.lastChooser().request.title, "Replace this part's MIDI file");
    EXPECT_EQ (w.seam.lastChooser().request.startFile, own);
    EXPECT_EQ (w.seam.lastChooser().request.previewComponent, nullptr);
    const auto alerts = w.seam.alerts.size();
    w.seam.answerChooser (w.seam.choosers.size() - 1, { copy });
    ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return w.part (1).importedMidi == copy; }));
    // The part already names the new file, but a question about the key could still follow, so the
    // loop runs on before its absence is checked.
    ProcessorTest::pumpFor (200);
    // Same key (C major): no question.
    EXPECT_FALSE (alertTitles (w, alerts).contains ("Different key"));

    w.window().mouseDown (WidgetTest::mouseEvent (*w.readout(), { 2.0f, 2.0f }, WidgetTest::left));
    w.seam.answerMenu (w.seam.menus.size() - 1, 7);
    EXPECT_EQ (w.seam.lastChooser().request.startFile, copy);
    copy.deleteFile();
    // The empty answer cancels the second chooser, so the part keeps what it has while the next
    // one looks for a place to start.
    w.seam.answerChooser (w.seam.choosers.size() - 1, {});
    w.window().mouseDown (WidgetTest::mouseEvent (*w.readout(), { 2.0f, 2.0f }, WidgetTest::left));
    w.seam.answerMenu (w.seam.menus.size() - 1, 7);
    EXPECT_EQ (w.seam.lastChooser().request.startFile, w.part (1).importedMidi);
}

TEST (MidiImportFlow, ReplaceAsksAboutAnotherKeyButKeepingItChangesNothing)
{
    PartsWindow w ({ { G, "" } });
    ASSERT_TRUE (importFile (w, midi ("long line")));
    // Noted before the replacement, because keeping the key after an import turns snapping on, and
    // here it must not.
    const auto snap = w.part (1).midiSnapToScale;
    w.window().mouseDown (WidgetTest::mouseEvent (*w.readout(), { 2.0f, 2.0f }, WidgetTest::left));
    w.seam.answerMenu (w.seam.menus.size() - 1, 7);
    w.seam.answerChooser (w.seam.choosers.size() - 1, { midi ("Theme in A Minor") });
    ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return alertTitles (w).contains ("Different key"); }));
    size_t question = 0;
    for (size_t i = 0; i < w.seam.alerts.size(); ++i)
        if (w.seam.alerts[i].request.title == "Different key")
            question = i;
    EXPECT_EQ (w.seam.alerts[question].request.message,
               "The new file is in A Minor, but the template is in C Major. Change the template's key to match it? "
               "The part plays in the template's key either way.");
    // Result 0 keeps the key: the root stays at the 0 that the first import took from its C major
    // file.
    w.seam.answerAlert (question, 0);
    EXPECT_EQ (keyRoot (w), 0);
    EXPECT_EQ (w.part (1).midiSnapToScale, snap);
}

TEST (MidiImportFlow, AReplacedFileThatFailsSaysThePartKeepsItsOldFile)
{
    TestSupport::TempFolder temp;
    const auto bad = temp.dir.getChildFile ("bad.mid");
    bad.replaceWithText ("no");
    PartsWindow w ({ { G, "" } });
    ASSERT_TRUE (importFile (w, midi ("long line")));
    // The first import may have left alerts of its own, so the wait below looks for more than
    // there are now.
    const auto alerts = w.seam.alerts.size();
    w.window().mouseDown (WidgetTest::mouseEvent (*w.readout(), { 2.0f, 2.0f }, WidgetTest::left));
    w.seam.answerMenu (w.seam.menus.size() - 1, 7);
    w.seam.answerChooser (w.seam.choosers.size() - 1, { bad });
    ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return w.seam.alerts.size() > alerts; }));
    EXPECT_EQ (w.seam.lastAlert().request.title, "Couldn't replace the MIDI file");
    EXPECT_EQ (w.seam.lastAlert().request.message, "Not a valid MIDI file: " + bad.getFullPathName() + "\n\nThe part keeps its old file.");
    // The path still names the first file, so the failed one was not taken over.
    EXPECT_EQ (w.part (1).importedMidi, midi ("long line"));
}

TEST (MidiImportFlow, AChangedSelectionIgnoresTheReplacedFile)
{
    PartsWindow w ({ { G, "" } });
    ASSERT_TRUE (importFile (w, midi ("long line")));
    w.window().mouseDown (WidgetTest::mouseEvent (*w.readout(), { 2.0f, 2.0f }, WidgetTest::left));
    w.seam.answerMenu (w.seam.menus.size() - 1, 7);
    // The selection changes while the chooser is open, so its answer arrives for a part that is no
    // longer the selected one.
    w.proc().selectPart (0);
    const auto alerts = w.seam.alerts.size();
    w.seam.answerChooser (w.seam.choosers.size() - 1, { midi ("triad") });
    // Nothing should happen, so there is no condition to wait for. The fixed time lets a
    // replacement that did start become visible.
    ProcessorTest::pumpFor (200);
    EXPECT_EQ (w.part (1).importedMidi, midi ("long line"));
    EXPECT_EQ (w.seam.alerts.size(), alerts);
}
