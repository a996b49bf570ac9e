// One row of the import results window: what it says of a file, in which colour, the note list it
// offers, the order its hooks run in, where its controls sit and what it paints.
#include "ImportResultsTestSupport.h"
#include "ui/WidgetTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

namespace
{
using ImportResultsTest::child;
using ImportResultsTest::FileResult;
using ImportResultsTest::Row;

// In the cases below, red marks each file without a key, whatever its status; of the placed ones,
// green marks those that agree or were put there by the user, and amber the rest.
const juce::Colour red { 0xffff7a7a }, green { 0xff4fd3ac }, amber { 0xffffb454 };

// An aggregate, so the tables can list values by position and leave off the end. Reordering the
// members would silently change what every table row means.
struct ResultSpec
{
    int status, nameNote, detectedNote, placedNote, wantedNote;
    bool byUser = false;
    // The layer and take show up as a suffix such as "[mf layer, rr2]". With -1, an empty word and
    // take 0 there is none, and a negative take counts as none too.
    int layer = -1;
    const char* layerWord = "";
    int take = 0;
};

FileResult make (const ResultSpec& s)
{
    FileResult r;
    // The path needn't exist: the row takes the file's name from it and doesn't play anything by
    // itself.
    r.file = juce::File ("/samples/Piano C4.wav");
    r.status = s.status;
    r.nameNote = s.nameNote;
    r.detectedNote = s.detectedNote;
    r.placedNote = s.placedNote;
    // The key the import wanted is kept apart from the one the file got. For status 6 it names the
    // occupied key: wanted 61 and placed -1 reads as already taken on C#4.
    r.autoNote = s.wantedNote;
    r.placedByUser = s.byUser;
    r.layer = s.layer;
    r.layerWord = s.layerWord;
    r.take = s.take;
    return r;
}

struct VerdictCase
{
    ResultSpec result;
    const char* text;
    juce::Colour colour;
};

//  status  N   D   P   W   by user
const VerdictCase verdicts[] {
    { { 0, 60, 60, 60, 60 }, "the name and the audio agree", green },
    { { 0, 60, 60, 60, 60, false, 1, "mf", 2 }, "the name and the audio agree [mf layer, rr2]", green },
    { { 0, 60, 60, -1, 60 }, "the name and the audio agree", red },
    { { 1, 60, 62, 62, 62 }, "the name says C4, the audio sounds like D4 - placed on D4", amber },
    { { 1, 60, 62, 62, 62, true }, "placed by you", green },
    { { 2, 60, 63, 60, 60 }, "the name says C4, the audio sounds like D#4 - placed by the name", amber },
    // The user put it on its name's note while the audio disagrees: on the keyboard, by the user.
    { { 2, 60, 63, 60, 60, true }, "the name says C4, the audio sounds like D#4 - placed by the name", green },
    { { 2, 0, -1, 0, 0 }, "the name says C-1, the audio sounds like no note - placed by the name", amber },
    { { 3, 64, -1, 64, 64 }, "the name says E4; the audio gave no confident pitch to check it - placed by the name", amber },
    { { 4, -1, 57, 57, 57 }, "no note in the name - the audio sounds like A3", amber },
    { { 4, -1, 57, 59, 57, true }, "placed by you", green },
    { { 5, -1, -1, -1, -1 }, "no note in the name and the audio gave no confident pitch - NOT placed", red },
    // Placed by the user on "Not on the keyboard" while its audio gave a pitch.
    { { 5, 60, 69, -1, 60, true }, "left off the keyboard (the audio sounds like A4)", red },
    { { 6, -1, 61, -1, 61 }, "another file already sits on C#4 - NOT placed", red },
    { { 6, 60, 60, -1, 60, false, 0, "pp" }, "another file is already the same layer and take on C4 - NOT placed [pp layer]", red },
    { { 6, 60, -1, -1, -1, false, -1, "", 3 }, "another file is already the same layer and take on C4 - NOT placed [rr3]", red },
    { { 6, -1, -1, -1, -1 }, "another file already sits on no note - NOT placed", red },
    { { 6, 60, 62, -1, 62 }, "the name says C4, the audio sounds like D4, and another file already sits on D4 - NOT placed", red },
    { { 6, 60, 62, -1, 62, false, 2, "ff", 1 },
      "the name says C4, the audio sounds like D4, and another file already sits on D4 - NOT placed [ff layer, rr1]", red },
    { { 7, 60, 60, 60, 60 }, "", amber },
    { { 3, 60, -1, 60, 60, false, -1, "", -2 }, "the name says C4; the audio gave no confident pitch to check it - placed by the name", amber },
};

// The colour is checked both on the label and through getStatusColour, since the strip and the
// text have to agree.
TEST (ImportResultsRow, SaysWhereTheFileLandedAndWhyInItsColour)
{
    for (const auto& c : verdicts)
    {
        SCOPED_TRACE (c.text);
        Row row (make (c.result), 3);
        auto& status = child<juce::Label> (row, "status");
        EXPECT_EQ (status.getText(), juce::String (c.text));
        EXPECT_EQ (status.findColour (juce::Label::textColourId), c.colour);
        EXPECT_EQ (row.getStatusColour(), c.colour);
        EXPECT_EQ (child<juce::Label> (row, "name").getText(), "Piano C4.wav");
        EXPECT_EQ (child<juce::TextButton> (row, "play").getButtonText(), "Play");
    }
}

// Ids are the note plus 2: JUCE keeps 0 for no selection and 1 is the entry for no key, so note 60
// is id 62 and note 127 is id 129.
TEST (ImportResultsRow, TheNoteListGroupsEveryNoteUnderNotOnTheKeyboard)
{
    Row row (make ({ 0, 60, 60, 60, 60 }), 0);
    auto& list = child<juce::ComboBox> (row, "note");
    EXPECT_EQ (list.getSelectedId(), 62);

    juce::StringArray topLevel, groups;
    // This iterator stays on the top level, so the groups are collected as pointers and walked one
    // by one below. The menus belong to the list, which must outlive them.
    juce::PopupMenu::MenuItemIterator top (*list.getRootMenu());
    std::vector<const juce::PopupMenu*> subMenus;
    while (top.next())
    {
        const auto& item = top.getItem();
        topLevel.add (item.text);
        if (item.subMenu != nullptr)
            subMenus.push_back (item.subMenu.get());
        else
            EXPECT_EQ (item.itemID, 1);
    }
    EXPECT_EQ (topLevel.joinIntoString ("|"),
               "Not on the keyboard|C-1 to B-1|C0 to B0|C1 to B1|C2 to B2|C3 to B3|C4 to B4|C5 to B5|C6 to B6|C7 to B7|C8 to B8|C9 to G9");
    // Ten full octaves hold 120 notes and the last group, C9 to G9, the remaining 8.
    ASSERT_EQ (subMenus.size(), 11u);

    // The count runs on from group to group, so a note missing, repeated or out of order anywhere
    // shifts all the ids that follow.
    int expectedNote = 0, ticked = 0;
    for (const auto* group : subMenus)
    {
        juce::PopupMenu::MenuItemIterator items (*group);
        while (items.next())
        {
            const auto& item = items.getItem();
            EXPECT_EQ (item.itemID, expectedNote + 2);
            if (item.isTicked)
            {
                ++ticked;
                EXPECT_EQ (item.itemID, 62);
            }
            if (expectedNote == 0)
                EXPECT_EQ (item.text, "C-1   MIDI 0");
            if (expectedNote == 60)
                EXPECT_EQ (item.text, "C4   MIDI 60");
            if (expectedNote == 127)
                EXPECT_EQ (item.text, "G9   MIDI 127");
            ++expectedNote;
        }
    }
    EXPECT_EQ (expectedNote, 128);
    EXPECT_EQ (ticked, 1);

    Row off (make ({ 5, -1, -1, -1, -1 }), 0);
    EXPECT_EQ (child<juce::ComboBox> (off, "note").getSelectedId(), 1);
}

// What the hooks heard, in order.
struct HookLog
{
    juce::StringArray calls;

    // The hooks keep a pointer to this log, so it has to be alive whenever the row may call them.
    void wire (Row& row)
    {
        row.onSelect = [this] (int i) { calls.add ("select " + juce::String (i)); };
        row.onPlay = [this] (int i) { calls.add ("play " + juce::String (i)); };
        row.onNoteChosen = [this] (int i, int note) { calls.add ("note " + juce::String (i) + " " + juce::String (note)); };
    }
};

TEST (ImportResultsRow, EachGestureRunsItsHooksInOrderAndBuildingRunsNone)
{
    Row row (make ({ 0, 60, 60, 60, 60 }), 4);
    // Gives the controls their bounds, so that the click further down lands inside the row.
    row.setSize (760, 58);
    HookLog log;
    log.wire (row);

    // Selecting the first note without notification posts nothing the hooks would hear later.
    ToolWindowTest::pumpPending();
    EXPECT_TRUE (log.calls.isEmpty()) << log.calls.joinIntoString (", ");

    auto& list = child<juce::ComboBox> (row, "note");
    // Id 66 is heard as note 64 and id 1 as note -1. Both run inside the call, while the Play
    // click is posted and needs the pump before the next gesture.
    list.setSelectedId (66, juce::sendNotificationSync);
    list.setSelectedId (1, juce::sendNotificationSync);
    child<juce::TextButton> (row, "play").triggerClick();
    ToolWindowTest::pumpPending();
    WidgetTest::click (row, { 300.0f, 50.0f });
    // Every gesture selects its row first, so a listener already has the right row current when
    // the note or the play arrives. A plain click does nothing more than that.
    EXPECT_EQ (log.calls.joinIntoString (", "), "select 4, note 4 64, select 4, note 4 -1, select 4, play 4, select 4");

    // Unset hooks are skipped.
    Row bare (make ({ 0, 60, 60, 60, 60 }), 0);
    child<juce::ComboBox> (bare, "note").setSelectedId (3, juce::sendNotificationSync);
    child<juce::TextButton> (bare, "play").triggerClick();
    ToolWindowTest::pumpPending();
}

TEST (ImportResultsRow, PlayingAndSelectionChangeOnlyTheirOwnLook)
{
    Row row (make ({ 0, 60, 60, 60, 60 }), 0);
    auto& play = child<juce::TextButton> (row, "play");
    row.setPlaying (true);
    EXPECT_EQ (play.getButtonText(), "Stop");
    // Said twice on purpose: the call sets a state and must not flip it.
    row.setPlaying (true);
    EXPECT_EQ (play.getButtonText(), "Stop");
    row.setPlaying (false);
    EXPECT_EQ (play.getButtonText(), "Play");
    EXPECT_FALSE (row.isSelected());
    row.setSelected (true);
    EXPECT_TRUE (row.isSelected());
}

// At width 760 the list starts at 756 - 190 = 566, which leaves 566 - 74 = 492 for the two labels.
// At 250 just 246 - 74 = 172 remain, so the list takes them all and the labels shrink to a width
// of 0, not below.
struct BoundsCase
{
    int width;
    juce::Rectangle<int> play, note, name, status;
};

// Inside 4 pixels: 8 gap, a 54 column with the 50 x 28 button centred, 8 gap; the list at the right,
// 190 wide at most and 26 high; the name line (22) and the status line between.
const BoundsCase boundsCases[] {
    { 760, { 14, 15, 50, 28 }, { 566, 16, 190, 26 }, { 74, 4, 492, 22 }, { 74, 26, 492, 28 } },
    { 250, { 14, 15, 50, 28 }, { 74, 16, 172, 26 }, { 74, 4, 0, 22 }, { 74, 26, 0, 28 } },
};

TEST (ImportResultsRow, ControlsSitWhereTheRowsWidthLeavesRoom)
{
    for (const auto& c : boundsCases)
    {
        SCOPED_TRACE (c.width);
        Row row (make ({ 0, 60, 60, 60, 60 }), 0);
        row.setSize (c.width, 58);
        EXPECT_EQ (child<juce::TextButton> (row, "play").getBounds(), c.play);
        EXPECT_EQ (child<juce::ComboBox> (row, "note").getBounds(), c.note);
        EXPECT_EQ (child<juce::Label> (row, "name").getBounds(), c.name);
        EXPECT_EQ (child<juce::Label> (row, "status").getBounds(), c.status);
    }
}

// Compares channel by channel to allow for rounding when painting; alpha isn't looked at.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The sum of the channel differences, from 0 to 765. It tells which of two colours a blended pixel
// is closer to, where no exact value can be expected.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

struct PaintCase
{
    ResultSpec result;
    bool selected;
    juce::Colour strip;
};

const PaintCase paintCases[] {
    { { 0, 60, 60, 60, 60 }, false, green },
    { { 2, 60, 63, 60, 60 }, true, amber },
    { { 5, -1, -1, -1, -1 }, false, red },
};

TEST (ImportResultsRow, PaintsAStripInItsColourAndAnOutlineWhenSelected)
{
    // The window colour brightened by 0.08: each channel c becomes 255 - (255 - c) / 1.08.
    const auto background = [] (juce::uint8 c) { return (juce::uint8) (255.0 - (255.0 - c) / 1.08); };
    // The lambda cuts off the fraction: a channel of 0 gives 255 - 236.1 = 18.9 and so 18, where
    // painting may round to 19. The tolerance of 1 covers that.
    const juce::Colour expectedBackground (background (Palette::window.getRed()), background (Palette::window.getGreen()),
                                           background (Palette::window.getBlue()));

    for (const auto& c : paintCases)
    {
        SCOPED_TRACE (c.result.status);
        Row row (make (c.result), 0);
        row.setSize (760, 58);
        row.setSelected (c.selected);
        const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
        ToolWindowTest::keepSnapshot (image, "import-row-" + juce::String (c.result.status) + ".png");

        // Column 3 is inside the 4 pixel margin where the strip is, halfway down the row.
        EXPECT_TRUE (near (image.getPixelAt (3, 29), c.strip, 1)) << image.getPixelAt (3, 29).toDisplayString (false);
        // The Play button ends at 64 and the labels start at 74, so column 69 shows bare
        // background.
        EXPECT_TRUE (near (image.getPixelAt (69, 29), expectedBackground, 1)) << image.getPixelAt (69, 29).toDisplayString (false);

        // Above the name line, which starts at 4, so nothing but the outline can change this
        // pixel.
        const auto edge = image.getPixelAt (380, 1);
        // The outline may be blended with what lies under it, so it has to be nearer to green than
        // to the background rather than match a colour.
        if (c.selected)
            EXPECT_LT (distance (edge, green), distance (edge, expectedBackground)) << edge.toDisplayString (false);
        else
            EXPECT_TRUE (near (edge, expectedBackground, 1)) << edge.toDisplayString (false);
    }
}
} // namespace
