// The import results window's content over a pending import: its counts and texts, which buttons
// it offers, how the user's changes reach the processor, what the keys play and the preview.
#include "ImportResultsTestSupport.h"

#include "editor/tools/ModelessToolWindow.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

namespace
{
using namespace ImportResultsTest;
using Content = ImportResultsDialogContent;

// The result is taken by value, so a caller can alter a fresh one inline in an initializer list.
// The name, detected and automatic notes stay as they came in: a file can be given status 5 and
// note -1 while its other notes still say something else.
FileResult with (FileResult r, int status, int placed, bool byUser = false)
{
    r.status = status;
    r.placedNote = placed;
    r.placedByUser = byUser;
    return r;
}

// Every advice text in the table below contains this sentence, whether all files agree or some are
// worth a look, so the cases join it between their own beginning and end.
const juce::String hearIt = "Press Play on a row to hear the original file, then click the lit key (it plays a reference tone) to compare.";

TEST (ImportResultsContent, CountsEveryFileAndSaysWhatToDo)
{
    // The results come from a function rather than a ready list because their files are made by a
    // PendingImport, and each case gets its own inside the loop.
    struct Case
    {
        const char* name;
        std::function<std::vector<FileResult> (PendingImport&)> results;
        // When set, the toggle is clicked before anything is read. The title must still count
        // every file then, while rows is the number left in the list.
        bool onlyToCheck;
        const char* title;
        juce::String advice;
        int rows;
    };

    const Case cases[] {
        { "one agreeing file", [] (PendingImport& i) { return std::vector<FileResult> { i.agreeing ("a C4.wav", 60) }; }, false,
          "Import Results: 1 file is on the keyboard", "Every file agrees with its name or is placed by you. " + hearIt + " Save when it sounds right.", 1 },
        { "two layers on one note",
          [] (PendingImport& i) { return std::vector<FileResult> { i.agreeing ("a C4 pp.wav", 60, 0, "pp"), i.agreeing ("a C4 ff.wav", 60, 1, "ff") }; },
          false, "Import Results: 2 files are on the keyboard, 2 velocity layers",
          "Every file agrees with its name or is placed by you. " + hearIt + " Save when it sounds right.", 2 },
        { "one to check, one off, one by the user, hidden ones counted",
          [] (PendingImport& i)
          {
              // Traced: a agrees, b is amber (status 2, placed on 62), c is red (status 5, note
              // -1) and d is green because the user placed it, in spite of its status 1. That
              // makes three on the keyboard and one not placed, and the two worth a look are b and
              // c, the same two rows the toggle leaves.
              return std::vector<FileResult> { i.agreeing ("a C4.wav", 60), with (i.agreeing ("b D4.wav", 62), 2, 62),
                                               with (i.agreeing ("c.wav", -1), 5, -1), with (i.agreeing ("d E4.wav", 64), 1, 64, true) };
          },
          true, "Import Results: 3 files are on the keyboard, 1 not placed",
          "2 files are worth a look (red or amber). " + hearIt
              + " For a file on the wrong key, choose the right note in its menu. If it is all far off, press Cancel Import.",
          2 },
        { "one worth a look", [] (PendingImport& i) { return std::vector<FileResult> { with (i.agreeing ("b D4.wav", 62), 3, 62) }; }, false,
          "Import Results: 1 file is on the keyboard",
          "1 file is worth a look (red or amber). " + hearIt
              + " For a file on the wrong key, choose the right note in its menu. If it is all far off, press Cancel Import.",
          1 },
        { "nothing placed", [] (PendingImport& i) { return std::vector<FileResult> { with (i.agreeing ("c.wav", -1), 5, -1) }; }, false,
          "Import Results: 0 files are on the keyboard, 1 not placed",
          "1 file is worth a look (red or amber). " + hearIt
              + " For a file on the wrong key, choose the right note in its menu. If it is all far off, press Cancel Import.",
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the content, and so destroyed after it: the content refers to the
        // processor and still uses it in its destructor, when it gives the keys back.
        PendingImport import;
        import.install (c.results (import));
        Content content (*import.processor);
        // JUCE delivers triggerClick through a posted message, so the toggle has no effect until
        // the queue is pumped. The comma keeps both calls under the if.
        if (c.onlyToCheck)
            child<juce::ToggleButton> (content, "onlyToCheck").triggerClick(), ToolWindowTest::pumpPending();

        EXPECT_EQ (text (content, "title"), c.title);
        EXPECT_EQ (text (content, "advice"), c.advice);
        EXPECT_EQ ((int) rowsOf (content).size(), c.rows);
        EXPECT_EQ (text (content, "pitchShift"), "Pitch shift: none");
    }
}

// Each button is checked from one file at a time. A move by name or audio is offered when that
// note exists, differs from the placed one and the user hasn't placed the file; Save needs a file
// on the keyboard.
TEST (ImportResultsContent, OffersOnlyTheButtonsThatWouldChangeSomething)
{
    struct Case
    {
        const char* name;
        // A note of -1 stands for none. In the second case the name says 64 and the file sits on
        // 60, so the names button is on; the audio also says 60, so moving by audio would change
        // nothing and its button is off.
        int nameNote, detectedNote, placedNote, status;
        bool byUser;
        bool names, audio, save, toggle;
    };

    //                                                   N   D   P  st  user  names  audio  save  toggle
    const Case cases[] {
        { "all agree",                                    60, 60, 60, 0, false, false, false, true, false },
        { "the name differs",                             64, 60, 60, 1, false, true, false, true, true },
        { "the audio differs",                            60, 63, 60, 2, false, false, true, true, true },
        { "the user set it: nothing to move",             64, 63, 60, 1, true, false, false, true, false },
        { "no notes at all, off the keyboard",            -1, -1, -1, 5, false, false, false, false, true },
        { "the user took it off the keyboard",            60, 60, -1, 5, true, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PendingImport import;
        // The agreeing file supplies a real file and sound defaults; the case then overwrites the
        // fields the buttons depend on. The results must be installed before the content is built,
        // as the buttons are read straight after its construction with no pump between.
        auto r = import.agreeing ("x.wav", 60);
        r.nameNote = c.nameNote;
        r.detectedNote = c.detectedNote;
        r.placedNote = c.placedNote;
        r.status = c.status;
        r.placedByUser = c.byUser;
        import.install ({ r });
        Content content (*import.processor);

        EXPECT_EQ (child<juce::Button> (content, "useNames").isEnabled(), c.names);
        EXPECT_EQ (child<juce::Button> (content, "useAudio").isEnabled(), c.audio);
        EXPECT_EQ (child<juce::Button> (content, "save").isEnabled(), c.save);
        EXPECT_EQ (child<juce::Button> (content, "onlyToCheck").isEnabled(), c.toggle);
    }
}

// With every file green the list hides them all, and the toggle stays on hand to switch it off.
TEST (ImportResultsContent, OnlyFilesToCheckCanAlwaysBeSwitchedOff)
{
    PendingImport import;
    import.install ({ with (import.agreeing ("b D4.wav", 62), 2, 62) });
    Content content (*import.processor);
    auto& toggle = child<juce::ToggleButton> (content, "onlyToCheck");
    // Switched on while the file is still amber, because the case of interest is a list that
    // becomes empty under an active toggle.
    toggle.triggerClick();
    ToolWindowTest::pumpPending();
    import.processor->getSampler().placeFileResult (0, 62);
    // The file was placed through the sampler and not through a row, so no row posted a rebuild
    // and the test has to ask for one. It went to 62, the note it already had: being placed by the
    // user is what takes it off the list to check, not a change of note.
    content.rebuildRows();

    EXPECT_TRUE (rowsOf (content).empty());
    EXPECT_TRUE (text (content, "advice").startsWith ("Every file agrees"));
    EXPECT_TRUE (toggle.isEnabled());
}

// A row is 58 high with a gap of 4 below it, which gives the step of 62. The gap after the last
// row counts too, so three rows make the viewed component 3 * 62 = 186 high.
TEST (ImportResultsContent, RowsStack62PixelsApartAcrossTheVisibleWidth)
{
    PendingImport import;
    import.install ({ import.agreeing ("a C4.wav", 60), import.agreeing ("b D4.wav", 62), import.agreeing ("c E4.wav", 64) });
    Content content (*import.processor);
    const auto rows = rowsOf (content);
    // An assertion, not an expectation: the loop below indexes three rows and would read past the
    // end of a shorter list.
    ASSERT_EQ (rows.size(), 3u);
    auto& viewport = *ToolWindowTest::findChildOfType<juce::Viewport> (content);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (rows[(size_t) k]->getBounds(), juce::Rectangle<int> (0, 62 * k, viewport.getMaximumVisibleWidth(), 58));
    EXPECT_EQ (viewport.getViewedComponent()->getHeight(), 186);
    EXPECT_EQ (content.getWidth(), 760);
    EXPECT_EQ (content.getHeight(), 520);

    // Below the last row the window's own colour shows; the rows paint their lighter one.
    const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
    ToolWindowTest::keepSnapshot (image, "import-results.png");
    // The snapshot is taken at scale 1, so image pixels are the content's own coordinates. Height
    // 440 lies well under the 186 pixels of rows and still inside the 520 of the window.
    EXPECT_EQ (image.getPixelAt (300, 440), Palette::window);
    // A row's position is relative to the component inside the viewport, so the viewport's own
    // offset is added to get the place in the image. This holds while the list isn't scrolled.
    const auto rowTop = viewport.getY() + rows[0]->getY();
    EXPECT_NE (image.getPixelAt (300, rowTop + 50), Palette::window);
}

// Choosing a note moves the file at once; the rows are rebuilt a turn later, after the list that
// called back has finished with itself.
TEST (ImportResultsContent, ANoteChoiceRebuildsTheRowsAfterItsCallbackReturned)
{
    PendingImport import;
    import.install ({ import.agreeing ("a C4.wav", 60), import.agreeing ("b D4.wav", 62) });
    Content content (*import.processor);
    juce::Array<int> lit;
    // Hooked up after construction, so the list holds just the notes lit from here on.
    content.onHighlightNote = [&] (int note) { lit.add (note); };

    // Kept to compare addresses: the same row object must still be there once the choice has been
    // handled.
    auto* chosen = rowsOf (content)[1];
    // Item ids are the note plus 2, so note 64 is id 66. The synchronous notification runs the
    // whole callback inside this call, and the results can be checked on the next line.
    child<juce::ComboBox> (*chosen, "note").setSelectedId (64 + 2, juce::sendNotificationSync);
    EXPECT_EQ (import.results()[1].placedNote, 64);
    EXPECT_TRUE (import.results()[1].placedByUser);
    // The row isn't replaced yet. Deleting it here would destroy the combo box whose callback is
    // still on the stack.
    EXPECT_EQ (rowsOf (content)[1], chosen);

    // Runs the posted rebuild. The pointer in chosen must not be used after this, which is why the
    // rows are fetched again.
    ToolWindowTest::pumpPending();
    const auto rebuilt = rowsOf (content);
    ASSERT_EQ (rebuilt.size(), 2u);
    // The selection belongs to the file and not to the row object, so it has to survive the
    // rebuild.
    EXPECT_TRUE (rebuilt[1]->isSelected());
    EXPECT_EQ (child<juce::ComboBox> (*rebuilt[1], "note").getSelectedId(), 66);
    // The old note lit on the select, the new one after the rebuild.
    EXPECT_EQ (lit, juce::Array<int> ({ 62, 64 }));
}

// The first file is the one file placed at the start, so taking it off leaves nothing to save and
// turns the title from one placed and one not into none and two.
TEST (ImportResultsContent, NotOnTheKeyboardForTheLastPlacedFileDisablesSave)
{
    PendingImport import;
    import.install ({ import.agreeing ("a C4.wav", 60), with (import.agreeing ("c.wav", -1), 5, -1) });
    Content content (*import.processor);
    // This reference stays good over the rebuild, which replaces the rows and not the buttons
    // around them.
    auto& save = child<juce::Button> (content, "save");
    ASSERT_TRUE (save.isEnabled());

    // Id 1 is the entry for no key at all; it reaches the results as note -1.
    child<juce::ComboBox> (*rowsOf (content)[0], "note").setSelectedId (1, juce::sendNotificationSync);
    ToolWindowTest::pumpPending();
    EXPECT_EQ (import.results()[0].placedNote, -1);
    EXPECT_FALSE (save.isEnabled());
    EXPECT_EQ (text (content, "title"), "Import Results: 0 files are on the keyboard, 2 not placed");
}

// The shift applies to all files or to none. The second file starts on 126, one below the top of
// the MIDI range, so one step up fits and the next is refused.
TEST (ImportResultsContent, PitchButtonsShiftTheWholeImportAndReportARefusal)
{
    PendingImport import;
    import.install ({ import.agreeing ("a C4.wav", 60), import.agreeing ("b G9.wav", 126) });
    Content content (*import.processor);
    juce::StringArray errors;
    content.onError = [&] (const juce::String& message) { errors.add (message); };
    auto& line = child<juce::Label> (content, "pitchShift");

    // The expected colour goes with the shift: amber while there is one, dim when there is none.
    struct Step
    {
        const char* button;
        const char* text;
        juce::Colour colour;
    };
    const juce::Colour amber { 0xffffb454 };
    const Step steps[] {
        { "pitchUp", "Pitch shift: +1 semitone on every file", amber },
        // The sample on 127 can't go higher: the shift stays.
        { "pitchUp", "Pitch shift: +1 semitone on every file", amber },
        { "pitchDown", "Pitch shift: none", Palette::dimText },
        { "pitchDown", "Pitch shift: -1 semitone on every file", amber },
        { "pitchDown", "Pitch shift: -2 semitones on every file", amber },
    };
    // The steps build on each other and their order matters: 0 to +1, refused at +1, back to 0,
    // then -1 and -2. The last one also checks the plural.
    for (const auto& step : steps)
    {
        child<juce::Button> (content, step.button).triggerClick();
        ToolWindowTest::pumpPending();
        EXPECT_EQ (line.getText(), step.text);
        EXPECT_EQ (line.findColour (juce::Label::textColourId), step.colour);
    }
    // Comparing the joined list proves there was exactly one message; a second would bring a "|"
    // with it.
    EXPECT_EQ (errors.joinIntoString ("|"), "Can't shift further - a sample would go out of MIDI range.");
    // The rows keep their notes.
    EXPECT_EQ (child<juce::ComboBox> (*rowsOf (content)[0], "note").getSelectedId(), 62);
}

TEST (ImportResultsContent, TheKeysListSetsTheTestVoiceAndTheWindowGivesTheKeysBack)
{
    PendingImport import;
    import.install ({ import.agreeing ("a C4.wav", 60) });
    auto& voice = import.processor->getTestVoice();
    // The voice must start in another mode than the window sets, or the check after construction
    // would prove nothing.
    ASSERT_EQ (voice.getMode(), 0);

    // Held by pointer so the test can destroy the content while the processor lives on and look at
    // what it left behind.
    auto content = std::make_unique<Content> (*import.processor);
    EXPECT_EQ (voice.getMode(), 1);
    auto& keys = child<juce::ComboBox> (*content, "keys");
    EXPECT_EQ (keys.getText(), "Sine tone");
    int changes = 0;
    content->onKeyboardModeChanged = [&] { ++changes; };

    // The mode is the id minus 1, though the list isn't in id order: the sine is shown first and
    // has mode 1. Every step selects another id than the one before, since a combo box doesn't
    // notify when its id stays the same, so four steps give four changes.
    const std::pair<int, int> idToMode[] { { 3, 2 }, { 4, 3 }, { 1, 0 }, { 2, 1 } };
    for (const auto& [id, mode] : idToMode)
    {
        keys.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (voice.getMode(), mode) << id;
    }
    EXPECT_EQ (changes, 4);
    EXPECT_EQ (keys.getNumItems(), 4);
    EXPECT_EQ (keys.getItemText (0) + "|" + keys.getItemText (1) + "|" + keys.getItemText (2) + "|" + keys.getItemText (3),
               "Sine tone|Square tone|Saw tone|The import");

    // A mode other than 0 is chosen and a preview started, so that the values found after the
    // deletion can come from the content's destructor alone.
    keys.setSelectedId (4, juce::sendNotificationSync);
    child<juce::Button> (*rowsOf (*content)[0], "play").triggerClick();
    ToolWindowTest::pumpPending();
    ASSERT_TRUE (import.processor->getPreview().isPlaying());
    // The references keys and rows into the content end here. The voice belongs to the processor
    // and can still be read.
    content = nullptr;
    EXPECT_EQ (voice.getMode(), 0);
    EXPECT_FALSE (import.processor->getPreview().isPlaying());
}

// The import confirmed or discarded from the editor's banner: the next tick says so, once.
TEST (ImportResultsContent, FinishesOnceWhenTheImportGoesElsewhere)
{
    PendingImport import;
    import.install ({ import.agreeing ("a C4.wav", 60) });
    Content content (*import.processor);
    int finished = 0;
    content.onFinished = [&] { ++finished; };
    // Gives the content's timer time to tick while the import is still pending; a tick on its own
    // must not report an end.
    ToolWindowTest::pumpFor (250);
    EXPECT_EQ (finished, 0);

    import.processor->getSampler().clearAutoMapped();
    // The wait runs on past the first report, so a hook called again by a later tick would push
    // the count above 1.
    ToolWindowTest::pumpFor (450);
    EXPECT_EQ (finished, 1);
}

TEST (ImportResultsContent, ButtonsReachTheirHooksAndTheProcessor)
{
    PendingImport import;
    // The name says 60 and the audio 62, with the file on 60. Moving by audio therefore has
    // something to do, and moving by name has something to do after that.
    auto heardHigher = with (import.agreeing ("a C4.wav", 60), 2, 60);
    heardHigher.detectedNote = 62;
    import.install ({ heardHigher });
    Content content (*import.processor);
    juce::StringArray calls;
    content.onCancelImport = [&] { calls.add ("cancel"); };
    content.onSave = [&] (juce::Component& anchor) { calls.add ("save " + anchor.getComponentID()); };

    // Both clicks are only posted here and arrive in this order during the single pump that
    // follows.
    for (const auto* id : { "cancel", "save" })
        child<juce::Button> (content, id).triggerClick();
    ToolWindowTest::pumpPending();
    // The second word in "save save" is the component ID of the anchor: the hook is given the Save
    // button itself, for something to be opened beside it.
    EXPECT_EQ (calls.joinIntoString (", "), "cancel, save save");
    EXPECT_TRUE (child<juce::Button> (content, "save").getToggleState());

    child<juce::Button> (content, "useAudio").triggerClick();
    ToolWindowTest::pumpPending();
    EXPECT_EQ (import.results()[0].placedNote, 62);
    EXPECT_EQ (child<juce::ComboBox> (*rowsOf (content)[0], "note").getSelectedId(), 64);
    // JUCE ignores a triggered click on a disabled button. This one had nothing to move at first,
    // so the step passes only if the move to 62 enabled it again.
    child<juce::Button> (content, "useNames").triggerClick();
    ToolWindowTest::pumpPending();
    EXPECT_EQ (import.results()[0].placedNote, 60);
}

//==================================================================================================
// The preview.

struct Previewing
{
    // First member, so the processor outlives the content declared after it.
    PendingImport import;
    std::unique_ptr<Content> content;
    juce::StringArray errors;

    // Has to be called before the other methods, which use the content without checking it. The
    // error hook keeps a pointer to this object, so the object must stay where it is.
    void open (std::vector<FileResult> results)
    {
        import.install (std::move (results));
        content = std::make_unique<Content> (*import.processor);
        content->onError = [this] (const juce::String& message) { errors.add (message); };
    }

    // Members are destroyed in reverse order, which would take errors before the content that can
    // still write to it through its hook. Dropping the content here keeps both errors and the
    // processor alive until it is gone.
    ~Previewing() { content = nullptr; }

    void play (int row)
    {
        child<juce::Button> (*rowsOf (*content)[(size_t) row], "play").triggerClick();
        ToolWindowTest::pumpPending();
    }

    // One word per visible row from the top: "Stop Play" means the first of two rows is playing.
    juce::String buttons()
    {
        juce::StringArray texts;
        for (auto* row : rowsOf (*content))
            texts.add (child<juce::Button> (*row, "play").getButtonText());
        return texts.joinIntoString (" ");
    }

    // Frames the preview plays at its own rate before it ends by itself.
    juce::int64 playToTheEnd (double rate)
    {
        // Pulls audio by hand in place of an audio device, without running the message loop, so
        // the content hasn't noticed the end when this returns.
        auto& preview = import.processor->getPreview();
        preview.setOutputSampleRate (rate);
        juce::AudioBuffer<float> block (2, 4096);
        juce::int64 blocks = 0;
        // The limit makes a preview that never ends fail its test instead of hanging it: 10000
        // blocks of 4096 are 40,960,000 frames, over 14 minutes at 48 kHz.
        while (preview.isPlaying() && blocks < 10000)
        {
            block.clear();
            preview.mixInto (block.getArrayOfWritePointers(), 2, block.getNumSamples());
            ++blocks;
        }
        // Whole blocks are counted, so the result is rounded up to a multiple of 4096.
        return blocks * block.getNumSamples();
    }
};

TEST (ImportResultsPreview, PlaysTheFirstThirtySecondsUnderTheFilesFullPath)
{
    Previewing p;
    auto r = p.import.agreeing ("a C4.wav", 60);
    // Made at 48 kHz, the rate later given to playToTheEnd, so that output frames and file frames
    // are the same count.
    r.file = p.import.tone ("long C4.wav", "40", { "-r", "48000", "-b", "16", "-c", "1" });
    p.open ({ r });

    p.play (0);
    EXPECT_EQ (p.import.processor->getPreviewName(), r.file.getFullPathName());
    EXPECT_EQ (p.buttons(), "Stop");
    // 1,440,000 frames at 48 kHz end within the block that plays frame 1,440,000.
    const auto frames = p.playToTheEnd (48000.0);
    // 30 * 48000 = 1,440,000 frames fill 351.6 blocks, so 352 are counted, or 1,441,792 frames.
    // One block fewer or more falls outside the two bounds.
    EXPECT_GE (frames, 1440000 - 1);
    EXPECT_LT (frames, 1440000 + 4096);
    EXPECT_TRUE (p.errors.isEmpty());
}

TEST (ImportResultsPreview, PlayStopsThePlayingRowAndSwitchesToAnother)
{
    Previewing p;
    p.open ({ p.import.agreeing ("a C4.wav", 60), p.import.agreeing ("b D4.wav", 62) });
    // Looks the path up in the installed results at each call, and so compares with what the
    // processor holds rather than with the test's own copies.
    const auto path = [&] (int i) { return p.import.results()[(size_t) i].file.getFullPathName(); };
    auto& preview = p.import.processor->getPreview();

    p.play (0);
    EXPECT_EQ (preview.getPreviewName(), path (0));
    EXPECT_EQ (p.buttons(), "Stop Play");
    p.play (1);
    EXPECT_EQ (preview.getPreviewName(), path (1));
    EXPECT_EQ (p.buttons(), "Play Stop");
    // Play on the row that is already playing acts as Stop and doesn't start it over.
    p.play (1);
    EXPECT_FALSE (preview.isPlaying());
    EXPECT_EQ (p.buttons(), "Play Play");
}

TEST (ImportResultsPreview, AnUnreadableFileIsReportedAndThePreviewGoesOn)
{
    Previewing p;
    auto broken = p.import.agreeing ("x.wav", 62);
    // The file exists but holds plain text, so it is the decoding that fails and not the search
    // for the file.
    broken.file.replaceWithText ("not audio");
    p.open ({ p.import.agreeing ("a C4.wav", 60), broken });

    p.play (0);
    p.play (1);
    EXPECT_EQ (p.errors.joinIntoString ("|"), "Could not play \"x.wav\".");
    // The failed row must not take over: the first file stays the current preview and its button
    // keeps saying Stop.
    EXPECT_EQ (p.import.processor->getPreviewName(), p.import.results()[0].file.getFullPathName());
    EXPECT_EQ (p.buttons(), "Stop Play");
}

TEST (ImportResultsPreview, APreviewThatEndsShowsPlayAgain)
{
    Previewing p;
    p.open ({ p.import.agreeing ("a C4.wav", 60) });
    p.play (0);
    ASSERT_EQ (p.buttons(), "Stop");
    p.playToTheEnd (44100.0);
    // The end came while no messages ran. The button changes back when the content's next tick
    // sees that the preview has stopped.
    ToolWindowTest::pumpFor (250);
    EXPECT_EQ (p.buttons(), "Play");
}

//==================================================================================================
// Lifetimes.

// A window closed just before the next import's opens is deleted a turn later: its content then
// leaves the keys and the preview to the newer one.
TEST (ImportResultsContent, OnlyTheNewestContentGivesTheKeysBack)
{
    // The older content is destroyed while the newer one is open and playing. If every destructor
    // reset the keys, the newer window would lose its sine and its preview.
    PendingImport import;
    import.install ({ import.agreeing ("a C4.wav", 60) });
    auto& voice = import.processor->getTestVoice();

    auto first = std::make_unique<Content> (*import.processor);
    auto second = std::make_unique<Content> (*import.processor);
    child<juce::Button> (*rowsOf (*second)[0], "play").triggerClick();
    ToolWindowTest::pumpPending();
    first = nullptr;
    EXPECT_EQ (voice.getMode(), 1);
    EXPECT_TRUE (import.processor->getPreview().isPlaying());

    second = nullptr;
    EXPECT_EQ (voice.getMode(), 0);
    EXPECT_FALSE (import.processor->getPreview().isPlaying());

    // A third comes and goes on its own as the first one did.
    Content third (*import.processor);
    // Shows that the newest place is free again once its holder has gone: a later content can
    // claim it.
    EXPECT_EQ (voice.getMode(), 1);
}

// The window deleted with a preview playing and a rebuild posted, then the processor: nothing of
// the content runs afterwards (the AddressSanitizer build watches).
TEST (ImportResultsContent, DeletedWithARebuildPostedBeforeItsProcessor)
{
    // Held by pointer so that the test sets the order: the window goes first, then the processor,
    // and then the message loop runs.
    auto import = std::make_unique<PendingImport>();
    import->install ({ import->agreeing ("a C4.wav", 60), import->agreeing ("b D4.wav", 62) });
    auto* processor = import->processor.get();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Auto-Map Import Results";
    options.content.setOwned (new Content (*processor));
    // Fetched while the options still hold the content, before launch is given them.
    auto* content = dynamic_cast<Content*> (options.content.get());
    auto* window = ModelessToolWindow::launch (options);
    ASSERT_NE (window, nullptr);

    child<juce::Button> (*rowsOf (*content)[0], "play").triggerClick();
    ToolWindowTest::pumpPending();
    ASSERT_TRUE (processor->getPreview().isPlaying());
    // Id 70 is note 68. The choice posts a rebuild, and the queue is left unpumped so that it is
    // still waiting when the window is deleted.
    child<juce::ComboBox> (*rowsOf (*content)[1], "note").setSelectedId (70, juce::sendNotificationSync);

    delete window;
    EXPECT_EQ (processor->getTestVoice().getMode(), 0);
    EXPECT_FALSE (processor->getPreview().isPlaying());
    import = nullptr;
    // Any callback or timer left behind would fire here, on a content and a processor that are
    // both gone.
    ToolWindowTest::pumpFor (150);
}

//==================================================================================================
// Bad input: the window opens.

TEST (ImportResultsContent, OpensOverOddResults)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<FileResult> (PendingImport&)> results;
        int rows;
    };

    const Case cases[] {
        { "no results", [] (PendingImport&) { return std::vector<FileResult> {}; }, 0 },
        { "notes -5 and 300",
          [] (PendingImport& i)
          {
              // Both notes lie outside the MIDI range of 0 to 127, one on each side, and are put
              // in all four note fields so that every place that turns a note into text or a list
              // entry meets them.
              auto low = i.agreeing ("low.wav", 60), high = i.agreeing ("high.wav", 60);
              low.nameNote = low.detectedNote = low.placedNote = low.autoNote = -5;
              high.nameNote = high.detectedNote = high.placedNote = high.autoNote = 300;
              high.status = 6;
              return std::vector<FileResult> { low, high };
          },
          2 },
        { "control characters and bad UTF-8 in names",
          [] (PendingImport& i)
          {
              auto a = i.agreeing ("a.wav", 60), b = i.agreeing ("b.wav", 62);
              a.file = i.scratch / juce::String ("tab\there\x01\x1b[31m.wav");
              // The bytes ff and fe never occur in UTF-8, and c3 opens a two-byte character but is
              // followed by a space. Only the path is replaced here; no file of that name is
              // written.
              b.file = i.scratch / juce::String::fromUTF8 ("bad \xff\xfe\xc3 name.wav");
              // The byte e2 opens a three-byte character, but 28 is a plain bracket and can't
              // continue it.
              b.layerWord = juce::String::fromUTF8 ("\xe2\x28\xa1");
              b.layer = 0;
              return std::vector<FileResult> { a, b };
          },
          2 },
    };

    // Apart from the row count, a case passes by getting through: build the rows, press Play on
    // each and paint them all.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PendingImport import;
        import.install (c.results (import));
        Content content (*import.processor);
        EXPECT_EQ ((int) rowsOf (content).size(), c.rows);
        for (auto* row : rowsOf (content))
            child<juce::Button> (*row, "play").triggerClick();
        ToolWindowTest::pumpPending();
        (void) content.createComponentSnapshot (content.getLocalBounds());
    }
}

TEST (ImportResultsContent, OpensOverTwoThousandResults)
{
    PendingImport import;
    const auto tone = import.tone ("tone.wav");
    // A single real tone is made and the rest are sibling paths with no file behind them, so the
    // cost measured is that of the rows.
    std::vector<FileResult> results (2000);
    for (int i = 0; i < 2000; ++i)
    {
        auto& r = results[(size_t) i];
        r.file = tone.getSiblingFile ("file " + juce::String (i) + ".wav");
        // Notes wrap at 128. The first 128 files take keys 0 to 127 and the other 1872 get status
        // 6, their key being taken already.
        r.nameNote = r.detectedNote = r.autoNote = i % 128;
        r.placedNote = i < 128 ? i : -1;
        r.status = i < 128 ? 0 : 6;
    }
    import.install (results);
    Content content (*import.processor);
    EXPECT_EQ ((int) rowsOf (content).size(), 2000);
    EXPECT_EQ (text (content, "title"), "Import Results: 128 files are on the keyboard, 1872 not placed");
}
} // namespace
