// Auto-Map through the whole window: the folder chooser, what each kind of outcome shows, the
// banner's pitch buttons and what Discard and Unload leave behind.

#include "AutoMapTestSupport.h"

#include "processor/TemplateSession.h"

#include <sys/stat.h>

using AutoMapTest::tone;

namespace
{
// The folder's name goes between these two parts. Notes on velocity layers, placed files or a
// pitch shift follow after them.
const juce::String reportStart = "Imported \"";
const juce::String reportMiddle = "\" - test the keyboard, then Confirm to save it to your VESK Library, or Discard to skip saving.";

// aubio's yin over the rendered file: the median note of its frames from 50 to 250 ms.
int aubioNote (const juce::File& file)
{
    // Needs the aubiopitch program, so callers check that it is installed first. It prints a line
    // for each frame with the time in seconds and the pitch, here as a fractional MIDI note.
    const auto result = TestSupport::runProcess ({ "aubiopitch", "-p", "yin", "-u", "midi", "-i", file.getFullPathName() });
    std::vector<double> notes;
    for (const auto& line : juce::StringArray::fromLines (result.output))
    {
        const auto fields = juce::StringArray::fromTokens (line, " \t", "");
        // The window leaves out the attack and the end of the 0.3 s render. Frames in which no
        // pitch was found come out as 0 and are dropped.
        if (fields.size() == 2 && fields[0].getDoubleValue() >= 0.05 && fields[0].getDoubleValue() <= 0.25 && fields[1].getDoubleValue() > 0)
            notes.push_back (fields[1].getDoubleValue());
    }
    // -1 equals no MIDI note, so a silent render fails the caller's comparison instead of indexing
    // an empty list.
    if (notes.empty())
        return -1;
    std::sort (notes.begin(), notes.end());
    // The median ignores a few stray frames, such as octave errors, that would pull an average
    // away. With an even count it is the upper of the two middle values.
    return juce::roundToInt (notes[notes.size() / 2]);
}

// Plays the key on the channel through the processor for 0.3 s and writes what came out.
juce::File render (VeskSamplerAudioProcessor& processor, int channel, int key, const juce::File& target)
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    for (int i = 0; i < processor.getPartCount(); ++i)
        ProcessorTest::part (processor, i).gainDb = 0.0f;   // stock parts start quiet
    // The processor has to be prepared with this rate and block size before the first
    // processBlock, and is released again after the last.
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> out (1, (int) (rate * 0.3));
    juce::AudioBuffer<float> buffer (2, block);
    // 0.3 s at 44100 Hz is 13230 samples, which takes 26 blocks of 512. The last block contributes
    // only 430, hence the min in the copy.
    for (int done = 0; done < out.getNumSamples(); done += block)
    {
        juce::MidiBuffer midi;
        // The note starts at the first sample of the first block and gets no note-off, so it is
        // held to the end of the recording.
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 100), 0);
        // processBlock works in place, so the output of the previous block must not be left in the
        // buffer as input.
        buffer.clear();
        processor.processBlock (buffer, midi);
        // Only the left channel is kept, which is enough to measure a pitch.
        out.copyFrom (0, done, buffer, 0, 0, std::min (block, out.getNumSamples() - done));
    }
    processor.releaseResources();

    // A FileOutputStream adds to the end of a file that exists, so an old render has to go first.
    target.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream. It is destroyed on return, which completes the WAV file
    // before the caller reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (target), rate, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (out, 0, out.getNumSamples());
    return target;
}
} // namespace

TEST (AutoMapChooser, StartsInTheMusicFolderThenBesideTheLastFolderAndCancelChangesNothing)
{
    AutoMapTest::Window w;
    const auto music = juce::File ("~/Music");
    // Remembered so that the end of the test removes the folder only when the test itself made it.
    const auto hadMusic = music.isDirectory();

    // No music folder: the start is empty.
    if (! hadMusic)
    {
        ASSERT_TRUE (w.openChooser());
        EXPECT_EQ (w.seam.lastChooser().request.startFile, juce::File());
    }
    ASSERT_TRUE (music.createDirectory());

    ASSERT_TRUE (w.openChooser());
    auto& first = w.seam.lastChooser().request;
    EXPECT_EQ (first.title, "Select a folder of samples to auto-map");
    EXPECT_EQ (first.startFile, music);
    EXPECT_TRUE (first.patterns.isEmpty());
    EXPECT_EQ (first.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories);
    // A native dialog could not show the panel with the mapping and pitch source lists.
    EXPECT_FALSE (first.useNativeDialog) << "the desktop's own dialogs drop the options panel";
    ASSERT_NE (w.options(), nullptr);

    // Cancel, a file, a folder that is gone: no text, no alert, the start stays.
    const auto statusBefore = w.statusLabel().getText();
    const auto file = w.library.scratch / "loose.wav";
    ASSERT_TRUE (file.create());
    // An empty list stands for Cancel. The other two are paths that are not usable folders: one is
    // an existing file, the other does not exist.
    for (const auto& answer : { juce::Array<juce::File>(), juce::Array<juce::File> { file },
                                juce::Array<juce::File> { w.library.scratch / "gone" } })
    {
        // Each round ends by opening a chooser for the next one to answer, so another is opened
        // here only if the last has been used up.
        if (w.seam.lastChooser().answered)
            ASSERT_TRUE (w.openChooser());
        w.seam.answerChooser (w.seam.choosers.size() - 1, answer);
        EXPECT_EQ (w.statusLabel().getText(), statusBefore);
        EXPECT_TRUE (w.seam.alerts.empty());
        ASSERT_TRUE (w.openChooser());
        // An answer that was turned down must not be remembered as the last folder, so the start
        // is still the music folder.
        EXPECT_EQ (w.seam.lastChooser().request.startFile, music);
    }

    // Samples/Piano chosen: the label goes red at once, and the next chooser starts in Samples.
    const auto piano = (w.library.scratch / "Samples").getChildFile ("Piano");
    tone (piano, "Piano_C4.wav", 60);
    w.seam.answerChooser (w.seam.choosers.size() - 1, { piano });
    // Read before any message is pumped, so the text and colour must be set within the answer
    // itself and not when the import starts or ends.
    EXPECT_EQ (w.statusLabel().getText(), "Auto-Mapping Piano...");
    EXPECT_EQ (w.statusLabel().findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
    // The import finishes through the message loop, so the test has to pump until the banner
    // appears.
    ASSERT_TRUE (InstrumentTest::pumpUntil ([&] { return w.banner().isVisible(); }));
    ASSERT_TRUE (w.openChooser());
    // The parent is offered, not the folder just imported, so that the folders beside it can be
    // picked next.
    EXPECT_EQ (w.seam.lastChooser().request.startFile, piano.getParentDirectory());

    // Each chooser has a panel of its own.
    auto* panel = w.options();
    ASSERT_TRUE (w.openChooser());
    // Only the addresses are compared; the earlier panel is not used again.
    EXPECT_NE (w.options(), panel);

    if (! hadMusic)
        music.deleteRecursively();
}

TEST (AutoMapChooser, WithoutALibraryOnlyThePromptShows)
{
    AutoMapTest::Window w (false);
    // Makes sure the window really came up with no library, since the checks below mean nothing
    // otherwise.
    ASSERT_FALSE (VeskLibrary::hasValidRoot());

    EXPECT_FALSE (w.openChooser());
    EXPECT_TRUE (w.seam.choosers.empty());
    ASSERT_EQ (w.seam.alerts.size(), 1u) << "the library prompt";
    // The single alert counted above must be the prompt and not a failed import reported under
    // another title.
    EXPECT_TRUE (w.alertsTitled ("Couldn't auto-map folder").empty());
}

// The options are read when the chooser closes: the drum kit picked while it is open maps a kit.
TEST (AutoMapChooser, TheOptionsChangedWhileTheChooserIsOpenAreTheOnesUsed)
{
    AutoMapTest::Window w;
    const auto kit = w.library.scratch / "Kit";
    tone (kit, "Kick.wav", 40);
    tone (kit, "Snare.wav", 50);
    ASSERT_TRUE (w.openChooser());
    w.choose (kit, 2, 2);
    EXPECT_TRUE (w.banner().isVisible());
    // Neither name holds a note, so both files are counted as placed by name. As an instrument
    // this folder would give a different report.
    EXPECT_TRUE (w.banner().message.getText().endsWith (" 2 file(s) had no key in their name and were placed by what they are called."));
    EXPECT_EQ (w.processor->getSampler().getAutoMapped()->zones.size(), 2u);
}

TEST (AutoMapOutcome, EachKindOfFolderShowsWhatItShould)
{
    // The three outcomes exclude one another, and the loop checks for each case that the other two
    // did not happen.
    enum Shows { failure, banner, window };
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        // The id in the Mapping list: 1 for an instrument, 2 for a drum kit.
        int mapping;
        Shows shows;
        juce::String reportEnd;              // after the fixed part, for the banner
        // The files the alert has to name, in order. When this is empty, the alert must not appear
        // at all.
        juce::StringArray skippedAlert;      // "Some files were skipped" lines
    };
    const Case cases[] {
        { "Empty", [] (const juce::File& f) { f.createDirectory(); }, 1, failure, {}, {} },
        { "Layers", [] (const juce::File& f)
          {
              // Two roots, 48 and 55, each come loud and soft. The four files therefore make two
              // layers shared by both roots, not four.
              tone (f, "Str_C3_ff.wav", 48, 44100, 16, 0.9);
              tone (f, "Str_C3_pp.wav", 48, 44100, 16, 0.2);
              tone (f, "Str_G3_ff.wav", 55, 44100, 16, 0.9);
              tone (f, "Str_G3_pp.wav", 55, 44100, 16, 0.2);
          }, 1, banner, " 2 velocity layers found (from the dynamics in the file names).", {} },
        { "OneLayer", [] (const juce::File& f) { tone (f, "Bell_C5.wav", 72); tone (f, "Bell_E5.wav", 76); }, 1, banner, "", {} },
        { "Misnamed", [] (const juce::File& f) { tone (f, "Lead_C4.wav", 62); tone (f, "Lead_E4.wav", 64); }, 1, window, {}, {} },
        { "Rootless", [] (const juce::File& f) { tone (f, "Tone 7.wav", 69); tone (f, "Tone_C4.wav", 60); }, 1, window, {}, {} },
        { "Drums", [] (const juce::File& f)
          {
              // The first three names are known drums and get a key. "Pad" is not, and a kit does
              // not fall back on its tone of 60, so the file is skipped and named in the alert.
              tone (f, "Kick.wav", 40);
              tone (f, "Snare.wav", 50);
              tone (f, "Clap.wav", 55);
              tone (f, "Pad.wav", 60);
          }, 2, banner, " 3 file(s) had no key in their name and were placed by what they are called.", { "Pad.wav" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new window for each case, so that alerts, banner and instrument of one case cannot
        // count in the next.
        AutoMapTest::Window w;
        const auto folder = w.library.scratch / c.name;
        c.make (folder);
        w.autoMap (folder, c.mapping);

        const auto failed = w.alertsTitled ("Couldn't auto-map folder");
        const auto skipped = w.alertsTitled ("Some files were skipped");
        EXPECT_EQ (failed.size(), c.shows == failure ? 1u : 0u);
        // "Misnamed" shows the window because Lead_C4 stands for 60 but sounds at 62. In
        // "Rootless" a single file without a note in its name is enough, although the other file
        // agrees with its own.
        EXPECT_EQ (w.banner().isVisible(), c.shows == banner);
        EXPECT_EQ (w.resultsWindow() != nullptr, c.shows == window);
        // The progress text must be replaced after every kind of outcome, a failure included.
        EXPECT_FALSE (w.statusLabel().getText().startsWith ("Auto-Mapping"));

        if (c.shows == failure)
        {
            EXPECT_EQ (failed[0]->request.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (failed[0]->request.message, "Couldn't infer a root note for any audio file in this folder.");
            ASSERT_EQ (failed[0]->request.buttons.size(), 1u);
            EXPECT_EQ (failed[0]->request.buttons[0].text, "OK");
            EXPECT_EQ (w.processor->getSampler().getAutoMapped(), nullptr);
        }
        if (c.shows == banner)
            EXPECT_EQ (w.banner().message.getText(), reportStart + c.name + reportMiddle + c.reportEnd);
        if (c.shows == window)
            EXPECT_TRUE (skipped.empty()) << "the window lists every file";

        // Checked in each case, so that the alert is also proved absent where no file was skipped.
        // The assertion stops the test before the list is indexed below.
        ASSERT_EQ (skipped.size(), c.skippedAlert.isEmpty() ? 0u : 1u);
        if (! skipped.empty())
        {
            EXPECT_EQ (skipped[0]->request.icon, juce::MessageBoxIconType::InfoIcon);
            // The count and the list come from the same array: for the drums it reads 1 file(s), a
            // blank line, then Pad.wav.
            EXPECT_EQ (skipped[0]->request.message, "Couldn't determine a root note for " + juce::String (c.skippedAlert.size())
                                                        + " file(s), so they weren't included:\n\n" + c.skippedAlert.joinIntoString ("\n"));
        }
    }
}

// A failed import leaves the banner of the one before as it was.
TEST (AutoMapOutcome, AFailureLeavesTheBannerAndTheWindowAlone)
{
    AutoMapTest::Window w;
    const auto good = w.library.scratch / "Good";
    tone (good, "Bell_C5.wav", 72);
    w.autoMap (good);
    ASSERT_TRUE (w.banner().isVisible());
    // Kept to compare with after the failure, because the text must be the old one and not just
    // any report.
    const auto report = w.banner().message.getText();

    const auto empty = w.library.scratch / "Empty";
    empty.createDirectory();
    w.autoMap (empty);
    EXPECT_EQ (w.alertsTitled ("Couldn't auto-map folder").size(), 1u);
    EXPECT_TRUE (w.banner().isVisible());
    EXPECT_EQ (w.banner().message.getText(), report);

    const auto misnamed = w.library.scratch / "Misnamed";
    tone (misnamed, "Lead_C4.wav", 62);
    w.autoMap (misnamed);
    ASSERT_NE (w.resultsWindow(), nullptr);
    // A successful import does replace what was shown: the results window opens and the earlier
    // banner goes.
    EXPECT_FALSE (w.banner().isVisible());
    w.autoMap (empty);
    EXPECT_NE (w.resultsWindow(), nullptr);

    // A vanished folder: the processor's error, nothing else.
    const auto vanishing = w.library.scratch / "Vanishing";
    tone (vanishing, "Bell_C5.wav", 72);
    ASSERT_TRUE (w.openChooser());
    // The folder goes while the chooser is open, so the check has to be made when the answer
    // arrives.
    vanishing.deleteRecursively();
    w.seam.answerChooser (w.seam.choosers.size() - 1, { vanishing });
    EXPECT_TRUE (w.seam.choosers.back().answered);
    EXPECT_EQ (w.statusLabel().getText().startsWith ("Auto-Mapping"), false) << "a folder gone before the choice is no choice";

    // One that goes while the job runs: the processor's error or the import, no crash.
    tone (vanishing, "Bell_C5.wav", 72);
    ASSERT_TRUE (w.openChooser());
    w.seam.answerChooser (w.seam.choosers.size() - 1, { vanishing });
    // Deleted right after the answer, with no message pumped between, so the job may or may not
    // have read the file yet. Both endings are allowed, and only the end of the progress text is
    // awaited.
    vanishing.deleteRecursively();
    EXPECT_TRUE (InstrumentTest::pumpUntil ([&] { return ! w.statusLabel().getText().startsWith ("Auto-Mapping "); }));
}

TEST (AutoMapBanner, PitchButtonsShiftTheInstrumentAndSayBy)
{
    AutoMapTest::Window w;
    const auto piano = w.library.scratch / "Piano";
    tone (piano, "Piano_C4.wav", 60);
    w.autoMap (piano);
    ASSERT_TRUE (w.banner().isVisible());
    const auto report = w.banner().message.getText();
    // This reference is kept across the clicks below, so the loop relies on a shift changing the
    // instrument in place rather than putting a new one there.
    const auto& zones = w.processor->getSampler().getAutoMapped()->zones;

    struct Step { const char* button; juce::String tail; int root; };
    // The shift is counted from the original import, not from the last press, and the root is
    // always 60 plus the shift. Back at zero the tail disappears instead of reading +0.
    const Step steps[] {
        { "Pitch +1", " Shifted +1 semitone(s) from Auto-Map's own result.", 61 },
        { "Pitch +1", " Shifted +2 semitone(s) from Auto-Map's own result.", 62 },
        { "Pitch -1", " Shifted +1 semitone(s) from Auto-Map's own result.", 61 },
        { "Pitch -1", "", 60 },
        { "Pitch -1", " Shifted -1 semitone(s) from Auto-Map's own result.", 59 },
        { "Pitch +1", "", 60 },
        { "Pitch +1", " Shifted +1 semitone(s) from Auto-Map's own result.", 61 },
    };
    for (const auto& s : steps)
    {
        w.click (s.button);
        EXPECT_EQ (w.banner().message.getText(), report + s.tail) << s.button;
        // Checked before zones[0] is read, and shows that a shift neither adds nor drops a zone.
        ASSERT_EQ (w.processor->getSampler().getAutoMapped()->zones.size(), 1u);
        EXPECT_EQ (zones[0].rootNote, s.root);
        EXPECT_TRUE (w.banner().isVisible());
    }
    EXPECT_TRUE (w.seam.alerts.empty());

    // Root 61 now: key 60 sounds a semitone below the file's own C4.
    if (juce::File ("/usr/bin/aubiopitch").existsAsFile())
    {
        const auto played = render (*w.processor, w.channel(), 60, w.library.scratch / "played.wav");
        EXPECT_EQ (aubioNote (played), 59);
        // Key 61 is now the root, so it plays the file at its recorded pitch, which is still note
        // 60. Raising a root lowers what each key sounds.
        EXPECT_EQ (aubioNote (render (*w.processor, w.channel(), 61, w.library.scratch / "root.wav")), 60);
    }
}

TEST (AutoMapBanner, AShiftPastTheKeyboardIsRefusedAndNothingMoves)
{
    AutoMapTest::Window w;
    const auto piano = w.library.scratch / "Piano";
    tone (piano, "Piano_C4.wav", 60);
    tone (piano, "Piano_C3.wav", 48);
    w.autoMap (piano);
    ASSERT_TRUE (w.banner().isVisible());
    const auto report = w.banner().message.getText();

    // Up to a root of 127, one step a press.
    for (int i = 0; i < 67; ++i)
        w.click ("Pitch +1");
    const auto shifted = report + " Shifted +67 semitone(s) from Auto-Map's own result.";
    EXPECT_EQ (w.banner().message.getText(), shifted);
    // Sorted, so that the comparison does not depend on the order in which the zones were made.
    auto roots = [&]
    {
        std::vector<int> r;
        for (const auto& z : w.processor->getSampler().getAutoMapped()->zones)
            r.push_back (z.rootNote);
        std::sort (r.begin(), r.end());
        return r;
    };
    EXPECT_EQ (roots(), (std::vector<int> { 115, 127 }));
    EXPECT_TRUE (w.seam.alerts.empty());

    // One more would put the upper root at 128. The lower one could still move to 116, but the
    // shift is refused as a whole, which keeps the distance between the two.
    w.click ("Pitch +1");
    const auto refused = w.alertsTitled ("Couldn't Adjust Pitch");
    ASSERT_EQ (refused.size(), 1u);
    EXPECT_EQ (refused[0]->request.message, "Can't shift further - a sample would go out of MIDI range.");
    EXPECT_EQ (refused[0]->request.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (w.banner().message.getText(), shifted);
    EXPECT_EQ (roots(), (std::vector<int> { 115, 127 }));

    // Pitch -1 still works after the refusal.
    w.click ("Pitch -1");
    // +66 shows that the refused press was not counted; had it been, this press would only have
    // led back to +67.
    EXPECT_EQ (w.banner().message.getText(), report + " Shifted +66 semitone(s) from Auto-Map's own result.");
}

TEST (AutoMapBanner, DiscardKeepsThePlayingInstrumentAndUnloadForgetsIt)
{
    AutoMapTest::Window w;
    const auto piano = w.library.scratch / "Piano";
    tone (piano, "Piano_C4.wav", 60);
    w.autoMap (piano);
    ASSERT_TRUE (w.banner().isVisible());

    // Discard takes away the banner and nothing else. The sound, the path in the session and the
    // auto-mapped instrument all remain, as the next lines check.
    w.click ("Discard");
    EXPECT_FALSE (w.banner().isVisible());
    EXPECT_TRUE (w.processor->getSampler().hasSoundFor (w.channel(), 60));
    // For an auto-mapped instrument the session holds the path of the sample folder, in the entry
    // with the channel's number.
    EXPECT_EQ (w.processor->getTemplateSession().getChannelInstrumentPaths()[(size_t) w.channel()], piano.getFullPathName());
    EXPECT_NE (w.processor->getSampler().getAutoMapped(), nullptr);
    if (juce::File ("/usr/bin/aubiopitch").existsAsFile())
        EXPECT_EQ (aubioNote (render (*w.processor, w.channel(), 60, w.library.scratch / "kept.wav")), 60);

    // A fresh import, then Unload of its channel: nothing is left to save or to shift.
    w.autoMap (piano);
    ASSERT_TRUE (w.banner().isVisible());
    // Called on the processor and not through the banner, so the clicks that follow show how its
    // buttons answer when there is no instrument behind them.
    w.processor->unloadSelectedInstrument();
    EXPECT_EQ (w.processor->getSampler().getAutoMapped(), nullptr);

    w.click ("Pitch +1");
    const auto refused = w.alertsTitled ("Couldn't Adjust Pitch");
    ASSERT_EQ (refused.size(), 1u);
    EXPECT_EQ (refused[0]->request.message, "No auto-mapped instrument to transpose.");

    w.click ("Confirm & Save");
    ASSERT_FALSE (w.seam.menus.empty());
    // The first entry leads straight to the name dialog.
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    ASSERT_FALSE (w.seam.alerts.empty());
    w.seam.lastAlert().window->getTextEditor ("instrumentName")->setText ("Piano");
    w.seam.answerAlert (w.seam.alerts.size() - 1, 1);
    // The name dialog still opens and accepts a name. The refusal arrives only later, through the
    // message loop, so it has to be waited for.
    ASSERT_TRUE (InstrumentTest::pumpUntil ([&] { return ! w.alertsTitled ("Couldn't save to VESK Library").empty(); }));
    EXPECT_EQ (w.alertsTitled ("Couldn't save to VESK Library")[0]->request.message, "No auto-mapped instrument to save.");
}

// Odd folder names reach the report as they are; a very long name is saved as typed, trimmed.
TEST (AutoMapOutcome, OddFolderNamesAndALongInstrumentName)
{
    // Each name must appear in the report unescaped and uncut, even where its quotes fall inside
    // the report's own.
    const juce::String names[] {
        "Say \"Hi\"",
        "Two\nLines",
        juce::String::repeatedString ("x", 255),                      // as long as a folder name can be
        juce::String::fromUTF8 ("Fl\xc3\xbc" "gel \xe2\x86\x92 \xf0\x9f\x8e\xb9"),
    };
    for (const auto& name : names)
    {
        // Cut to 20 characters to keep a failure message readable for the long name.
        SCOPED_TRACE (name.substring (0, 20));
        AutoMapTest::Window w;
        const auto folder = w.library.scratch.dir.getChildFile (name);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        tone (folder, "Keys_C4.wav", 60);
        w.autoMap (folder);
        ASSERT_TRUE (w.banner().isVisible());
        EXPECT_EQ (w.banner().message.getText(), reportStart + name + reportMiddle);
    }

    // A folder whose name is not UTF-8, as the chooser would list it: an outcome, no crash.
    {
        AutoMapTest::Window w;
        const auto parent = w.library.scratch / "Raw";
        ASSERT_TRUE (parent.createDirectory().wasOk());
        // The bytes ff and fe never occur in valid UTF-8, so the path is put together as raw bytes
        // and handed to mkdir directly.
        const std::string raw = parent.getFullPathName().toStdString() + "/Bad\xff\xfe";
        ASSERT_EQ (::mkdir (raw.c_str(), 0700), 0);
        const auto listed = parent.findChildFiles (juce::File::findDirectories, false);
        ASSERT_EQ (listed.size(), 1);
        // The listed name has been through a juce::String and may no longer lead to the folder on
        // disk, in which case no sample can be written into it.
        if (listed[0].isDirectory())
            tone (listed[0], "Keys_C4.wav", 60);
        ASSERT_TRUE (w.openChooser());
        w.seam.answerChooser (w.seam.choosers.size() - 1, { listed[0] });
        EXPECT_TRUE (InstrumentTest::pumpUntil ([&] { return ! w.statusLabel().getText().startsWith ("Auto-Mapping "); }));
        // Accepts either ending, an import or a turned-down choice, but not a pile of alerts.
        EXPECT_TRUE (w.banner().isVisible() || w.seam.alerts.size() <= 1u);
    }

    AutoMapTest::Window w;
    const auto folder = w.library.scratch / "Keys";
    tone (folder, "Keys_C4.wav", 60);
    w.autoMap (folder);
    w.click ("Confirm & Save");
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    // 1667 times six characters is 10002, cut to 10000. The name then ends in "Gran", with no
    // space at the end, so only the space put in front of it below is there to be trimmed.
    const auto longName = juce::String::repeatedString ("Grand ", 1667).substring (0, 10000);
    w.seam.lastAlert().window->getTextEditor ("instrumentName")->setText (" " + longName);
    w.seam.answerAlert (w.seam.alerts.size() - 1, 1);
    // Once the name is accepted, the save shows an alert of its own, and that one being answered
    // marks the end of the save.
    ASSERT_TRUE (InstrumentTest::pumpUntil ([&] { return w.seam.lastAlert().answered; }));
    EXPECT_TRUE (w.alertsTitled ("Couldn't save to VESK Library").empty());
    const auto saved = w.library.instruments.findChildFiles (juce::File::findFiles, false, "*.vin");
    ASSERT_EQ (saved.size(), 1);
    // The name is read from inside the container, because no ordinary file name could hold 10000
    // characters.
    EXPECT_EQ (InstrumentContainer::readName (saved[0]), longName.trim());
}
