/*
 * Draws buttons, dropdowns and rotary knobs with VeskLookAndFeel into images and compares pixels
 * with the colours expected there. Many skins are made on the spot from pictures of one colour, so
 * the colour at a point tells which picture was used, or that the look drew the part itself.
 * Tables of cases get a new look or knob for each row where state could carry over. A look set on
 * a component is taken off again before it is destroyed. The test of the highlighted dropdown
 * opens a real window and needs an X server and xdotool.
 */
#include "ui/WidgetTestSupport.h"
#include "ui/look/VeskLookAndFeel.h"
#include "ui/skins/SkinTemplate.h"
#include "ui/widgets/AutomationChanceRingSlider.h"
#include "ui/widgets/KnobSliders.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

namespace
{
// The same values as the "#ff0000" style colours given to the skin pictures. They differ by 255 in
// at least one channel, so the small tolerance of near cannot take one for another.
const juce::Colour red { 0xffff0000 }, green { 0xff00ff00 }, blue { 0xff0000ff }, yellow { 0xffffff00 },
    magenta { 0xffff00ff }, cyan { 0xff00ffff };

// Paints into a transparent picture of width x height logical pixels at scale.
template <typename Paint>
juce::Image paintAt (int width, int height, float scale, Paint&& paint)
{
    // Starts cleared, so a pixel that nothing painted keeps alpha 0; isBlank and the checks of
    // rounded corners count on that. 60 x 30 at scale 2 gives 120 x 60 physical pixels, while
    // paint still works in logical ones through the transform.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Pixels that are clearly the knob's fill colour (green) or a blend towards it.
int greenish (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Colours are read back without their alpha multiplied in, so even a faint glow over a
            // transparent background counts as green. Greys and whites never do, as their channels
            // are equal: green must lead both red and blue by more than 40.
            const auto c = image.getPixelAt (x, y);
            count += (int) c.getGreen() - (int) c.getRed() > 40 && (int) c.getGreen() - (int) c.getBlue() > 40;
        }
    return count;
}
} // namespace

TEST (VeskLookAndFeel, InstallsThePaletteColours)
{
    VeskLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::Slider::textBoxTextColourId), Palette::text);
    EXPECT_EQ (look.findColour (juce::Slider::textBoxBackgroundColourId), Palette::nearBlack);
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId), Palette::outline);
    EXPECT_EQ (look.findColour (juce::Label::textColourId), Palette::text);
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOffId), Palette::dimText);
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOnId), Palette::text);
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), Palette::window);
    // Everything else keeps the framework's dark scheme.
    juce::LookAndFeel_V4 framework;
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), framework.findColour (juce::PopupMenu::backgroundColourId));
    // A new look has no skin until setSkin is called, which the unskinned cases further down rely
    // on.
    EXPECT_EQ (look.getSkin(), nullptr);
}

// Every button face: which skin pictures exist x which state it is in.
TEST (VeskLookAndFeel, ButtonFaceComesFromTheStatesPictureInOrderElseTheOwnLook)
{
    const auto onColour = Palette::blueAccent;
    const auto ownOn = Palette::panel.brighter (0.04f).overlaidWith (onColour.withAlpha ((juce::uint8) 46));
    const juce::Colour own {};   // marker: the own look of the state

    struct State
    {
        const char* name;
        bool highlighted, down, on;
        juce::Colour ownFace;
    };
    // Hovering leaves the face alone and shows just in the outline, so "over" expects the same
    // panel colour as "normal". Pressing puts nearBlack underneath, and being on lays the tint
    // over whichever base applies.
    const State states[] = {
        { "normal", false, false, false, Palette::panel },
        { "over", true, false, false, Palette::panel },
        { "down", false, true, false, Palette::nearBlack },
        { "on", false, false, true, ownOn },
        { "on, pressed and hovered", true, true, true, Palette::nearBlack.overlaidWith (onColour.withAlpha ((juce::uint8) 46)) },
    };

    struct Case
    {
        const char* skin;          // the "button" entry's pictures; nullptr: no skin at all
        juce::Colour faces[5];     // per state; `own` for the own look
    };
    // The rows fix the order of the search: the "on" picture for a button that is on, then "down"
    // if pressed, then "over" if hovered, then "normal". With "normal" and "over" alone, a press
    // without hovering gives red, but a press with hovering gives green. Where "normal" is missing
    // too, a press falls back to "over", as the fourth row shows, while a button that is merely on
    // gets its own look.
    const Case cases[] = {
        { nullptr, { own, own, own, own, own } },
        { R"("normal": "n.png")", { red, red, red, red, red } },
        { R"("normal": "n.png", "over": "o.png")", { red, green, red, red, green } },
        { R"("over": "o.png")", { own, green, green, own, green } },
        { R"("normal": "n.png", "over": "o.png", "down": "d.png")", { red, green, blue, red, blue } },
        { R"("normal": "n.png", "over": "o.png", "down": "d.png", "on": "on.png")", { red, green, blue, yellow, yellow } },
    };

    for (const auto& c : cases)
    {
        VeskLookAndFeel look;
        SkinFolder folder;
        if (c.skin != nullptr)
        {
            folder.picture ("n.png", 8, 8, "#ff0000");
            folder.picture ("o.png", 8, 8, "#00ff00");
            folder.picture ("d.png", 8, 8, "#0000ff");
            folder.picture ("on.png", 8, 8, "#ffff00");
            folder.json (juce::String (R"({ "controls": { "button": { )") + c.skin + " } } }");
            look.setSkin (folder.load());
        }

        juce::TextButton button;
        button.getProperties().set ("skinStyle", "button");
        button.setColour (juce::TextButton::buttonOnColourId, onColour);
        button.setSize (60, 30);

        for (int s = 0; s < (int) std::size (states); ++s)
        {
            const auto& state = states[s];
            SCOPED_TRACE (juce::String (c.skin != nullptr ? c.skin : "no skin") + " / " + state.name);
            button.setToggleState (state.on, juce::dontSendNotification);
            // Hover and press are handed in directly, so no mouse is needed, but the on state is
            // read from the button. The orange passed as the background colour appears in none of
            // the expected faces: the look must not use it.
            const auto image = paintAt (60, 30, 2.0f, [&] (juce::Graphics& g)
                                        { look.drawButtonBackground (g, button, juce::Colours::orange, state.highlighted, state.down); });
            const auto expected = c.faces[s] == own ? state.ownFace : c.faces[s];
            EXPECT_TRUE (near (at (image, 30, 15, 2.0f), expected));
            if (c.faces[s] != own)
            {
                // The picture covers the whole button: no own outline or rounded corner shows.
                EXPECT_TRUE (near (at (image, 0.5f, 15, 2.0f), expected));
                EXPECT_TRUE (near (at (image, 0, 0, 2.0f), expected));
            }
            else
            {
                // The own look's outline, half a pixel outside its 1-pixel inset face; the hover outline
                // is the dim text colour at 60 %.
                const auto outline = state.on ? onColour
                                   : state.highlighted ? Palette::dimText.withAlpha ((juce::uint8) 153)
                                                       : Palette::outline;
                // At scale 2, x = 0.75 falls in the second physical column, which covers 0.5 to
                // 1.0: the outline's column, just left of the face.
                EXPECT_TRUE (near (at (image, 0.75f, 15, 2.0f), outline, 4));
                EXPECT_EQ (at (image, 0, 0, 2.0f).getAlpha(), 0);   // rounded corner
            }
        }
    }
}

// A button that has an accent colour and no skinStyle is drawn with the "checkbox" entry. A
// skinStyle takes precedence, even one without pictures: "tab" has none here, so the look does not
// go on to the checkbox picture and draws its own face with the accent as outline.
TEST (VeskLookAndFeel, AccentColourPicksTheCheckboxPicturesOrOutlinesTheOwnLook)
{
    const auto accent = juce::Colour (0xffff6b9d);
    SkinFolder folder;
    folder.picture ("box.png", 8, 8, "#ff00ff");
    folder.picture ("button.png", 8, 8, "#ff0000");
    folder.json (R"({ "controls": { "checkbox": { "normal": "box.png" }, "button": { "normal": "button.png" } } })");
    const auto skin = folder.load();

    struct Case
    {
        const char* name;
        bool skinned;
        const char* style;
        bool hasAccent;
        juce::Colour face, edge;
    };
    // The third row shows that neither entry is a default: without a style and an accent the skin
    // is passed over. Where a picture is drawn, face and edge are equal, as the picture reaches
    // the button's border.
    const Case cases[] = {
        { "accent, no style, skin", true, "", true, magenta, magenta },
        { "accent, no style, no skin", false, "", true, Palette::panel, accent },
        { "no accent, no style, skin", true, "", false, Palette::panel, Palette::outline },
        { "accent and a style, skin", true, "button", true, red, red },
        { "accent, a style without pictures", true, "tab", true, Palette::panel, accent },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskLookAndFeel look;
        look.setSkin (c.skinned ? skin : nullptr);
        juce::TextButton button;
        button.setSize (40, 20);
        if (*c.style != 0)
            button.getProperties().set ("skinStyle", c.style);
        if (c.hasAccent)
            button.setColour (VeskLookAndFeel::accentColourId, accent);
        const auto image = paintAt (40, 20, 2.0f, [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, {}, false, false); });
        EXPECT_TRUE (near (at (image, 20, 10, 2.0f), c.face));
        EXPECT_TRUE (near (at (image, 0.75f, 10, 2.0f), c.edge, 4));
    }
}

TEST (VeskLookAndFeel, SkinnedControlReportsWhetherItDrew)
{
    SkinFolder folder;
    folder.picture ("o.png", 8, 8, "#00ff00");
    folder.json (R"({ "controls": { "tab": { "over": "o.png" } } })");
    const auto skin = folder.load();

    VeskLookAndFeel look;
    // Calls drawSkinnedControl on a fresh 20 x 20 picture and returns its answer, with the picture
    // copied to out for the calls that want to look at it. look is captured by reference, so the
    // setSkin further down takes effect for later calls.
    const auto draws = [&] (const char* kind, juce::Rectangle<float> area, bool over, bool down, bool on, juce::Image* out = nullptr)
    {
        bool result = false;
        auto image = paintAt (20, 20, 1.0f, [&] (juce::Graphics& g) { result = look.drawSkinnedControl (g, kind, area, over, down, on); });
        if (out != nullptr)
            *out = image;
        return result;
    };
    EXPECT_FALSE (draws ("tab", { 0, 0, 20, 20 }, true, false, false));   // no skin
    look.setSkin (skin);
    EXPECT_FALSE (draws ("button", { 0, 0, 20, 20 }, true, false, false));   // no entry
    // The entry holds "over" alone: a button at rest and one that is merely on find nothing, and
    // the answer false leaves the drawing to the caller.
    EXPECT_FALSE (draws ("tab", { 0, 0, 20, 20 }, false, false, false));     // no picture for the state
    EXPECT_FALSE (draws ("tab", { 0, 0, 20, 20 }, false, false, true));
    EXPECT_TRUE (draws ("tab", { 0, 0, 20, 20 }, false, true, false));       // pressed falls back to over

    // Zero and negative areas draw nothing but still count as skinned.
    for (const auto area : { juce::Rectangle<float> (0, 0, 0, 20), juce::Rectangle<float> (0, 0, 20, -4) })
    {
        // The hover flag is set so that the entry does have a picture to draw; what keeps the
        // image blank is then the empty area and not a missing picture.
        juce::Image image;
        EXPECT_TRUE (draws ("tab", area, true, false, false, &image));
        EXPECT_TRUE (isBlank (image));
    }
}

// Corners green, edges red, centre blue: border pixels wide, as a nine-slice picture is drawn.
void ninePicture (SkinFolder& folder, const juce::String& name, int size, int border)
{
    // ImageMagick's rectangles include both end points, hence the - 1. For size 40 and border 12
    // the corners cover 0 to 11 and 28 to 39, and the centre 12 to 27.
    const auto last = juce::String (size - 1), inner = juce::String (size - 1 - border), b = juce::String (border - 1),
               far = juce::String (size - border);
    const auto result = TestSupport::runProcess ({ "convert", "-size", juce::String (size) + "x" + juce::String (size), "xc:#ff0000",
                                                   "-fill", "#0000ff", "-draw", "rectangle " + juce::String (border) + "," + juce::String (border) + " " + inner + "," + inner,
                                                   "-fill", "#00ff00",
                                                   "-draw", "rectangle 0,0 " + b + "," + b,
                                                   "-draw", "rectangle " + far + ",0 " + last + "," + b,
                                                   "-draw", "rectangle 0," + far + " " + b + "," + last,
                                                   "-draw", "rectangle " + far + "," + far + " " + last + "," + last,
                                                   "PNG32:" + (folder.dir / name).getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
}

TEST (VeskLookAndFeel, NineSliceKeepsCornersAtTheirSize)
{
    struct Case
    {
        const char* name;
        // pictureBorder is in the picture's own pixels, while slice is the number written in
        // skin.json, which counts in 1x pixels.
        int pictureSize, pictureBorder, slice;
        bool doubleOnly;        // the picture is the @2x one (a plain white 1x one beside it)
        int width, height;
        float scale;
        int targetBorder;       // logical pixels; 0: the whole picture stretched
    };
    // Height 20 has no room for two corners of 12, so they shrink to 10 on both axes. In the @2x
    // picture 24 pixels are 12 logical ones, which is what the slice says. A slice of 64 is more
    // than a 20-pixel picture can give and is cut to 9, so that a middle remains between the two
    // borders.
    const Case cases[] = {
        { "1x, slice 12 into 20 high", 40, 12, 12, false, 100, 20, 1.0f, 10 },
        { "@2x, slice 12", 80, 24, 12, true, 100, 40, 2.0f, 12 },
        { "slice past half the picture", 20, 9, 64, false, 60, 40, 1.0f, 9 },
        { "no slice", 40, 12, 0, false, 100, 40, 1.0f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SkinFolder folder;
        ninePicture (folder, c.doubleOnly ? "b@2x.png" : "b.png", c.pictureSize, c.pictureBorder);
        // If the look took the 1x picture at scale 2, white would show up in place of the corner
        // and edge colours.
        if (c.doubleOnly)
            folder.picture ("b.png", c.pictureSize / 2, c.pictureSize / 2, "#ffffff");
        folder.json ("{ \"controls\": { \"button\": { \"normal\": \"b.png\", \"slice\": " + juce::String (c.slice) + " } } }");
        VeskLookAndFeel look;
        look.setSkin (folder.load());

        const auto image = paintAt (c.width, c.height, c.scale, [&] (juce::Graphics& g)
                                    { look.drawSkinnedControl (g, "button", { 0.0f, 0.0f, (float) c.width, (float) c.height }, false, false, false); });
        const auto s = c.scale;
        const auto px = [&] (float x, float y) { return image.getPixelAt ((int) (x * s), (int) (y * s)); };
        const auto W = (float) c.width, H = (float) c.height;
        if (c.targetBorder > 0)
        {
            // Corners are tested at their first and last physical pixel. With b = 12 and scale 2
            // the far one is at 11.5, physical pixel 23, the last of 24; a corner drawn too small
            // would show another colour there.
            const auto b = (float) c.targetBorder, e = 1.0f / s;   // e: one physical pixel
            for (const auto& corner : { juce::Point<float> (0, 0), juce::Point<float> (W - b, 0), juce::Point<float> (0, H - b), juce::Point<float> (W - b, H - b) })
            {
                EXPECT_TRUE (near (px (corner.x, corner.y), green));
                EXPECT_TRUE (near (px (corner.x + b - e, corner.y + b - e), green));
            }
            EXPECT_TRUE (near (px (b, 0), red));          // top edge starts right after the corner
            EXPECT_TRUE (near (px (0, b), H > 2 * b ? red : green));   // left edge, unless the corners meet
            EXPECT_TRUE (near (px (W - b - e, b - e), red));
            if (H > 2 * b)
                EXPECT_TRUE (near (px (W / 2, H / 2), blue));
        }
        else
        {
            // The whole picture stretched: the corner squares grow with the target.
            const auto cornerW = W * (float) c.pictureBorder / (float) c.pictureSize;
            // cornerW is 100 * 12 / 40 = 30. The samples stay 3 pixels to either side, at 27 and
            // 33, because stretching blends the colours at the border itself.
            EXPECT_TRUE (near (px (cornerW - 3, 2), green));
            EXPECT_TRUE (near (px (cornerW + 3, 2), red));
        }
    }
}

TEST (VeskLookAndFeel, DropdownSkinnedKeepsTheCodedArrowElseIsTheFrameworks)
{
    SkinFolder folder;
    folder.picture ("d.png", 30, 24, "#ff0000");
    folder.picture ("b.png", 8, 8, "#0000ff");
    folder.json (R"({ "controls": { "dropdown": { "normal": "d.png" }, "button": { "normal": "b.png" } } })");
    const auto skin = folder.load();

    // Unskinned (no skin, or a skin without a dropdown picture): exactly the framework's box.
    for (const bool withSkin : { false, true })
    {
        VeskLookAndFeel look;
        if (withSkin)
        {
            SkinFolder other;
            other.picture ("b.png", 8, 8, "#0000ff");
            other.json (R"({ "controls": { "button": { "normal": "b.png" } } })");
            look.setSkin (other.load());
        }
        juce::ComboBox box;
        box.setSize (150, 24);
        for (const bool down : { false, true })
        {
            const auto ours = paintAt (150, 24, 1.0f, [&] (juce::Graphics& g) { look.drawComboBox (g, 150, 24, down, 121, 0, 29, 24, box); });
            // The qualified name calls the framework's version on the same object, past the
            // override, so both pictures use the same colours and a difference comes from the
            // override.
            const auto framework = paintAt (150, 24, 1.0f, [&] (juce::Graphics& g) { look.juce::LookAndFeel_V4::drawComboBox (g, 150, 24, down, 121, 0, 29, 24, box); });
            EXPECT_TRUE (sameImages (ours, framework)) << "skin " << withSkin << " down " << down;
        }
    }

    // Skinned: the picture, the arrow by code at 0.9 (0.2 disabled), and the framework's text.
    VeskLookAndFeel look;
    look.setSkin (skin);
    juce::Component parent;
    parent.setLookAndFeel (&look);
    parent.setSize (150, 24);
    juce::ComboBox box;
    parent.addAndMakeVisible (box);
    box.setBounds (0, 0, 150, 24);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    box.addItem ("WWWWWW", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    for (const bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        box.setEnabled (enabled);
        const auto image = snapshot (parent);
        EXPECT_TRUE (near (at (image, 2, 2), red));
        const auto buttonX = box.getWidth() - 29;   // where the framework puts the box's label's right edge
        const auto cx = (float) buttonX + 3.0f + 23.0f / 2.0f;
        const auto tip = at (image, cx, 13.0f);
        const auto alpha = enabled ? 0.9f : 0.2f;
        // White at 0.9 over red leaves green and blue near 230, at 0.2 near 51, so the two states
        // stay apart despite the tolerance of 25, which allows for the arrow's smoothed line.
        EXPECT_TRUE (near (tip, over (red, juce::Colours::white, alpha), 25)) << tip.toDisplayString (true);
        // The picture is pure red, so a green value above 60 comes from the white text. The scan
        // ends at buttonX to keep the arrow out of the count.
        int lettersLit = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = 4; x < buttonX; ++x)
                lettersLit += image.getPixelAt (x, y).getGreen() > 60;
        EXPECT_GT (lettersLit, 10);   // the text, drawn over the picture
    }
    parent.setLookAndFeel (nullptr);
}

namespace
{
// The box's text label as it is now: the box makes a new one whenever its look or a colour changes,
// so a reference kept across such a change would name a deleted label.
juce::Label& labelOf (juce::ComboBox& box)
{
    // Relies on the label being the box's first child.
    return *dynamic_cast<juce::Label*> (box.getChildComponent (0));
}

// The characters a label's text shows, laid out as the label draws it: its font, border and squeeze.
juce::String shownText (juce::LookAndFeel& look, juce::Label& label)
{
    const auto font = look.getLabelFont (label);
    const auto area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    juce::GlyphArrangement glyphs;
    // addFittedText first squeezes the text down to the label's minimum scale and, if it is still
    // too wide, cuts it and adds an ellipsis. The returned string then differs from the label's
    // text, which is how the callers notice a cut. The line count is at least 1, even where the
    // font is taller than the area.
    glyphs.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    juce::String shown;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        shown += juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    return shown;
}
} // namespace

// A narrow box's choice is laid out as its label draws it: its font, border and squeeze.
TEST (VeskLookAndFeel, NarrowDropdownShowsItsWholeChoiceWideOnesAreTheFrameworks)
{
    VeskLookAndFeel look;
    juce::Component parent;
    parent.setLookAndFeel (&look);
    parent.setSize (200, 30);
    juce::ComboBox box;
    parent.addAndMakeVisible (box);
    box.addItem ("16ths", 1);
    box.addItem ("8ths", 2);

    const struct { int width, height; } sizes[] = { { 62, 22 }, { 62, 16 } };
    for (const auto [width, height] : sizes)
    {
        box.setBounds (0, 0, width, height);
        for (const int id : { 1, 2 })
        {
            box.setSelectedId (id, juce::dontSendNotification);
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + " " + box.getText());
            EXPECT_EQ (shownText (look, labelOf (box)), box.getText());   // whole, not cut to an ellipsis
        }

        // The arrow is drawn right of the text, inside the box.
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
        // With background, outline and text black, the white arrow is the one thing that can be
        // brighter than 0.5.
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
        box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
        box.setColour (juce::ComboBox::textColourId, juce::Colours::black);
        const auto image = snapshot (box);
        int lit = 0, litOverText = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                {
                    ++lit;
                    litOverText += x < labelOf (box).getRight();
                }
        EXPECT_GT (lit, 6);
        EXPECT_EQ (litOverText, 0);
    }

    // From the framework's narrowest comfortable width on, the text sits where the framework puts it.
    for (const int width : { VeskLookAndFeel::narrowComboBoxWidth, 70, 150 })
    {
        box.setBounds (0, 0, width, 22);
        // The framework's label starts at 1, 1 and leaves 30 pixels for the arrow: a 70-pixel box
        // gives it 40 x 20.
        EXPECT_EQ (labelOf (box).getBounds(), juce::Rectangle<int> (1, 1, width - 30, 20)) << width;
    }
    parent.setLookAndFeel (nullptr);
}

// With the shipped skin's dropdown pictures, a box shows the text the plain look shows, in the same
// place, and nothing of the picture runs through it (the header's key and meter boxes: 70 x 22).
TEST (VeskLookAndFeel, SkinnedDropdownShowsTheSameTextAsThePlainOne)
{
    const TestSupport::TempFolder dir;
    juce::String error;
    ASSERT_TRUE (writeSkinTemplateFolder (dir / "Starter", "Starter", error, /* labelled */ false)) << error;
    const auto skin = Skin::loadFromFolder (dir / "Starter", error);
    ASSERT_NE (skin, nullptr) << error;
    // Without this entry both looks would draw the plain box, and the comparisons below would pass
    // without testing a skin.
    ASSERT_NE (skin->findControl ("dropdown"), nullptr);

    VeskLookAndFeel plain, skinned;
    skinned.setSkin (skin);
    juce::Component parent;
    parent.setSize (200, 30);
    juce::ComboBox box;
    parent.addAndMakeVisible (box);
    box.addItemList ({ "D", "C#", "G#", "4/4", "9/8" }, 1);
    // Pure green has no red or blue, so the search for white pixels below passes over the text.
    box.setColour (juce::ComboBox::textColourId, green);

    const struct { int width, height; } sizes[] = { { 62, 22 }, { VeskLookAndFeel::narrowComboBoxWidth, 22 }, { 70, 22 }, { 150, 24 } };
    for (const auto [width, height] : sizes)
        for (int id = 1; id <= box.getNumItems(); ++id)
        {
            box.setSelectedId (id, juce::dontSendNotification);
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + " " + box.getText());

            parent.setLookAndFeel (&plain);
            box.setBounds (0, 0, width, height);
            // A copy, since the change to the other look deletes this label.
            const auto plainBounds = labelOf (box).getBounds();
            const auto plainText = shownText (plain, labelOf (box));

            parent.setLookAndFeel (&skinned);
            box.setBounds (0, 0, width, height);
            // This reference holds to the end of the pass: nothing after it changes a look or a
            // colour.
            const auto& label = labelOf (box);
            EXPECT_EQ (label.getBounds(), plainBounds);
            EXPECT_EQ (shownText (skinned, labelOf (box)), plainText);
            EXPECT_EQ (plainText, box.getText());

            // Inside the text's area, away from the picture's outline, only the (green) text is drawn.
            const auto image = snapshot (box);
            int white = 0;
            for (int y = 4; y < height - 4; ++y)
                for (int x = juce::jmax (5, label.getX()); x < label.getRight(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    // Red and blue both high means a light pixel that is not the text: a part of
                    // the picture running through the text's area.
                    white += c.getRed() > 150 && c.getBlue() > 150;
                }
            EXPECT_EQ (white, 0);
        }
    parent.setLookAndFeel (nullptr);
}

namespace
{
enum class KnobKind { ordinary, gain, inner, arc, chanceRing, velocityRing };

// The knobs share a size of 120 x 120, a range of 0 to 1 and a green fill, so one set of sample
// points and colours, around the centre (60, 60), serves the different classes.
std::unique_ptr<juce::Slider> makeKnob (KnobKind kind)
{
    std::unique_ptr<juce::Slider> slider;
    switch (kind)
    {
        case KnobKind::ordinary: slider = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox); break;
        case KnobKind::gain: slider = std::make_unique<CircularHitTestSlider>(); break;
        case KnobKind::inner: slider = std::make_unique<VelocityInnerKnobSlider>(); break;
        case KnobKind::arc: slider = std::make_unique<ArcSlider> (40.0f, 30.0f, 50.0f, 4.0666f, 5.8818f); break;
        case KnobKind::chanceRing: slider = std::make_unique<AutomationChanceRingSlider>(); break;
        case KnobKind::velocityRing: slider = std::make_unique<VelocityRingSlider>(); break;
    }
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // 225 to 495 degrees, clockwise from the top: three quarters of a circle with the gap at the
    // bottom, and 0.5 at 360, straight up. The arc keeps its own angles.
    if (kind != KnobKind::arc)
        slider->setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider->setRange (0.0, 1.0);
    slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff00ff00));
    slider->setSize (120, 120);
    return slider;
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // Angle 0 points up and grows clockwise, as the framework's rotary angles do; y is subtracted
    // because it grows downwards. Radius 40 at half pi around (60, 60) gives (100, 60).
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}
} // namespace

// A value counts as active above 0.001, so 0.001 itself must still look like rest. The kinds
// differ in where the arc runs, where the pointer sits and what colour it takes; the velocity ring
// is the exception, filled whatever its value.
TEST (VeskLookAndFeel, KnobsDrawValueArcGlowAndPointerByClassAndValue)
{
    const auto fill = juce::Colour (0xff00ff00);
    struct Kind
    {
        const char* name;
        KnobKind kind;
        float arcRadius;            // of the track and value arc
        float pointerDistance;      // where the pointer's colour is sampled, from the centre along theta
        float brighten;             // of the active pointer; < 0: always the given colour
        juce::Colour restingPointer;
    };
    const auto half = 56.0f;   // half of the knob box of a 120 px knob
    // The factors are shares of the knob box's half: for the ordinary knob the arc is at 0.92 * 56
    // = 51.5 and the pointer at 0.8 of a body of 0.68 * 56, about 30.5. The three ring-shaped
    // kinds take radii in pixels, and their pointer sits on the ring itself. An arcRadius of 0
    // means that there is no arc to sample.
    const Kind kinds[] = {
        { "ordinary", KnobKind::ordinary, 0.92f * half, 0.8f * 0.68f * half, 0.4f, Palette::dimText },
        { "gain", KnobKind::gain, 0.98f * half, 0.77f * 0.86f * half, 0.3f, Palette::dimText },
        { "inner", KnobKind::inner, 0.0f, 0.74f * 0.62f * half, -1.0f, Palette::white },
        { "arc", KnobKind::arc, 40.0f, 40.0f, 0.3f, Palette::dimText },
        { "chance ring", KnobKind::chanceRing, 55.0f, 55.0f, -1.0f, Palette::white },
        { "velocity ring", KnobKind::velocityRing, 40.0f, 40.0f, -1.0f, Palette::white },
    };

    VeskLookAndFeel look;
    for (const auto& k : kinds)
        for (const auto pos : { 0.0f, 0.001f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (juce::String (k.name) + " at " + juce::String (pos));
            auto knob = makeKnob (k.kind);
            knob->setLookAndFeel (&look);
            knob->setValue (pos, juce::dontSendNotification);
            const auto image = snapshot (*knob);
            knob->setLookAndFeel (nullptr);

            const auto params = knob->getRotaryParameters();
            const auto start = params.startAngleRadians, end = params.endAngleRadians;
            const auto theta = start + pos * (end - start);
            const auto active = pos > 0.001f;
            const juce::Point<float> centre (60.0f, 60.0f);

            if (k.kind == KnobKind::velocityRing)
            {
                // The whole ring in fill, always, and no glow.
                const auto quarter = at (image, polar (centre, k.arcRadius, start + 0.25f * (end - start)).x,
                                         polar (centre, k.arcRadius, start + 0.25f * (end - start)).y);
                EXPECT_GT (quarter.getGreen(), 150);
                // 4.5 pixels outside the line, where a glow would lie; alpha 0 shows that nothing
                // was painted.
                EXPECT_EQ (at (image, polar (centre, k.arcRadius + 4.5f, start + 0.25f * (end - start)).x,
                               polar (centre, k.arcRadius + 4.5f, start + 0.25f * (end - start)).y).getAlpha(), 0);
            }
            else if (k.arcRadius > 0.0f)
            {
                // The value arc at the first eighth of the way: fill once active, the track before.
                const auto p = polar (centre, k.arcRadius, start + 0.125f * (end - start));
                // An eighth of the way is inside the value arc at 0.5 and 1.0 and beyond the
                // pointer at 0 and 0.001, so the sample meets the line itself in the four cases.
                const auto sample = at (image, p.x, p.y);
                if (active)
                    EXPECT_GT (sample.getGreen(), 150) << sample.toDisplayString (true);
                else
                    EXPECT_LT (sample.getGreen(), 0x50) << sample.toDisplayString (true);
            }
            // Searches the whole picture, so a glow or a coloured pointer left on at rest is found
            // wherever it is.
            if (k.kind != KnobKind::velocityRing && ! active)
                EXPECT_EQ (greenish (image), 0);   // neither value arc nor glow anywhere
            if (k.kind == KnobKind::ordinary && active)
            {
                // The glow reaches past the arc's own line.
                const auto p = polar (centre, k.arcRadius + 4.0f, start + 0.125f * (end - start));
                EXPECT_GT (at (image, p.x, p.y).getGreen(), 20);
            }

            // The pointer, at theta and not opposite it.
            auto p = polar (centre, k.pointerDistance, theta);
            // The added step runs along the circle, at a right angle to the pointer's direction,
            // and ends 5 pixels beside the centre.
            if (k.kind == KnobKind::arc)
                p = p + juce::Point<float> (5.0f * std::cos (theta), 5.0f * std::sin (theta));   // off the white centre dot
            const auto pointer = at (image, p.x, p.y);
            const auto expected = k.brighten < 0.0f ? k.restingPointer : active ? fill.brighter (k.brighten) : k.restingPointer;
            if (k.brighten < 0.0f)
                EXPECT_GT (juce::jmin (pointer.getRed(), pointer.getGreen(), pointer.getBlue()), 200) << pointer.toDisplayString (true);
            else
                EXPECT_TRUE (near (pointer, expected, 6));
            // A line through the centre, or a body in the pointer's own colour, would pass the
            // check above but not this one.
            const auto opposite = polar (centre, k.pointerDistance, theta + juce::MathConstants<float>::pi);
            EXPECT_FALSE (near (at (image, opposite.x, opposite.y), expected, 30));
        }
}

// The mark sits where the ring would cross straight down, at 60 + 55 = 115, inside the gap the
// track leaves at the bottom. The statuses differ in form: 1 and 3 are hollow circles in different
// colours, 2 is a filled dot with a halo, and 0 has no mark.
TEST (VeskLookAndFeel, ChanceRingStatusMarks)
{
    const auto fill = juce::Colour (0xff00ff00);
    struct Case
    {
        int status;
        juce::Colour centre;     // at the mark's centre (the ring's lowest point, in the track's gap)
        juce::Colour edge;       // 3.2 px below it (on the outline circle of statuses 1 and 3)
    };
    const auto none = juce::Colours::transparentBlack;
    const Case cases[] = {
        { 0, none, none },
        { 1, none, Palette::dimText },
        { 2, fill.brighter (0.4f), none },
        { 3, none, juce::Colour (0xffffb454) },
    };
    VeskLookAndFeel look;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        auto knob = makeKnob (KnobKind::chanceRing);
        auto& ring = dynamic_cast<AutomationChanceRingSlider&> (*knob);
        ring.laneStatus = c.status;
        ring.setValue (0.0, juce::dontSendNotification);
        ring.setLookAndFeel (&look);
        const auto image = snapshot (ring, 2.0f);
        ring.setLookAndFeel (nullptr);
        // The bottom of the ring (value 0 leaves the track there).
        EXPECT_TRUE (near (at (image, 60.0f, 115.0f, 2.0f), c.centre, 6));
        const auto edge = at (image, 60.0f, 115.0f + 3.2f, 2.0f);
        // For status 2 the table's edge colour is not used: the halo fades, so a minimum of green
        // is asked for.
        if (c.status == 2)
            EXPECT_GT (edge.getGreen(), 40);   // the halo
        else if (c.edge.getAlpha() == 0)
            EXPECT_EQ (edge.getAlpha(), 0);
        else
            EXPECT_TRUE (near (edge, c.edge, 30)) << edge.toDisplayString (true);
    }
}

// A knob is looked up by its component ID first. IDs without an entry, such as "masterGain" or
// "x", fall back to "gain" for the gain class and to "default" for the ordinary and inner ones.
TEST (VeskLookAndFeel, KnobPicturesByComponentIdThenFallback)
{
    SkinFolder folder;
    folder.picture ("default.png", 20, 20, "#ff0000");
    folder.picture ("default@2x.png", 40, 40, "#ffff00");
    folder.picture ("gain.png", 20, 20, "#0000ff");
    folder.picture ("cutoff.png", 20, 20, "#ff00ff");
    // A pointer picture whose upper half only is drawn: it shows which way it points.
    const auto result = TestSupport::runProcess ({ "convert", "-size", "8x40", "xc:none", "-fill", "#00ffff", "-draw", "rectangle 0,0 7,19",
                                                   "PNG32:" + (folder.dir / "pointer.png").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    folder.json (R"({ "knobs": {
        "default": { "body": "default.png" },
        "gain": { "body": "gain.png" },
        "cutoff": { "body": "cutoff.png" },
        "pointy": { "pointer": "pointer.png" } } })");
    VeskLookAndFeel look;
    look.setSkin (folder.load());

    struct Case
    {
        const char* name;
        KnobKind kind;
        const char* componentId;
        float scale;
        juce::Colour body;            // at the centre's side; empty: the own body
        bool picturePointer;
    };
    // In the last row the "pointy" entry has no body, and the knob keeps its coded body instead of
    // borrowing the one from "default".
    const Case cases[] = {
        { "ordinary knob: default", KnobKind::ordinary, "someParameter", 1.0f, red, false },
        { "ordinary knob at scale 2: default@2x", KnobKind::ordinary, "", 2.0f, yellow, false },
        { "inner knob: default", KnobKind::inner, "x", 1.0f, red, false },
        { "gain knob: gain", KnobKind::gain, "masterGain", 1.0f, blue, false },
        { "named by its parameter", KnobKind::ordinary, "cutoff", 1.0f, magenta, false },
        { "named gain knob", KnobKind::gain, "cutoff", 1.0f, magenta, false },
        { "pointer only keeps the own body", KnobKind::ordinary, "pointy", 1.0f, {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto knob = makeKnob (c.kind);
        knob->setComponentID (c.componentId);
        // The value that points straight up.
        knob->setRotaryParameters (juce::MathConstants<float>::pi, juce::MathConstants<float>::pi * 3.0f, true);
        knob->setValue (0.5, juce::dontSendNotification);
        knob->setLookAndFeel (&look);
        const auto image = snapshot (*knob, c.scale);
        knob->setLookAndFeel (nullptr);

        // The body's radius by class, the same shares as in the knob test above: about 38 pixels
        // for an ordinary knob, 35 for an inner one and 48 for the gain knob.
        const auto r = 56.0f * (c.kind == KnobKind::inner ? 0.62f : c.kind == KnobKind::gain ? 0.86f : 0.68f);
        const auto side = at (image, 60.0f + 0.5f * r, 60.0f, c.scale);   // body, beside any pointer
        if (c.body.getAlpha() != 0)
            EXPECT_TRUE (near (side, c.body));
        else
            EXPECT_LT (side.getRed(), 0x40);   // the own dark body
        const auto above = at (image, 60.0f, 60.0f - 0.8f * r, c.scale), below = at (image, 60.0f, 60.0f + 0.8f * r, c.scale);
        if (c.picturePointer)
        {
            EXPECT_TRUE (near (above, cyan));
            EXPECT_FALSE (near (below, cyan, 60));
        }
        else if (c.kind == KnobKind::ordinary)
        {
            EXPECT_TRUE (near (above, juce::Colour (0xff00ff00).brighter (0.4f), 6));   // own dot on top of the picture
        }
    }
}

TEST (VeskLookAndFeel, ZeroAndNegativeSizesPaintNothing)
{
    VeskLookAndFeel look;
    for (const auto kind : { KnobKind::ordinary, KnobKind::gain, KnobKind::inner, KnobKind::arc, KnobKind::chanceRing, KnobKind::velocityRing })
    {
        auto knob = makeKnob (kind);
        knob->setValue (0.7, juce::dontSendNotification);
        for (const auto size : { juce::Point<int> (0, 40), juce::Point<int> (40, 0), juce::Point<int> (-5, 40), juce::Point<int> (40, -3) })
        {
            // Calls the look directly, because a component of no size would not be painted. The
            // knob itself stays 120 x 120, so the blank picture shows that the look goes by the
            // size it is given.
            const auto image = paintAt (40, 40, 1.0f, [&] (juce::Graphics& g)
                                        { look.drawRotarySlider (g, 0, 0, size.x, size.y, 0.7f, 3.9f, 8.6f, *knob); });
            EXPECT_TRUE (isBlank (image)) << size.toString();
        }
    }
}

// The box's text label covers most of it, so the pointer over the label counts as over the box.
TEST (VeskLookAndFeel, DropdownIsHighlightedWhileThePointerIsOverItsLabel)
{
    SkinFolder folder;
    folder.picture ("n.png", 30, 24, "#ff0000");
    folder.picture ("o.png", 30, 24, "#00ff00");
    folder.json (R"({ "controls": { "dropdown": { "normal": "n.png", "over": "o.png" } } })");
    VeskLookAndFeel look;
    look.setSkin (folder.load());

    juce::Component window;
    window.setLookAndFeel (&look);
    window.setSize (200, 40);
    juce::ComboBox box;
    window.addAndMakeVisible (box);
    box.setBounds (0, 0, 200, 40);
    window.addToDesktop (0);
    // Where no other test's window opens, on the smallest screen the tests run with (640 x 480).
    window.setTopLeftPosition (420, 400);
    window.setVisible (true);
    // Gives the window time to appear; before that the server sends it no pointer events.
    pump (100);

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto pointAt = [&] (juce::Point<int> screen)
    {
        // The pointer moved as a person moves it, so the window hears of it from the server.
        TestSupport::runProcess ({ "xdotool", "mousemove", juce::String (screen.x), juce::String (screen.y) });
        // xdotool's move arrives as an event a little later. This waits up to 50 * 20 ms, about a
        // second, until the framework reports the component that lies at the point, or none for a
        // point outside the window. Running out of time is no failure here; the checks after the
        // call find it.
        for (int i = 0; i < 50 && mouse.getComponentUnderMouse() != window.getComponentAt (window.getLocalPoint (nullptr, screen)); ++i)
            pump (20);
    };

    pointAt (box.getScreenPosition() + juce::Point<int> (30, 20));   // over the label
    // Something is under the pointer and it is not the box: a look that asked just the box about
    // the mouse would draw "normal" here.
    ASSERT_NE (mouse.getComponentUnderMouse(), nullptr);
    ASSERT_NE (mouse.getComponentUnderMouse(), &box);
    EXPECT_TRUE (near (at (snapshot (box), 5, 5), juce::Colour (0xff00ff00)));

    // The window covers 420 to 620 by 400 to 440, so this point is outside it but still on a
    // screen of 640 x 480.
    pointAt ({ 630, 470 });
    EXPECT_TRUE (near (at (snapshot (box), 5, 5), juce::Colour (0xffff0000)));
    window.setLookAndFeel (nullptr);
}

// An automation ring at rest (value 0, no lane) still shows its whole track on the window's and
// the panel's backgrounds, not only its pointer.
TEST (VeskLookAndFeel, ARestingChanceRingShowsItsTrack)
{
    VeskLookAndFeel look;
    for (const auto background : { Palette::window, Palette::panel })
    {
        SCOPED_TRACE (background.toDisplayString (false));
        auto knob = makeKnob (KnobKind::chanceRing);
        knob->setValue (0.0, juce::dontSendNotification);
        knob->setLookAndFeel (&look);
        // Painted over a filled background, not a transparent one, since the track's contrast with
        // it is what gets measured.
        const auto image = paintAt (120, 120, 1.0f, [&] (juce::Graphics& g)
        {
            g.fillAll (background);
            knob->paintEntireComponent (g, false);
        });
        knob->setLookAndFeel (nullptr);

        const auto params = knob->getRotaryParameters();
        const auto start = params.startAngleRadians, end = params.endAngleRadians;
        // At value 0 the pointer stays at the start, so these three places show the bare track.
        for (const auto along : { 0.125f, 0.5f, 0.875f })
        {
            const auto p = polar ({ 60.0f, 60.0f }, 55.0f, start + along * (end - start));
            const auto track = at (image, p.x, p.y);
            const auto apart = std::abs (track.getRed() - background.getRed()) + std::abs (track.getGreen() - background.getGreen())
                               + std::abs (track.getBlue() - background.getBlue());
            EXPECT_GE (apart, 48) << "at " << along << ": " << track.toDisplayString (false);
        }
    }
}
