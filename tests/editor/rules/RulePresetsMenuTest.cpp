/*
 * Drives the rule panel's presets menu from opening to result: a recording seam keeps each menu
 * and dialog, the test answers it by index, and then the part's rules, the undo names, the shown
 * preset name and the presets file are checked. Item ids carry the meaning: from 1000 the built-in
 * voices, from 2000 the built-in presets of the selected table, from 3000 the saved entries, from
 * 4000 their deletion, and 5001 and 5002 for saving. Saved entries live in one file, which tests
 * write directly and the panel reads. Answers can therefore arrive after the part, the file or the
 * panel itself has changed, and several tests are about just that.
 */
#include "RuleTestSupport.h"

#include "editor/EditorTestSupport.h"
#include "editor/instruments/MenuText.h"
#include "editor/rules/BuiltInRulePresets.h"
#include "library/VeskLibrary.h"

namespace
{
using RuleTest::PanelFixture;
using UserRulePresets::Entry;

// Adds helpers to the panel fixture that answer the menu, build saved entries and predict the
// menu's text. A failed ASSERT inside a helper leaves only the helper, so the test goes on after
// it.
class RulePresetsMenu : public PanelFixture
{
public:
    // Opens the menu and answers it with the id.
    void choose (int id)
    {
        panel->showPresetsMenu();
        ASSERT_FALSE (seam.menus.empty());
        // The seam keeps earlier menus too, so the one just opened is the last.
        seam.answerMenu (seam.menus.size() - 1, id);
    }

    // Fills every table with one weight, so a test can tell at a glance which entry reached which
    // table. The description is "d" throughout, which is the "- d" in the menu texts.
    static Entry entry (int kind, const juce::String& name, int weight = 1)
    {
        PartRules r;
        r.scale.fill (weight);
        r.nextNote.fill (weight);
        r.harmony.fill (weight);
        r.rhythm.fill (weight);
        // Marks the Scale as set by hand; a voice made while the Scale follows the key is stored
        // without one.
        r.scaleIsDefault = false;
        return kind == RulePresetKind::voice ? UserRulePresets::makeVoiceEntry (name, "d", r)
                                             : UserRulePresets::makeEntry (kind, name, "d", r);
    }

    void writeFile (const std::vector<Entry>& entries) { ASSERT_TRUE (UserRulePresets::write (entries, UserRulePresets::file())); }

    // Expected text of the built-in section for a table. The ids start again at 2000 for each
    // table, so the same id means another preset once another table is selected.
    juce::String builtInItems (int table) const
    {
        juce::String text;
        int id = 2000;
        for (const auto& p : BuiltInRulePresets::presetsOfTable (table))
            text << id++ << " " << BuiltInRulePresets::menuLabel (p.name, p.description, p.keyKind) << "; ";
        return text;
    }

    juce::String voiceItems() const
    {
        juce::String text;
        int id = 1000;
        for (const auto& v : BuiltInRulePresets::voicePresets())
            text << id++ << " " << BuiltInRulePresets::menuLabel (v.name, v.description, v.keyKind) << "; ";
        return text;
    }

    // Tonic 0 with scale 0, which the saved descriptions spell "C Major".
    void setKeyC() { setKeyScale (0, 0); }

};

TEST_F (RulePresetsMenu, ItemsFollowTheListAndTheTable)
{
    panel->selectTable (1);
    panel->showPresetsMenu();
    // With nothing saved there is no "My voices", no section of own presets and no submenu for
    // deleting.
    EXPECT_EQ (InstrumentTest::menuText (seam.lastMenu().menu),
               "Whole voice: sets all four tables[" + voiceItems() + "]; -; 0 Next Note rule: this table only; " + builtInItems (1)
                   + "-; 5001 Save this Next Note table as a preset...; 5002 Save all four tables as a voice...; ");
    EXPECT_EQ (seam.lastMenu().options.getTargetComponent(), button ("Presets..."));

    // Written behind the panel's back: the next menu has to show these entries, so the list must
    // be fresh each time it opens.
    writeFile ({ entry (RulePresetKind::voice, "V1"), entry (RulePresetKind::nextNote, "N1"), entry (RulePresetKind::scale, "S1"),
                 entry (RulePresetKind::nextNote, "N2") });
    panel->showPresetsMenu();
    // A saved entry's id is 3000 plus its place in the whole file, not in the section. N2 is
    // fourth, so it is 3003, and 3002 is missing because S1 is a Scale preset. The submenu for
    // deleting lists all kinds, numbered from 4000 in the same way.
    EXPECT_EQ (InstrumentTest::menuText (seam.lastMenu().menu),
               "Whole voice: sets all four tables[" + voiceItems() + "]; My voices[3000 V1 - d; ]; -; 0 Next Note rule: this table only; "
                   + builtInItems (1) + "-; 0 My Next Note presets; 3001 N1 - d; 3003 N2 - d; "
                   + "-; 5001 Save this Next Note table as a preset...; 5002 Save all four tables as a voice...; "
                   + "Delete a saved preset[4000 V1 (voice); 4001 N1 (nextNote); 4002 S1 (scale); 4003 N2 (nextNote); ]; ");

    // On Rhythm there are none of that kind: no section of them, the other parts as before.
    panel->selectTable (3);
    panel->showPresetsMenu();
    const auto text = InstrumentTest::menuText (seam.lastMenu().menu);
    EXPECT_TRUE (text.contains ("0 Rhythm rule: this table only; " + builtInItems (3) + "-; 5001 Save this Rhythm table"));
    EXPECT_FALSE (text.contains ("My Rhythm presets"));

    // No parts, no menu.
    const auto menus = seam.menus.size();
    // The new template has no parts, so the call must return without showing a menu.
    processor->newTemplate();
    panel->showPresetsMenu();
    EXPECT_EQ (seam.menus.size(), menus);
}

// A built-in voice replaces all four tables as one undo step. This voice brings no Scale, so that
// table goes back to following the key.
TEST_F (RulePresetsMenu, AVoiceIsOneStepThatUndoesFourTables)
{
    // Starts from a hand-set Scale, so that both the return to the default and the later undo make
    // a visible difference.
    auto edited = rules();
    edited.scale[1] = 33;
    edited.scaleIsDefault = false;
    edited.harmony[0] = 1;
    ASSERT_TRUE (processor->setPartRules (0, edited));
    const auto start = rules();

    choose (1000); // Dark choir
    const auto& voice = BuiltInRulePresets::voicePresets()[0];
    const auto now = rules();
    EXPECT_TRUE (now.scaleIsDefault);
    EXPECT_EQ (now.scale, processor->getEngine().stockPartRules().scale);
    EXPECT_EQ (UserRulePresets::tableOf (now, 1), voice.tables[1]);
    EXPECT_EQ (UserRulePresets::tableOf (now, 2), voice.tables[2]);
    EXPECT_EQ (UserRulePresets::tableOf (now, 3), voice.tables[3]);
    EXPECT_EQ (steps(), juce::StringArray ({ "Rules Voice: Dark choir" }));

    // The remembered voice names every table, the following Scale too (the record comes first).
    for (int t = 0; t < 4; ++t)
    {
        panel->selectTable (t);
        EXPECT_EQ (panel->presetNameForCurrentTable(), "Dark choir") << t;
    }

    // A voice without a Scale follows the key.
    setKeyScale (0, 1);
    EXPECT_EQ (rules().scale, defaultScaleRule (1));

    // One undo brings back all four tables, with the Scale weight of 33 and its hand-set state.
    ASSERT_TRUE (processor->getUndoHistory().undo());
    auto back = start;
    EXPECT_EQ (rules(), back);
}

// Runs each range of ids through the menu and checks the rules, the undo step and the shown name
// together. Ids just past a list must change nothing and raise no alert.
TEST_F (RulePresetsMenu, ResultsOfEachKindOfItem)
{
    const auto stock = processor->getEngine().stockPartRules();
    // Their places give the ids used below: Mine R is 3000, Mine V 3001 and Mine H 3002, which
    // makes 3003 and 4003 the first ones out of range. Mine H holds the stock weights, so applying
    // it changes nothing.
    writeFile ({ entry (RulePresetKind::rhythm, "Mine R", 7), entry (RulePresetKind::voice, "Mine V", 9),
                 UserRulePresets::makeEntry (RulePresetKind::harmony, "Mine H", "d", stock) });

    struct Case
    {
        const char* what;
        int table, id;
        // Turns a copy of the stock rules into the expected result; an empty function means that
        // nothing may change.
        std::function<void (PartRules&)> expect;
        juce::StringArray history;
        const char* shownName;
    };
    const auto& bells = BuiltInRulePresets::voicePresets()[3];
    // "Sweet" is what the stock Harmony table is called when no preset has been applied, and the
    // stock Scale has no name. Mine H has the same weights as that table, so the change from
    // "Sweet" to "Mine H" shows that an applied preset's name goes before a match by weights.
    const Case cases[] {
        { "a built-in table preset", 0, 2002, [] (PartRules& r) { r.scale = { 100, 0, 0, 0, 0, 0, 0, 65, 0, 0, 0, 0 }; r.scaleIsDefault = false; },
          { "Scale Preset: Root and fifth" }, "Root and fifth" },
        { "a built-in voice with a Scale", 2, 1003, [&bells] (PartRules& r) {
              std::copy (bells.tables[0].begin(), bells.tables[0].end(), r.scale.begin());
              std::copy (bells.tables[1].begin(), bells.tables[1].end(), r.nextNote.begin());
              std::copy (bells.tables[2].begin(), bells.tables[2].end(), r.harmony.begin());
              std::copy (bells.tables[3].begin(), bells.tables[3].end(), r.rhythm.begin());
              r.scaleIsDefault = false; }, { "Rules Voice: Bells" }, "Bells" },
        { "a saved table", 3, 3000, [] (PartRules& r) { r.rhythm.fill (7); }, { "My Preset: Mine R" }, "Mine R" },
        { "a saved voice", 1, 3001, [] (PartRules& r) { r.scale.fill (9); r.nextNote.fill (9); r.harmony.fill (9); r.rhythm.fill (9); r.scaleIsDefault = false; },
          { "My Preset: Mine V" }, "Mine V" },
        { "a preset equal to the table records nothing but shows its name", 2, 3002, [] (PartRules&) {}, {}, "Mine H" },
        { "a voice out of range", 2, 1010, [] (PartRules&) {}, {}, "Sweet" },
        { "a preset out of range", 0, 2009, [] (PartRules&) {}, {}, "" },
        { "an entry out of range", 2, 3003, [] (PartRules&) {}, {}, "Sweet" },
        { "a deletion out of range", 2, 4003, [] (PartRules&) {}, {}, "Sweet" },
        { "an unknown id", 2, 6000, [] (PartRules&) {}, {}, "Sweet" },
        { "a dismissed menu", 2, 0, [] (PartRules&) {}, {}, "Sweet" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (processor->setPartRules (0, stock));
        processor->getUndoHistory().clear();
        // The panel remembers which presets were applied. A new one for each case keeps the last
        // case's name from showing up in this one.
        panel = nullptr;
        makePanel();
        panel->selectTable (c.table);
        choose (c.id);
        auto expected = stock;
        c.expect (expected);
        EXPECT_EQ (rules(), expected);
        EXPECT_EQ (steps(), c.history);
        EXPECT_EQ (panel->presetNameForCurrentTable(), c.shownName);
        EXPECT_TRUE (seam.alerts.empty());
    }
}

// A menu stays open while other things happen, so its answer belongs to the part that was selected
// when it opened, not to the one selected now.
TEST_F (RulePresetsMenu, TheAnswerGoesToThePartSelectedAtOpening)
{
    const auto stock = rules();
    panel->showPresetsMenu();
    processor->selectPart (1);
    seam.answerMenu (0, 1003);
    EXPECT_NE (rules (0), stock);
    EXPECT_EQ (rules (1), stock);
    ASSERT_TRUE (processor->getUndoHistory().undo());
    EXPECT_EQ (rules (0), stock);

    // Once the part list changed, to nothing.
    panel->showPresetsMenu();
    // The removed part is not the selected one, yet the answer is dropped: after a change of the
    // list an index may mean another part.
    ASSERT_TRUE (processor->removePart (2));
    seam.answerMenu (1, 1003);
    // Every part that is left has to be untouched, whichever index the answer might have used.
    for (int p = 0; p < processor->getPartCount(); ++p)
        EXPECT_EQ (rules (p), stock) << p;
}

//==================================================================================================
// Saving and deleting.

TEST_F (RulePresetsMenu, SavingNamesTheDialogAndWritesTheFile)
{
    setKeyC();
    struct Case
    {
        const char* partName;
        int table, id;
        const char* title;
        const char* defaultName;
    };
    // A part named "Bass" lends its name to the suggestion, while the empty name gives "My scale".
    // The voice saved from "Part 7" is offered as "My voice".
    const Case cases[] {
        { "", 0, 5001, "Save this Scale table as a preset", "My scale" },
        { "Bass", 1, 5001, "Save this Next Note table as a preset", "Bass next note" },
        { "Part 7", 2, 5002, "Save all four tables as a voice", "My voice" },
    };
    int saved = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.defaultName);
        processor->setPartName (0, c.partName);
        panel->selectTable (c.table);
        choose (c.id);
        // Exactly one more alert per save: the name dialog, with no question or error after the
        // previous one.
        ASSERT_EQ (seam.alerts.size(), (size_t) saved + 1);
        auto& alert = seam.lastAlert();
        EXPECT_EQ (alert.request.title, c.title);
        EXPECT_EQ (alert.request.message, c.id == 5002 ? "Name this voice. It will be in the Presets menu under My voices, ready for any part."
                                                       : "Name this preset. It will be in the Presets menu, ready for any part.");
        ASSERT_EQ (alert.request.buttons.size(), 2u);
        EXPECT_EQ (alert.request.buttons[0].text, "Save");
        EXPECT_EQ (alert.request.buttons[0].key1, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (alert.request.buttons[1].text, "Cancel");
        EXPECT_EQ (alert.request.buttons[1].key1, juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_EQ (alert.window->getTextEditorContents ("name"), c.defaultName);
        // Answer 1 is the first button, Save; 0 is Cancel.
        seam.answerAlert (seam.alerts.size() - 1, 1);
        ++saved;
    }

    const auto list = UserRulePresets::load();
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].name, "My scale");
    // A part without a name is described by its number, counted from 1.
    EXPECT_EQ (list[0].description, "saved from part 1, C Major");
    EXPECT_EQ (list[1].description, "saved from Bass, C Major");
    EXPECT_EQ (list[2].kind, RulePresetKind::voice);
    EXPECT_FALSE (list[2].hasScale); // the Scale followed the key
    // The panel's own copy of the list has to keep up with the file after each save.
    EXPECT_EQ (panel->getUserPresets(), list);

    // A 41st character cannot be typed; a name of blanks saves nothing; "../x" saves as typed.
    choose (5001);
    auto* field = seam.lastAlert().window->getTextEditor ("name");
    field->selectAll();
    // Inserted at the caret like typing, so the field's length limit applies. Everything was
    // selected first, so the 40 characters left are all new ones.
    field->insertTextAtCaret (juce::String::repeatedString ("z", 45));
    EXPECT_EQ (field->getText().length(), 40);
    field->setText (" \t ");
    seam.answerAlert (seam.alerts.size() - 1, 1);
    EXPECT_EQ (UserRulePresets::load().size(), 3u);
    choose (5001);
    seam.lastAlert().window->getTextEditor ("name")->setText ("../x");
    seam.answerAlert (seam.alerts.size() - 1, 1);
    EXPECT_EQ (UserRulePresets::load().back().name, "../x");
    // Three saves and two more name dialogs: neither the blank name nor "../x" led to a further
    // alert.
    EXPECT_EQ (seam.alerts.size(), 5u);
}

// Names are compared without regard to case, but only within one kind: "bRIGHT" meets the Scale
// preset "Bright" and leaves the Next Note preset "BRIGHT" alone.
TEST_F (RulePresetsMenu, ASavedNameInOtherCaseAsksAndReplacesInPlace)
{
    writeFile ({ entry (RulePresetKind::scale, "Bright"), entry (RulePresetKind::nextNote, "Other"), entry (RulePresetKind::nextNote, "BRIGHT") });
    choose (5001);
    seam.lastAlert().window->getTextEditor ("name")->setText ("bRIGHT");
    seam.answerAlert (0, 1);
    ASSERT_EQ (seam.alerts.size(), 2u);
    const auto& question = seam.lastAlert();
    EXPECT_EQ (question.request.title, "Replace this preset?");
    EXPECT_EQ (question.request.message, "You already have a preset called \"bRIGHT\". Replace it with this one?");
    ASSERT_EQ (question.request.buttons.size(), 2u);
    EXPECT_EQ (question.request.buttons[0].text, "Replace");
    EXPECT_EQ (question.request.buttons[0].key1, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (question.request.buttons[1].text, "Cancel");

    // Meanwhile another instance saves a preset: it survives the replace.
    auto theirs = UserRulePresets::load();
    // Added after the question was asked, so replacing has to work on the file as it is when the
    // answer comes, not on the list read earlier.
    theirs.push_back (entry (RulePresetKind::harmony, "Theirs"));
    writeFile (theirs);

    seam.answerAlert (1, 1);
    const auto list = UserRulePresets::load();
    ASSERT_EQ (list.size(), 4u);
    // The replaced entry keeps its place and takes the new spelling along with the new weights.
    EXPECT_EQ (list[0].name, "bRIGHT");
    EXPECT_EQ (list[0].scale, rules().scale);
    EXPECT_EQ (list[2].name, "BRIGHT");
    EXPECT_EQ (list[3].name, "Theirs");

    // Cancel keeps the file.
    choose (5001);
    seam.lastAlert().window->getTextEditor ("name")->setText ("bright");
    // Save brings up the replace question as a new alert, so the last index is worked out again
    // for the Cancel that follows.
    seam.answerAlert (seam.alerts.size() - 1, 1);
    seam.answerAlert (seam.alerts.size() - 1, 0);
    EXPECT_EQ (UserRulePresets::load(), list);
}

// The list holds at most 100 entries. The limit stops new names but not replacements, and a file
// that cannot be written is reported with its full path.
TEST_F (RulePresetsMenu, TheHundredthIsTheLastAndAWriteFailureSaysWhere)
{
    std::vector<Entry> full;
    for (int i = 0; i < 100; ++i)
        full.push_back (entry (RulePresetKind::harmony, "h" + juce::String (i)));
    writeFile (full);

    choose (5001);
    // The limit is checked once the name is given, since only then is it known whether the entry
    // is new or a replacement.
    seam.answerAlert (0, 1);
    ASSERT_EQ (seam.alerts.size(), 2u);
    EXPECT_EQ (seam.lastAlert().request.title, "Can't save the preset");
    EXPECT_EQ (seam.lastAlert().request.message, "You already have 100 saved presets. Delete one from the Presets menu first.");
    EXPECT_EQ (seam.lastAlert().request.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (UserRulePresets::load().size(), 100u);

    // Replacing one still works at 100.
    panel->selectTable (2);
    choose (5001);
    // Matches "h5" without regard to case, so the count stays at 100. The two answers that follow
    // are Save and then Replace.
    seam.lastAlert().window->getTextEditor ("name")->setText ("H5");
    seam.answerAlert (seam.alerts.size() - 1, 1);
    seam.answerAlert (seam.alerts.size() - 1, 1);
    EXPECT_EQ (UserRulePresets::load()[5].name, "H5");

    // A library whose "Rule Presets" is a file.
    const TestSupport::TempFolder library;
    {
        // The scope closes the settings again, with the new library root saved, before the panel
        // goes looking for its file.
        auto settings = VeskLibrary::openSettings();
        settings->setValue ("veskLibraryRoot", library.dir.getFullPathName());
        ASSERT_TRUE (settings->saveIfNeeded());
    }
    // A plain file where the folder should be keeps the presets file from being created inside it.
    ASSERT_TRUE ((library / "Rule Presets").replaceWithText ("in the way"));
    choose (5002);
    seam.answerAlert (seam.alerts.size() - 1, 1);
    EXPECT_EQ (seam.lastAlert().request.title, "Can't save the preset");
    EXPECT_EQ (seam.lastAlert().request.message,
               "VESK could not write " + (library / "Rule Presets").getChildFile ("my_rule_presets.json").getFullPathName());

    // Without it, the library's folder takes the file.
    ASSERT_TRUE ((library / "Rule Presets").deleteFile());
    choose (5002);
    seam.answerAlert (seam.alerts.size() - 1, 1);
    // The other library has a list of its own, so the 100 entries of the first do not count here
    // and the voice is its only one.
    EXPECT_EQ (UserRulePresets::load ((library / "Rule Presets").getChildFile ("my_rule_presets.json")).size(), 1u);
    {
        // The temporary folder goes at the end of the test, so the setting must not go on pointing
        // to it.
        auto settings = VeskLibrary::openSettings();
        settings->removeValue ("veskLibraryRoot");
        ASSERT_TRUE (settings->saveIfNeeded());
    }
}

TEST_F (RulePresetsMenu, DeletingAsksThenForgetsTheNameEverywhere)
{
    // A saved Next Note preset applied to parts 1 and 2; its weights also match nothing built in.
    writeFile ({ entry (RulePresetKind::nextNote, "Gone", 3), entry (RulePresetKind::nextNote, "Kept", 3) });
    panel->selectTable (1);
    choose (3000);
    processor->selectPart (1);
    choose (3000);
    EXPECT_EQ (panel->presetNameForCurrentTable(), "Gone");

    // 4000 is the deletion of the first entry, the one that 3000 applied.
    choose (4000);
    ASSERT_EQ (seam.alerts.size(), 1u);
    const auto& question = seam.lastAlert();
    EXPECT_EQ (question.request.title, "Delete this preset?");
    EXPECT_EQ (question.request.message, "Delete your saved preset \"Gone\"? This can't be undone.");
    ASSERT_EQ (question.request.buttons.size(), 2u);
    EXPECT_EQ (question.request.buttons[0].text, "Delete");
    // Delete has no key, and Return belongs to Cancel, so pressing Return on this question does
    // not lose a preset that cannot be brought back.
    EXPECT_EQ (question.request.buttons[0].key1, juce::KeyPress());
    EXPECT_EQ (question.request.buttons[1].text, "Cancel");
    EXPECT_EQ (question.request.buttons[1].key2, juce::KeyPress (juce::KeyPress::returnKey));

    seam.answerAlert (0, 1);
    const auto list = UserRulePresets::load();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].name, "Kept");
    // The records of both parts go, not just that of the selected one.
    EXPECT_TRUE (panel->getAppliedPresets().empty());
    // The other saved preset of equal weights now names the table.
    EXPECT_EQ (panel->presetNameForCurrentTable(), "Kept");
}

//==================================================================================================
// The panel (with the editor around it) destroyed while a menu, dialog or question is open:
// each closes, and no answer runs.

TEST_F (RulePresetsMenu, NothingAnswersOnceThePanelIsGone)
{
    writeFile ({ entry (RulePresetKind::scale, "Bright") });
    const auto file = UserRulePresets::file();
    const auto before = file.loadFileAsString();

    struct Case
    {
        const char* what;
        // Brings the panel to the point where something is waiting for an answer.
        std::function<void (RulePresetsMenu&)> open;
    };
    const Case cases[] {
        { "the menu", [] (RulePresetsMenu& t) { t.panel->showPresetsMenu(); } },
        { "the name dialog", [] (RulePresetsMenu& t) { t.choose (5001); } },
        { "the replace question", [] (RulePresetsMenu& t) {
              // The name is taken already, so answering Save leads on to the replace question,
              // which is left open.
              t.choose (5001);
              t.seam.lastAlert().window->getTextEditor ("name")->setText ("Bright");
              t.seam.answerAlert (t.seam.alerts.size() - 1, 1); } },
        { "the delete question", [] (RulePresetsMenu& t) { t.choose (4000); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Emptied for each case, so that the checks below see only what this case opened.
        seam.alerts.clear();
        seam.menus.clear();
        makePanel();
        c.open (*this);
        // Taken with the menu or dialog already open, so any later difference comes from the
        // panel's end or from a late answer.
        const auto steps0 = steps();
        panel.reset();

        for (auto& a : seam.alerts)
            if (! a.answered)
                ADD_FAILURE() << "an alert was left open: " << a.request.title;
        // Answers a menu that is still waiting with the first built-in voice, which would change
        // the rules and add an undo step if anything were listening.
        if (! seam.menus.empty() && ! seam.menus.back().answered)
            seam.answerMenu (seam.menus.size() - 1, 1000);
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_EQ (steps(), steps0);
    }
    makePanel();
}

// The same in a whole editor window: closing it dismisses the open name dialog, and nothing is
// saved.
TEST (RulePresetsMenuInTheEditor, ClosingTheEditorClosesTheDialog)
{
    TestSupport::RecordingDialogSeam seam;
    // This test does not use the fixture, so it clears the file itself; otherwise the last check
    // could find one left from before.
    UserRulePresets::file().deleteFile();
    {
        EditorTest::Window w (EditorTest::demoProcessor(), seam);
        auto* panel = w.first<RuleTablePanel>();
        ASSERT_NE (panel, nullptr);
        panel->showPresetsMenu();
        seam.answerMenu (0, 5002);
        ASSERT_EQ (seam.alerts.size(), 1u);
    }
    // The seam is declared outside the window's scope, so its record of the alert can still be
    // read once the editor is gone.
    EXPECT_TRUE (seam.alerts[0].dismissed);
    EXPECT_FALSE (UserRulePresets::file().exists());
}
} // namespace
