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
    return result.exitCode == 0 ? result.output.trim() : "failed: " + result.output;
}

struct ExportRecord
{
    int reports = 0, reveals = 0, layouts = 0;
    bool success = false;
    juce::String title, message;
    juce::File revealed;
};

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
} // namespace

TEST (SkinTemplate, WritesEveryPieceAtBothSizes)
{
    const TestSupport::TempFolder dir;
    const auto folder = dir / "Starter";
    juce::String error;
    ASSERT_TRUE (writeSkinTemplateFolder (folder, "Starter", error)) << error;

    const auto pieces = allPieces();
    ASSERT_EQ (pieces.size(), 16u);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 32);
    EXPECT_FALSE (folder.getChildFile ("layout.png").exists());

    const std::pair<const char*, const char*> sizes[] = {
        { "background", "1240 x 1000" }, { "knob", "96 x 96" }, { "pointer", "96 x 96" }, { "gain", "160 x 160" },
        { "gain_pointer", "160 x 160" }, { "button", "64 x 40" }, { "button_on", "64 x 40" }, { "tab", "64 x 36" },
        { "tab_over", "64 x 36" }, { "dropdown", "64 x 32" }, { "dropdown_over", "64 x 32" }, { "checkbox", "24 x 24" },
        { "checkbox_on", "24 x 24" },
    };
    for (const auto& [stem, size] : sizes)
    {
        const juce::StringArray wh = juce::StringArray::fromTokens (size, " x ", "");
        EXPECT_EQ (identify (folder.getChildFile (juce::String (stem) + ".png")), juce::String (size) + " True") << stem;
        const auto doubled = juce::String (wh[0].getIntValue() * 2) + " x " + juce::String (wh[wh.size() - 1].getIntValue() * 2);
        EXPECT_EQ (identify (folder.getChildFile (juce::String (stem) + "@2x.png")), doubled + " True") << stem;
    }
    EXPECT_EQ (identify (folder.getChildFile ("button@2x.png")), "128 x 80 True");
}

TEST (SkinTemplate, PlaceholdersHaveTheirColoursAndShapes)
{
    const auto pieces = allPieces();
    auto paint = [&] (const juce::String& stem, float scale)
    {
        for (const auto& p : pieces)
            if (p.stem == stem)
                return p.painter (scale);
        return juce::Image();
    };

    // The knob disc's colour away from the label and the cross lines.
    const auto knob = paint ("knob", 1.0f);
    EXPECT_EQ (knob.getPixelAt (20, 30).getARGB(), 0xff6d7480u);
    EXPECT_EQ (knob.getPixelAt (0, 0).getAlpha(), 0);

    // A tab's bottom edge is square, a button's corners are rounded off.
    EXPECT_EQ (paint ("tab", 1.0f).getPixelAt (1, 34).getAlpha(), 255);
    EXPECT_EQ (paint ("button", 1.0f).getPixelAt (1, 38).getAlpha(), 0);

    // The pointer is clear but for its bar and outline.
    const auto pointer = paint ("pointer", 1.0f);
    EXPECT_EQ (pointer.getPixelAt (48, 20).getARGB(), 0xffffd25au);
    EXPECT_EQ (pointer.getPixelAt (48, 60).getAlpha(), 0);

    const auto background = paint ("background", 1.0f);
    EXPECT_EQ (background.getPixelAt (50, 1).getARGB(), 0xff2b3040u);
}

TEST (SkinTemplate, TextFilesAreUtf8WithCrLfAndTheFolderLoadsCleanly)
{
    const TestSupport::TempFolder dir;
    const auto folder = dir / "Тёмный 2";
    juce::String error;
    ASSERT_TRUE (writeSkinTemplateFolder (folder, juce::String::fromUTF8 ("Тёмный 2"), error)) << error;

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
    EXPECT_EQ (check.output.trim(), "ok") << check.output;

    const auto skin = Skin::loadFromFolder (folder, error);
    ASSERT_NE (skin, nullptr) << error;
    EXPECT_TRUE (skin->warnings.isEmpty()) << skin->warnings.joinIntoString ("\n");
    EXPECT_EQ (skin->name, juce::String::fromUTF8 ("Тёмный 2"));
    EXPECT_EQ (skin->controls.size(), 4u);
    EXPECT_EQ (skin->knobs.size(), 2u);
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
    EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A plain file where a parent folder would go (the tests run as root, so permissions can't stop it).
    (dir / "plain").replaceWithText ("x");
    EXPECT_FALSE (writeSkinTemplateFolder ((dir / "plain").getChildFile ("Skin"), "Skin", error));
    EXPECT_TRUE (error.startsWith ("Couldn't create the folder: ")) << error;

    // A disk that takes no file past 200 bytes: the first picture fails and stops the export.
    {
        const auto short_ = dir / "Short";
        TestSupport::ScopedFileSizeLimit limit (200);
        ASSERT_TRUE (limit.ok);
        EXPECT_FALSE (writeSkinTemplateFolder (short_, "Short", error));
    }
    EXPECT_EQ (error, "Couldn't write background.png");
    EXPECT_EQ ((dir / "Short").getNumberOfChildFiles (juce::File::findFiles, "*.json"), 0);

    const auto textBlocked = dir / "Text";
    ASSERT_TRUE (writeSkinTemplateFolder (textBlocked, "Text", error)) << error;
    EXPECT_TRUE (writeSkinLayoutPicture (textBlocked, juce::Image (juce::Image::ARGB, 4, 4, true)));
    EXPECT_TRUE (textBlocked.getChildFile ("layout.png").existsAsFile());
    EXPECT_FALSE (writeSkinLayoutPicture (dir / "NoLayout", juce::Image()));
    EXPECT_FALSE ((dir / "NoLayout").getChildFile ("layout.png").exists());
}

TEST (SkinTemplate, NamesTheFolderFromTheDialog)
{
    const std::pair<const char*, const char*> cases[] = {
        { "  Night / Owl!  ", "Night  Owl" },
        { "///", "My Skin" },
        { "", "My Skin" },
        { "Ночь_1-a", "Ночь_1-a" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (cleanSkinTemplateName (juce::String::fromUTF8 (in)), juce::String::fromUTF8 (out)) << in;
    EXPECT_EQ (cleanSkinTemplateName (juce::String::repeatedString ("a", 70)).length(), 60);
}

TEST (SkinTemplate, ExportsIntoTheSkinsFolderAndReports)
{
    const TestSupport::TempFolder dir;
    const auto skins = dir / "Skins";
    juce::Component editor;
    juce::Component::SafePointer<juce::Component> open (&editor);

    ExportRecord record;
    const auto services = servicesFor (skins, record);
    onSkinTemplateNameChosen (1, open, "My Skin", services);
    onSkinTemplateNameChosen (1, open, " My Skin ", services);

    EXPECT_TRUE (skins.getChildFile ("My Skin").getChildFile ("layout.png").existsAsFile());
    const auto second = skins.getChildFile ("My Skin 2");
    ASSERT_TRUE (second.getChildFile ("skin.json").existsAsFile());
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
    EXPECT_EQ (failed.reports, 1);
    EXPECT_FALSE (failed.success);
    EXPECT_EQ (failed.title, "Couldn't export the skin template");
    EXPECT_TRUE (failed.message.startsWith ("Couldn't create the folder: ")) << failed.message;
}

TEST (SkinTemplate, TheBuildsStarterSkinLoadsWithoutAWarning)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getSiblingFile ("StarterContent").getChildFile ("Skins").getChildFile ("VESK Starter");
    juce::String error;
    const auto skin = Skin::loadFromFolder (folder, error);
    ASSERT_NE (skin, nullptr) << error;
    EXPECT_TRUE (skin->warnings.isEmpty()) << skin->warnings.joinIntoString ("\n");
    EXPECT_EQ (skin->name, "VESK Starter");
    EXPECT_EQ (skin->controls.size(), 4u);
    EXPECT_EQ (skin->knobs.size(), 2u);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 32);
}
