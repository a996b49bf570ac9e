/*
 * Tests the skin template from the painters that draw its pictures, through the folder written to
 * disk, to the export that follows the name dialog. Written folders are judged from outside as
 * well as by the program: ImageMagick and a Python script read the files, and Skin::loadFromFolder
 * has to accept the folder without warnings. The export tests go through servicesFor, whose
 * callbacks note what happened in an ExportRecord instead of showing anything. The last two tests
 * read the StarterContent folder next to the test executable, so that folder has to be in place
 * before they run.
 */
#include "TestSupport.h"
#include "ui/skins/Skin.h"
#include "ui/skins/SkinTemplate.h"

#include <gtest/gtest.h>

namespace
{
// ImageMagick's view of a PNG: width, height and whether it has an alpha channel.
juce::String identify (const juce::File& file)
{
    const auto result = TestSupport::runProcess ({ "identify", "-format", "%w x %h %A", file.getFullPathName() });
    // The output of a failed run becomes part of the returned text, so the comparison in the test
    // fails and shows why. A good run gives text such as "96 x 96 True".
    return result.exitCode == 0 ? result.output.trim() : "failed: " + result.output;
}

// The counters only go up, while title, message, success and revealed hold the latest call. A sum
// of zero therefore proves that none of the counted callbacks ran.
struct ExportRecord
{
    int reports = 0, reveals = 0, layouts = 0;
    bool success = false;
    juce::String title, message;
    juce::File revealed;
};

// The services keep a reference to record, which has to outlive them; the folder, the flag and the
// layout picture are copied into the callbacks.
SkinTemplateExportServices servicesFor (const juce::File& skins, ExportRecord& record, bool libraryReady = true,
                                        juce::Image layout = juce::Image (juce::Image::ARGB, 20, 10, true))
{
    SkinTemplateExportServices s;
    s.requireLibrary = [libraryReady] { return libraryReady; };
    s.skinsFolder = [skins] { return skins; };
    s.layoutPicture = [&record, layout] { ++record.layouts; return layout; };
    s.reveal = [&record] (const juce::File& f) { ++record.reveals; record.revealed = f; };
    s.report = [&record] (bool ok, const juce::String& title, const juce::String& message)
    {
        ++record.reports;
        record.success = ok;
        record.title = title;
        record.message = message;
    };
    return s;
}

// Where a piece's painter draws its label, in the picture's pixels; empty for pieces with none.
juce::Rectangle<float> labelArea (const juce::String& stem, const juce::Image& picture, float scale)
{
    // The picture's size already includes the scale, so only the fixed margins and heights below
    // are multiplied by it.
    const auto W = (float) picture.getWidth(), H = (float) picture.getHeight();
    // At scale 1 the 1240 by 1000 background has a label area about 744 wide and 60 high around
    // (620, 500).
    if (stem == "background")
        return juce::Rectangle<float> (0.6f * W, 60.0f * scale).withCentre ({ W / 2.0f, H / 2.0f });
    // Whole names are compared, so that pointer and gain_pointer fall through to the empty area. A
    // quarter of the width comes off each side: 96 by 96 leaves 48 by 48 at (24, 24).
    if (stem == "knob" || stem == "gain")
        return juce::Rectangle<float> (W, H).reduced (W / 4.0f);
    // The prefixes take in the over, down and on states. A 64 by 40 button at scale 1 gives x 10,
    // y 3, width 44, height 34; its doubled picture gives 19, 5, 90, 70.
    if (stem.startsWith ("button") || stem.startsWith ("tab") || stem.startsWith ("dropdown"))
        return { 9.0f * scale + 1.0f, 2.0f * scale + 1.0f, W - 2.0f - 18.0f * scale, H - 2.0f - 4.0f * scale };
    // The empty area tells the comparison test that the labelled and unlabelled pictures must
    // match completely.
    return {};
}

// The label's text: white at alpha 230 over any of the pieces' colours.
bool isTextWhite (juce::Colour c)
{
    // White at alpha 230 over opaque black still comes out at about 230 in each channel, so a
    // limit of 200 accepts the body of a letter on any opaque colour and leaves out its faint
    // edges.
    return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
}

// The right and bottom edges are exclusive. Pixels of the area that lie outside the picture read
// as transparent and so don't count.
int textPixelsIn (const juce::Image& picture, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isTextWhite (picture.getPixelAt (x, y));
    return count;
}

// Pixels of b that differ from a by more than tolerance in any channel.
int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    // A size mismatch gives -1, which fails a comparison with 0 instead of passing for equal
    // pictures.
    if (a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Channels are compared premultiplied, so a difference in colour under a fully clear
            // pixel doesn't count.
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            const auto d = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v); };
            // The channel tests are joined with "or", so a pixel adds at most 1 however many
            // channels differ.
            count += d (p.getAlpha(), q.getAlpha()) > tolerance || d (p.getRed(), q.getRed()) > tolerance
                     || d (p.getGreen(), q.getGreen()) > tolerance || d (p.getBlue(), q.getBlue()) > tolerance;
        }
    return count;
}

// Whether every column between the unstretched borders is the same: then stretching the picture
// across a wide control adds nothing but more of the same.
bool centreColumnsAlike (const juce::Image& picture, int slice)
{
    // Column slice is the reference for the others. For a 64 pixel picture and a slice of 12,
    // columns 13 to 51 are compared with column 12. A picture with no middle left passes.
    for (int x = slice + 1; x < picture.getWidth() - slice; ++x)
        for (int y = 0; y < picture.getHeight(); ++y)
            if (picture.getPixelAt (x, y) != picture.getPixelAt (slice, y))
                return false;
    return true;
}
} // namespace

TEST (SkinTemplate, WritesEveryPieceAtBothSizes)
{
    const TestSupport::TempFolder dir;
    const auto folder = dir / "Starter";
    juce::String error;
    ASSERT_TRUE (writeSkinTemplateFolder (folder, "Starter", error)) << error;

    const auto pieces = allPieces();
    ASSERT_EQ (pieces.size(), 16u);
    // 16 pieces at normal and double size make 32 files.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 32);
    // The template writer leaves out the layout picture; writeSkinLayoutPicture adds it in a
    // separate call.
    EXPECT_FALSE (folder.getChildFile ("layout.png").exists());

    // Normal sizes for 13 of the 16 pieces; the double sizes are worked out from them in the loop.
    const std::pair<const char*, const char*> sizes[] = {
        { "background", "1240 x 1000" }, { "knob", "96 x 96" }, { "pointer", "96 x 96" }, { "gain", "160 x 160" },
        { "gain_pointer", "160 x 160" }, { "button", "64 x 40" }, { "button_on", "64 x 40" }, { "tab", "64 x 36" },
        { "tab_over", "64 x 36" }, { "dropdown", "64 x 32" }, { "dropdown_over", "64 x 32" }, { "checkbox", "24 x 24" },
        { "checkbox_on", "24 x 24" },
    };
    for (const auto& [stem, size] : sizes)
    {
        // The second argument is a set of separator characters and not one separator, so "96 x 96"
        // also yields empty tokens between the numbers. That is why the height is taken from the
        // last token and not from index 1.
        const juce::StringArray wh = juce::StringArray::fromTokens (size, " x ", "");
        EXPECT_EQ (identify (folder.getChildFile (juce::String (stem) + ".png")), juce::String (size) + " True") << stem;
        const auto doubled = juce::String (wh[0].getIntValue() * 2) + " x " + juce::String (wh[wh.size() - 1].getIntValue() * 2);
        EXPECT_EQ (identify (folder.getChildFile (juce::String (stem) + "@2x.png")), doubled + " True") << stem;
    }
    // One double size written out in full, as a check on the arithmetic in the loop.
    EXPECT_EQ (identify (folder.getChildFile ("button@2x.png")), "128 x 80 True");
}

TEST (SkinTemplate, PlaceholdersHaveTheirColoursAndShapes)
{
    const auto pieces = allPieces();
    // An unknown stem gives an invalid image, not a crash.
    auto paint = [&] (const juce::String& stem, float scale)
    {
        for (const auto& p : pieces)
            if (p.stem == stem)
                return p.painter (scale);
        return juce::Image();
    };

    // The knob disc's colour away from the label and the cross lines.
    const auto knob = paint ("knob", 1.0f);
    // (20, 30) is about 33 pixels from the centre (48, 48), well inside the disc, and left of the
    // label area that starts at x 24. The corner at (0, 0) lies outside the disc.
    EXPECT_EQ (knob.getPixelAt (20, 30).getARGB(), 0xff6d7480u);
    EXPECT_EQ (knob.getPixelAt (0, 0).getAlpha(), 0);

    // A tab's bottom edge is square, a button's corners are rounded off.
    EXPECT_EQ (paint ("tab", 1.0f).getPixelAt (1, 34).getAlpha(), 255);
    // The same spot on both pieces, second column and second row from the bottom: row 34 of 36 on
    // the tab, row 38 of 40 on the button.
    EXPECT_EQ (paint ("button", 1.0f).getPixelAt (1, 38).getAlpha(), 0);

    // The pointer is clear but for its bar and outline.
    const auto pointer = paint ("pointer", 1.0f);
    // (48, 20) is on the bar above the centre; (48, 60) is below the centre, where nothing is
    // drawn.
    EXPECT_EQ (pointer.getPixelAt (48, 20).getARGB(), 0xffffd25au);
    EXPECT_EQ (pointer.getPixelAt (48, 60).getAlpha(), 0);

    const auto background = paint ("background", 1.0f);
    EXPECT_EQ (background.getPixelAt (50, 1).getARGB(), 0xff2b3040u);
}

// The shipped skin's pictures: the same shapes, colours and sizes, only without the label's text.
TEST (SkinTemplate, UnlabelledPiecesAreTheLabelledOnesWithoutTheirText)
{
    const auto labelled = allPieces(), unlabelled = allPieces (false);
    ASSERT_EQ (unlabelled.size(), labelled.size());

    for (size_t i = 0; i < labelled.size(); ++i)
    {
        const auto& stem = labelled[i].stem;
        // The pieces are paired by index, so both lists have to come in the same order.
        ASSERT_EQ (unlabelled[i].stem, stem);
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (stem + " at " + juce::String (scale));
            const auto with = labelled[i].painter (scale), without = unlabelled[i].painter (scale);
            ASSERT_EQ (without.getBounds(), with.getBounds());

            const auto area = labelArea (stem, with, scale);
            if (area.isEmpty())
            {
                // Pointers and checkboxes have no label, so switching labels off must not change a
                // single pixel.
                EXPECT_EQ (differingPixels (with, without), 0);
                continue;
            }
            // Everything but the label's own area (and its antialiased rim) is the same pixel for pixel.
            const auto rim = area.getSmallestIntegerContainer().expanded (1);
            // The rim grows the label area by one pixel on each side: the button's 10, 3, 44, 34
            // becomes 9, 2, 46, 36.
            int differingOutside = 0;
            for (int y = 0; y < with.getHeight(); ++y)
                for (int x = 0; x < with.getWidth(); ++x)
                    differingOutside += ! rim.contains (x, y) && with.getPixelAt (x, y) != without.getPixelAt (x, y);
            EXPECT_EQ (differingOutside, 0);
            // Without this the test would also pass if neither set had any text.
            EXPECT_GT (textPixelsIn (with, rim), 10);
            EXPECT_EQ (textPixelsIn (without, rim), 0);

            // A control's stretched middle: the label makes a streak through the control's text.
            const auto slice = juce::roundToInt ((stem.startsWith ("dropdown") ? 10.0f : 12.0f) * scale);
            // The slice is the border that isn't stretched: 10 for a dropdown and 12 for the rest,
            // doubled with the scale, so 24 on a double size button. Backgrounds and knobs are
            // left out, because the columns of a disc differ even without a label.
            if (! stem.startsWith ("background") && ! stem.startsWith ("knob") && ! stem.startsWith ("gain"))
            {
                EXPECT_FALSE (centreColumnsAlike (with, slice));
                EXPECT_TRUE (centreColumnsAlike (without, slice));
            }
        }
    }
}

TEST (SkinTemplate, TextFilesAreUtf8WithCrLfAndTheFolderLoadsCleanly)
{
    const TestSupport::TempFolder dir;
    const auto folder = dir / "Тёмный 2";
    juce::String error;
    ASSERT_TRUE (writeSkinTemplateFolder (folder, juce::String::fromUTF8 ("Тёмный 2"), error)) << error;

    // The script opens the files as bytes, since text mode would hide the line endings. Equal
    // counts of line feeds and CR LF pairs mean that no bare line feed is left, and more than 3
    // rules out a file without line breaks. Comparing list(j) checks the order of the keys as
    // well, because Python keeps the order in the file. The folder arrives as argv[1] and the
    // expected name as argv[2].
    const auto check = TestSupport::runProcess ({ VESK_SYSTEM_PYTHON, "-c",
        "import json,sys\n"
        "for name in ('skin.json', 'README.txt'):\n"
        "    b = open(sys.argv[1] + '/' + name, 'rb').read()\n"
        "    assert not b.startswith(b'\\xef\\xbb\\xbf'), name\n"
        "    assert b.count(b'\\n') == b.count(b'\\r\\n') > 3, name\n"
        "    b.decode('utf-8')\n"
        "j = json.loads(open(sys.argv[1] + '/skin.json', encoding='utf-8').read())\n"
        "assert list(j) == ['formatVersion', 'name', 'author', 'background', 'knobs', 'controls'], list(j)\n"
        "assert j['name'] == sys.argv[2] and j['author'] == '' and j['formatVersion'] == 1\n"
        "assert list(j['controls']) == ['button', 'tab', 'dropdown', 'checkbox']\n"
        "assert j['controls']['button'] == {'normal': 'button.png', 'over': 'button_over.png', 'down': 'button_down.png', 'on': 'button_on.png', 'slice': 12}\n"
        "assert j['controls']['dropdown']['slice'] == 10 and 'slice' not in j['controls']['checkbox']\n"
        "assert j['knobs'] == {'default': {'body': 'knob.png', 'pointer': 'pointer.png'}, 'gain': {'body': 'gain.png', 'pointer': 'gain_pointer.png'}}\n"
        "r = open(sys.argv[1] + '/README.txt', 'rb').read().decode()\n"
        "assert r.startswith('MAKING A VESK SKIN\\r\\n==================\\r\\n'), r[:60]\n"
        "print('ok')\n",
        folder.getFullPathName(), juce::String::fromUTF8 ("Тёмный 2") });
    // A failed assert prints a traceback in place of "ok", and the message shows it.
    EXPECT_EQ (check.output.trim(), "ok") << check.output;

    const auto skin = Skin::loadFromFolder (folder, error);
    ASSERT_NE (skin, nullptr) << error;
    EXPECT_TRUE (skin->warnings.isEmpty()) << skin->warnings.joinIntoString ("\n");
    EXPECT_EQ (skin->name, juce::String::fromUTF8 ("Тёмный 2"));
    EXPECT_EQ (skin->controls.size(), 4u);
    EXPECT_EQ (skin->knobs.size(), 2u);
    // Twice the normal width of 64: the loader found and kept the double size picture.
    EXPECT_EQ (skin->controls.at ("button").normal.doubleScale.getWidth(), 128);
}

TEST (SkinTemplate, RefusesWhereItCannotWrite)
{
    const TestSupport::TempFolder dir;
    juce::String error;

    const auto full = dir / "Full";
    full.createDirectory();
    full.getChildFile ("x.txt").replaceWithText ("x");
    EXPECT_FALSE (writeSkinTemplateFolder (full, "Full", error));
    EXPECT_EQ (error, "The folder \"Full\" already exists and isn't empty");
    // Still one file: the refusal came before anything was written, and x.txt was left alone.
    EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A plain file where a parent folder would go (the tests run as root, so permissions can't stop it).
    (dir / "plain").replaceWithText ("x");
    EXPECT_FALSE (writeSkinTemplateFolder ((dir / "plain").getChildFile ("Skin"), "Skin", error));
    EXPECT_TRUE (error.startsWith ("Couldn't create the folder: ")) << error;

    // A disk that takes no file past 200 bytes: the first picture fails and stops the export.
    {
        const auto short_ = dir / "Short";
        // The limit is confined to this block so that the later exports in this test can write
        // full files.
        TestSupport::ScopedFileSizeLimit limit (200);
        ASSERT_TRUE (limit.ok);
        EXPECT_FALSE (writeSkinTemplateFolder (short_, "Short", error));
    }
    EXPECT_EQ (error, "Couldn't write background.png");
    // Pictures come before skin.json, so an export that stops at a picture leaves no folder that
    // would pass for a skin.
    EXPECT_EQ ((dir / "Short").getNumberOfChildFiles (juce::File::findFiles, "*.json"), 0);

    const auto textBlocked = dir / "Text";
    ASSERT_TRUE (writeSkinTemplateFolder (textBlocked, "Text", error)) << error;
    EXPECT_TRUE (writeSkinLayoutPicture (textBlocked, juce::Image (juce::Image::ARGB, 4, 4, true)));
    EXPECT_TRUE (textBlocked.getChildFile ("layout.png").existsAsFile());
    // An invalid image is refused and no file appears.
    EXPECT_FALSE (writeSkinLayoutPicture (dir / "NoLayout", juce::Image()));
    EXPECT_FALSE ((dir / "NoLayout").getChildFile ("layout.png").exists());
}

TEST (SkinTemplate, NamesTheFolderFromTheDialog)
{
    // Characters outside the allowed set are dropped, not replaced, so the spaces on both sides of
    // the slash remain and "Night  Owl" has two. Outer spaces are trimmed, a name with nothing
    // left becomes "My Skin", and letters beyond ASCII, digits, "_" and "-" survive.
    const std::pair<const char*, const char*> cases[] = {
        { "  Night / Owl!  ", "Night  Owl" },
        { "///", "My Skin" },
        { "", "My Skin" },
        { "Ночь_1-a", "Ночь_1-a" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (cleanSkinTemplateName (juce::String::fromUTF8 (in)), juce::String::fromUTF8 (out)) << in;
    // Long names are cut to 60 characters.
    EXPECT_EQ (cleanSkinTemplateName (juce::String::repeatedString ("a", 70)).length(), 60);
}

TEST (SkinTemplate, ExportsIntoTheSkinsFolderAndReports)
{
    const TestSupport::TempFolder dir;
    const auto skins = dir / "Skins";
    juce::Component editor;
    // A SafePointer turns null when its component is deleted, which is how the export can tell
    // that the editor has closed.
    juce::Component::SafePointer<juce::Component> open (&editor);

    ExportRecord record;
    const auto services = servicesFor (skins, record);
    // A result of 1 means the dialog was confirmed, 0 that it was cancelled. The second call's
    // name is cleaned to the same "My Skin", whose folder now exists, so that export goes to "My
    // Skin 2".
    onSkinTemplateNameChosen (1, open, "My Skin", services);
    onSkinTemplateNameChosen (1, open, " My Skin ", services);

    EXPECT_TRUE (skins.getChildFile ("My Skin").getChildFile ("layout.png").existsAsFile());
    const auto second = skins.getChildFile ("My Skin 2");
    ASSERT_TRUE (second.getChildFile ("skin.json").existsAsFile());
    // Only the folder gets the number; the name inside skin.json stays as it was typed, apart from
    // the cleaning.
    EXPECT_TRUE (second.getChildFile ("skin.json").loadFileAsString().contains ("\"name\": \"My Skin\""));
    EXPECT_EQ (record.reports, 2);
    EXPECT_TRUE (record.success);
    EXPECT_EQ (record.title, "Skin template created");
    EXPECT_TRUE (record.message.startsWith ("\"My Skin 2\" is in your Skins folder."));
    EXPECT_EQ (record.revealed, second);

    // Cancelled, library refused or editor closed: nothing is written.
    ExportRecord quiet;
    onSkinTemplateNameChosen (0, open, "Other", servicesFor (skins, quiet));
    onSkinTemplateNameChosen (1, open, "Other", servicesFor (skins, quiet, false));
    juce::Component::SafePointer<juce::Component> closed;
    {
        juce::Component gone;
        // Leaving this block destroys the component, so closed is null by the time it is used.
        closed = &gone;
    }
    onSkinTemplateNameChosen (1, closed, "Other", servicesFor (skins, quiet));
    EXPECT_FALSE (skins.getChildFile ("Other").exists());
    EXPECT_EQ (quiet.reports + quiet.reveals + quiet.layouts, 0);

    // An invalid layout picture writes no layout.png; the export still succeeds.
    ExportRecord noLayout;
    onSkinTemplateNameChosen (1, open, "Bare", servicesFor (skins, noLayout, true, juce::Image()));
    EXPECT_TRUE (noLayout.success);
    EXPECT_FALSE (skins.getChildFile ("Bare").getChildFile ("layout.png").exists());

    // A plain file where the Skins folder should be: the failure is reported.
    ExportRecord failed;
    (dir / "NotAFolder").replaceWithText ("x");
    onSkinTemplateNameChosen (1, open, "X", servicesFor (dir / "NotAFolder", failed));
    // The failure is reported once, through the same callback as a success but with the flag off
    // and another title.
    EXPECT_EQ (failed.reports, 1);
    EXPECT_FALSE (failed.success);
    EXPECT_EQ (failed.title, "Couldn't export the skin template");
    EXPECT_TRUE (failed.message.startsWith ("Couldn't create the folder: ")) << failed.message;
}

TEST (SkinTemplate, TheBuildsStarterSkinLoadsWithoutAWarning)
{
    // The folder is found relative to the running test program, so the working directory doesn't
    // matter.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getSiblingFile ("StarterContent").getChildFile ("Skins").getChildFile ("VESK Starter");
    juce::String error;
    const auto skin = Skin::loadFromFolder (folder, error);
    ASSERT_NE (skin, nullptr) << error;
    EXPECT_TRUE (skin->warnings.isEmpty()) << skin->warnings.joinIntoString ("\n");
    EXPECT_EQ (skin->name, "VESK Starter");
    EXPECT_EQ (skin->controls.size(), 4u);
    EXPECT_EQ (skin->knobs.size(), 2u);
    // The full set, 16 pieces at two sizes, so a picture lost in the build shows up even if the
    // loader would do without it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 32);
}

// The build ships the unlabelled pictures, so no label is written over the controls.
TEST (SkinTemplate, TheBuildsStarterSkinIsTheUnlabelledPictures)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getSiblingFile ("StarterContent").getChildFile ("Skins").getChildFile ("VESK Starter");
    for (const auto& piece : allPieces (false))
        for (const auto& [suffix, scale] : { std::pair<const char*, float> { ".png", 1.0f }, { "@2x.png", 2.0f } })
        {
            const auto file = folder.getChildFile (piece.stem + suffix);
            const auto shipped = juce::ImageFileFormat::loadFrom (file);
            ASSERT_TRUE (shipped.isValid()) << file.getFullPathName();
            // The PNG keeps straight alpha, the picture premultiplied: a step of rounding either way.
            EXPECT_EQ (differingPixels (piece.painter (scale).convertedToFormat (juce::Image::ARGB),
                                        shipped.convertedToFormat (juce::Image::ARGB), 2), 0)
                << file.getFileName();
        }
}
