/*
 * Checks icon buttons without opening a window, in two ways. The input tests send clicks or beat
 * levels straight to a button and count the callbacks, toggles or repaints that follow. The
 * drawing tests size a button, set its state, take a snapshot and probe single points whose place
 * follows from the button's geometry. Cases sit in tables and build fresh buttons per pass, so no
 * state leaks from one to the next. Expected colours are worked out from the palette and from the
 * on colour that prepare installs. A look and feel lent to a button is taken back before the test
 * ends.
 */
#include "ui/WidgetTestSupport.h"
#include "ui/widgets/IconButtons.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

namespace
{
const juce::Colour onColour { 0xff4c8dff };
const juce::Colour red { 0xffff0000 };

// Puts the on colour on the button itself. JUCE looks up a component's own colours before it asks
// the look and feel, so the colour survives a later setLookAndFeel and the expected values hold
// with or without a skin.
template <typename Button>
void prepare (Button& b, int w, int h)
{
    b.setColour (juce::TextButton::buttonOnColourId, onColour);
    b.setSize (w, h);
}

} // namespace

TEST (IconButtons, RightClicksRunTheActionWithoutPressingOrToggling)
{
    // One mouse click with its modifiers. The toggles flag also stands for a normal click being
    // reported, and rightClick for the separate action being run; in this table exactly one of the
    // two is true per case.
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool toggles, rightClick;
    };
    // Shift or Ctrl held with the right button must change nothing. Ctrl+left is listed because
    // JUCE's isPopupMenu() counts it as a popup click on macOS, while these buttons are expected
    // to treat it as an ordinary left click.
    const Case cases[] = {
        { "left", left, true, false },
        { "right", right, false, true },
        { "shift+right", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier), false, true },
        { "ctrl+right", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier), false, true },
        { "ctrl+left", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MetronomeIconButton metronome;
        RightClickTextButton text ("Mute");
        SquareCheckboxButton checkbox;
        // Both counters start again at zero for each case, so the totals below belong to one round
        // of three clicks.
        int rightClicks = 0, clicks = 0;
        // The casts give the braced list one element type; pointers to three different classes
        // would not deduce.
        for (auto* b : { static_cast<juce::Button*> (&metronome), static_cast<juce::Button*> (&text), static_cast<juce::Button*> (&checkbox) })
        {
            // A juce::Button doesn't toggle on a click by default, so without this the toggle
            // expectations for left clicks would fail.
            b->setClickingTogglesState (true);
            b->setSize (40, 24);
            // Components start hidden, and a hidden juce::Button doesn't enter its down state, so
            // a click on it would not fire.
            b->setVisible (true);
            b->onClick = [&] { ++clicks; };
        }
        metronome.onRightClick = [&] { ++rightClicks; };
        text.onRightClick = [&] { ++rightClicks; };

        click (metronome, { 20, 12 }, c.mods);
        click (text, { 20, 12 }, c.mods);
        click (checkbox, { 20, 12 }, c.mods);
        EXPECT_EQ (metronome.getToggleState(), c.toggles);
        EXPECT_EQ (text.getToggleState(), c.toggles);
        EXPECT_EQ (checkbox.getToggleState(), c.toggles);   // the check box ignores the right button
        // Two, not three: the metronome and the text button have a right-click action here, the
        // check box is given none.
        EXPECT_EQ (rightClicks, c.rightClick ? 2 : 0);
        // A left click reaches onClick on the three buttons, so 3. A right click must leave it at
        // 0, even where it ran onRightClick.
        EXPECT_EQ (clicks, c.toggles ? 3 : 0);
    }

    // Without an action a right click still does nothing.
    RightClickTextButton bare ("Solo");
    // Toggling is on, so a right click that fell through to the normal click path would show up as
    // a changed toggle state.
    bare.setClickingTogglesState (true);
    bare.setSize (40, 24);
    bare.setVisible (true);
    click (bare, { 20, 12 }, right);
    EXPECT_FALSE (bare.getToggleState());
}

TEST (IconButtons, BeatPulseRepaintsOnlyWhenItsStepOrAccentChanges)
{
    // Every repaint the button asks for passes through its cached image, whether or not a window
    // would paint it, so the count is exact.
    struct RepaintCounter : juce::CachedComponentImage
    {
        int& count;
        explicit RepaintCounter (int& c) : count (c) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}
    };
    MetronomeIconButton metronome;
    metronome.setSize (40, 30);
    // A hidden component drops repaint requests before they reach the cached image, so the counts
    // would stay at 0.
    metronome.setVisible (true);
    int repaints = 0;
    // The component takes ownership of the raw pointer and deletes it. It is installed after
    // sizing and showing, so the repaints those cause are not counted.
    metronome.setCachedComponentImage (new RepaintCounter (repaints));
    // Returns the repaints caused by one call, as a difference, so each expectation stands alone.
    // The calls still build on each other: what counts as a change depends on the level and accent
    // left by the call before.
    const auto repaintsAfter = [&] (float level, bool accent)
    {
        const auto before = repaints;
        metronome.setBeatPulse (level, accent);
        return repaints - before;
    };
    // 0.5 x 24 = 12, a new step for a fresh button, hence one repaint.
    EXPECT_EQ (repaintsAfter (0.5f, false), 1);
    EXPECT_FLOAT_EQ (metronome.getPulse(), 0.5f);
    EXPECT_EQ (repaintsAfter (0.51f, false), 0);   // both are 12/24
    // The step is still 12; the accent alone changed, and that is enough for a repaint. The same
    // call again is silent.
    EXPECT_EQ (repaintsAfter (0.5f, true), 1);
    EXPECT_EQ (repaintsAfter (0.5f, true), 0);
    // Levels outside 0..1 are clamped: 7 ends up as a pulse of 1 and -3 as 0. Both move to another
    // step, so both repaint.
    EXPECT_EQ (repaintsAfter (7.0f, true), 1);
    EXPECT_FLOAT_EQ (metronome.getPulse(), 1.0f);
    EXPECT_EQ (repaintsAfter (-3.0f, true), 1);
    EXPECT_FLOAT_EQ (metronome.getPulse(), 0.0f);
}

TEST (IconButtons, MetronomeFlashFollowsPulseAndAccent)
{
    // Sampled at scale 4, mid-height: x 2.0 lies inside the 2.6 px outline of a full pulse, x 2.6
    // only under the 4 px glow; at pulse 0 both show the face.
    struct Case
    {
        float pulse;
        bool accent;
        juce::Colour atTwo, atTwoSix;
    };
    // The unaccented flash is a brightened on colour; an accented beat flashes white instead.
    const auto flash = onColour.brighter (0.5f);
    // At pulse 0 the accent must make no difference, which the second case pins down. At pulse 1
    // the glow is the flash colour at 0.35 over the face, so the outer sample is a blend and the
    // inner one the pure flash.
    const Case cases[] = {
        { 0.0f, false, Palette::panel, Palette::panel },
        { 0.0f, true, Palette::panel, Palette::panel },
        { 1.0f, false, flash, over (Palette::panel, flash, 0.35f) },
        { 1.0f, true, juce::Colours::white, over (Palette::panel, juce::Colours::white, 0.35f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pulse) + (c.accent ? " accent" : ""));
        MetronomeIconButton metronome;
        prepare (metronome, 40, 30);
        metronome.setBeatPulse (c.pulse, c.accent);
        const auto image = snapshot (metronome, 4.0f);
        // At scale 4, x 2.0 is image column 8 and x 2.6 falls in column 10, so the two samples are
        // separate pixels although they are only 0.6 px apart in the component.
        EXPECT_TRUE (near (at (image, 2.0f, 15.0f, 4.0f), c.atTwo, 4));
        EXPECT_TRUE (near (at (image, 2.6f, 15.0f, 4.0f), c.atTwoSix, 4));
    }
}

TEST (IconButtons, RecordDotsByToggleAndEnablement)
{
    // 40 x 40: dot diameter 25.6; the off outline runs on a radius of 11.8 around (20, 20).
    struct Case
    {
        const char* what;
        bool automation, on, enabled;
        juce::Colour centre, outline;
    };
    const auto faint = red.withAlpha ((juce::uint8) 178);
    // Disabling greys the record button's outline but leaves the automation button's faint red as
    // it is, which is why the two disabled cases expect different colours.
    const Case cases[] = {
        { "record off", false, false, true, juce::Colours::transparentBlack, faint },
        { "record off, disabled", false, false, false, juce::Colours::transparentBlack, Palette::dimText },
        { "record on", false, true, true, red, red },
        { "automation off, disabled", true, false, false, juce::Colours::transparentBlack, faint },
        { "automation on", true, true, true, red, red },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::unique_ptr<juce::Button> b;
        if (c.automation)
            b = std::make_unique<AutomationRecordButton>();
        else
            b = std::make_unique<RecordIconButton>();
        b->setSize (40, 40);
        b->setToggleState (c.on, juce::dontSendNotification);
        b->setEnabled (c.enabled);
        const auto image = snapshot (*b, 2.0f);
        // 11.8 is one pixel inside the dot's radius of 12.8, so the same point meets the outline
        // when off and the filled dot when on. That is why the on cases expect plain red here.
        EXPECT_TRUE (near (at (image, 20.0f + 11.8f, 20.0f, 2.0f), c.outline, 6));
        if (! c.automation)
            EXPECT_TRUE (near (at (image, 20.0f, 20.0f, 2.0f), c.centre));
        // The "A" shows over the filled dot in white, or in the faint red on the empty one.
        int letterPixels = 0;
        // At scale 2 this window covers 12..28 of the component. Its corners are 8 x 1.414 = 11.3
        // from the centre, less than the outline's 11.8, so what is counted is chiefly what lies
        // within the ring.
        for (int y = 24; y < 56; ++y)
            for (int x = 24; x < 56; ++x)
            {
                // On, the letter is white over red, and red has no green, so a high green value
                // picks out the letter. Off, the background is transparent, so alpha does: the
                // faint red has 178, above the limit of 100.
                const auto p = image.getPixelAt (x, y);
                letterPixels += c.on ? p.getGreen() > 200 : p.getAlpha() > 100;
            }
        // Tests both directions: the automation button must show its letter, and the plain one
        // must stay below the limit. The margin of 20 tolerates stray edge pixels.
        EXPECT_EQ (letterPixels > 20, c.automation) << letterPixels;
    }
}

TEST (IconButtons, CheckBoxAndFolderTabOwnAndSkinned)
{
    // Four flat pictures in distinct colours, so a sampled pixel tells which file was drawn. The
    // description maps them to the normal and on states of the two controls.
    SkinFolder folder;
    folder.picture ("box.png", 8, 8, "#ff00ff");
    folder.picture ("boxOn.png", 8, 8, "#ffff00");
    folder.picture ("tab.png", 8, 8, "#00ff00");
    folder.picture ("tabOn.png", 8, 8, "#0000ff");
    folder.json (R"({ "controls": { "checkbox": { "normal": "box.png", "on": "boxOn.png" }, "tab": { "normal": "tab.png", "on": "tabOn.png" } } })");
    const auto skin = folder.load();

    // The selected tab's own face: the panel slightly brightened, then tinted with the on colour
    // at 46 / 255, about 0.18.
    const auto ownTabOn = Palette::panel.brighter (0.04f).overlaidWith (onColour.withAlpha ((juce::uint8) 46));
    struct Case
    {
        const char* what;
        bool skinned, on;
        juce::Colour boxCentre, boxEdge;      // check box 40 x 40: centre, and 12.2 px in (its outline)
        juce::Colour tabTop, tabLow;          // folder tab 60 x 30: at y 3 (above an unselected tab), at y 27
    };
    const Case cases[] = {
        { "own, off", false, false, juce::Colours::transparentBlack, Palette::dimText, juce::Colours::transparentBlack, Palette::panel },
        { "own, on", false, true, juce::Colours::white.withAlpha ((juce::uint8) 217), juce::Colours::white.withAlpha ((juce::uint8) 217), ownTabOn, ownTabOn },
        { "skinned, off", true, false, juce::Colour (0xffff00ff), juce::Colour (0xffff00ff), juce::Colours::transparentBlack, juce::Colour (0xff00ff00) },
        { "skinned, on", true, true, juce::Colour (0xffffff00), juce::Colour (0xffffff00), juce::Colour (0xff0000ff), juce::Colour (0xff0000ff) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VeskLookAndFeel look;
        // A null skin selects the buttons' own drawing, so one table covers both ways.
        look.setSkin (c.skinned ? skin : nullptr);
        // The buttons are declared after the look and feel and so are destroyed before it.
        SquareCheckboxButton box;
        FolderTabButton tab;
        prepare (box, 40, 40);
        prepare (tab, 60, 30);
        for (auto* b : { static_cast<juce::Button*> (&box), static_cast<juce::Button*> (&tab) })
        {
            b->setLookAndFeel (&look);
            b->setToggleState (c.on, juce::dontSendNotification);
        }
        const auto boxImage = snapshot (box, 2.0f), tabImage = snapshot (tab, 2.0f);
        // A skin picture covers centre and outline alike, so the skinned cases expect one colour
        // at both points. The own drawing differs when off: empty inside, a dim outline at 12.2.
        EXPECT_TRUE (near (at (boxImage, 20, 20, 2.0f), c.boxCentre, 4));
        EXPECT_TRUE (near (at (boxImage, 12.2f, 20, 2.0f), c.boxEdge, 6));
        EXPECT_TRUE (near (at (tabImage, 30, 3, 2.0f), c.tabTop, 4));
        EXPECT_TRUE (near (at (tabImage, 30, 27, 2.0f), c.tabLow, 4));
        // 6.6 is 0.22 of the height of 30. An unselected tab starts that far down, which leaves y
        // 3 transparent and y 27 on the face; a selected one reaches the top. The value is the
        // same with a skin.
        EXPECT_FLOAT_EQ (tab.faceTop(), c.on ? 0.0f : 6.6f);
        // Detaches the look and feel while it still exists; JUCE asserts when one is destroyed
        // that components still refer to.
        box.setLookAndFeel (nullptr);
        tab.setLookAndFeel (nullptr);
    }
}

TEST (IconButtons, InfoIconStates)
{
    struct Case
    {
        const char* what;
        juce::Button::ButtonState state;
        juce::Colour ring, inside;
    };
    const auto pressed = Palette::blueAccent.brighter (0.3f);
    // The ring takes a state's full colour and the inside the same colour at 56 / 255, about 0.22;
    // in the normal state the inside stays empty.
    const Case cases[] = {
        { "normal", juce::Button::buttonNormal, Palette::dimText, juce::Colours::transparentBlack },
        { "over", juce::Button::buttonOver, Palette::blueAccent, Palette::blueAccent.withAlpha ((juce::uint8) 56) },
        { "pressed", juce::Button::buttonDown, pressed, pressed.withAlpha ((juce::uint8) 56) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        InfoIconButton info;
        EXPECT_EQ (info.getName(), "info");
        info.setSize (28, 28);   // circle of 25 from 1.5
        // Sets the state directly, so hover and press need no mouse. It comes before the snapshot,
        // which draws whatever state is current.
        info.setState (c.state);
        const auto image = snapshot (info, 2.0f);
        // x 1.6 at mid-height is just within the circle's left edge at 1.5, on the ring; x 8 is
        // between the ring and the stem.
        EXPECT_TRUE (near (at (image, 1.6f, 14, 2.0f), c.ring, 6));
        EXPECT_TRUE (near (at (image, 8, 14, 2.0f), c.inside, 4));
        // The icon is laid out on a grid of 14 units, so unit 10 lies at 1.5 + 10 x 25 / 14 =
        // 19.4, in the lower half of the stem.
        EXPECT_TRUE (near (at (image, 14, 1.5f + 10.0f * 25.0f / 14.0f, 2.0f), c.ring, 6));   // the stem
    }
}

TEST (IconButtons, WordmarkDrawsItsPictureOverTheBackgroundOrTheBackgroundAlone)
{
    VeskLookAndFeel look;
    WordmarkImageButton button;
    EXPECT_EQ (button.getName(), "Generative Engine");
    EXPECT_EQ (button.getTooltip(), "Generative Engine");
    // An assertion, not an expectation: the size checks and the drawing below mean nothing with a
    // null image.
    ASSERT_TRUE (button.wordmark.isValid());
    EXPECT_EQ (button.wordmark.getWidth(), 251);
    EXPECT_EQ (button.wordmark.getHeight(), 80);

    button.setLookAndFeel (&look);
    // 251 + 2 x 12 = 275 and 80 + 2 x 6 = 92, so the picture is drawn at its own size and its
    // pixels are not blended by scaling.
    button.setSize (275, 92);   // the picture exactly fills (12, 6, 251, 80)
    // Counts the pixels bright enough to belong to the lettering; the background has none, as the
    // run without a picture confirms.
    const auto countBright = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.8f;
        return n;
    };
    const auto withPicture = snapshot (button);
    EXPECT_GT (countBright (withPicture), 500);
    // x 5 is in the 12 px margin left of the picture, so it shows the background even while the
    // picture is there.
    EXPECT_TRUE (near (at (withPicture, 5, 46), Palette::panel));

    // A null image takes the picture away. The middle of the button, at 137 of 275, must then be
    // plain background.
    button.wordmark = {};
    const auto without = snapshot (button);
    EXPECT_EQ (countBright (without), 0);
    EXPECT_TRUE (near (at (without, 137, 46), Palette::panel));
    button.setLookAndFeel (nullptr);
}

TEST (IconButtons, ZeroSizesPaintNothing)
{
    // Calls paintButton directly, as highlighted and down, so the drawing code runs even for a
    // button with no area. The target stays 20 x 20 whatever the button's size, so anything drawn
    // outside empty bounds leaves a visible pixel.
    const auto check = [] (auto& b)
    {
        // JUCE turns the negative width into 0. The 2 x 2 size is there for geometry that shrinks
        // below its margins: it has to paint without failing, and its pixels are not compared.
        for (const auto size : { juce::Point<int> (0, 20), juce::Point<int> (20, 0), juce::Point<int> (-4, 20), juce::Point<int> (2, 2) })
        {
            b.setSize (size.x, size.y);
            juce::Image image (juce::Image::ARGB, 20, 20, true);
            juce::Graphics g (image);
            b.paintButton (g, true, true);
            if (b.getWidth() <= 0 || b.getHeight() <= 0)
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 20; ++x)
                        ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << b.getName() << " " << size.toString();
        }
    };
    MetronomeIconButton metronome ("metronome");
    RecordIconButton record ("record");
    AutomationRecordButton automation ("automation");
    SquareCheckboxButton box ("box");
    FolderTabButton tab ("tab");
    InfoIconButton info;
    WordmarkImageButton wordmark;
    check (metronome);
    check (record);
    check (automation);
    check (box);
    check (tab);
    check (info);
    check (wordmark);
}
