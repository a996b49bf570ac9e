/*
 * Writes a starter skin folder: placeholder pictures painted in code, a skin.json that names them
 * and a README. onSkinTemplateNameChosen drives the export: it cleans the typed name, picks an
 * unused folder, has writeSkinTemplateFolder fill it, then adds the layout picture and reports.
 * Pictures come from allPieces, whose painters take a scale, so one painter yields both the 1x and
 * the "@2x" file. File names and sizes are repeated in allPieces, skinTemplateJson and
 * skinTemplateReadme, and a change to one must be carried to the others.
 */
#include "ui/skins/SkinTemplate.h"

#include "common/SaveTemporary.h"
#include "ui/skins/Skin.h"

#include <cmath>

namespace
{
const juce::Colour white (0xffffffff);

// Turns a length in 1x pixels into whole image pixels: 96 at scale 2 gives 192. Painters take
// their image sizes from here, so the "@2x" picture is exactly twice the 1x one for whole-number
// lengths.
int scaled (float length, float scale)
{
    return juce::roundToInt (length * scale);
}

void drawPlaceholderLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float scale)
{
    g.setColour (white.withAlpha ((juce::uint8) 230));
    g.setFont (juce::Font (11.0f * scale, juce::Font::bold));
    // Allows up to three lines; the final 0 asks JUCE for its default limit on squeezing text
    // horizontally.
    g.drawFittedText (text, area.getSmallestIntegerContainer(), juce::Justification::centred, 3, 0.0f);
}

juce::Image paintBackgroundPlaceholder (float scale, bool labelled)
{
    const auto w = scaled (1240.0f, scale), h = scaled (1000.0f, scale);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b3040), 0.0f, 0.0f,
                                             juce::Colour (0xff12141b), 0.0f, (float) h, false));
    g.fillAll();

    g.setColour (white.withAlpha ((juce::uint8) 20));
    // Each position is computed afresh from k, so rounding can't add up across the grid. At 1x the
    // lines fall at x = 0, 100 ... 1200, and the loop ends at 1300 because that is past the width
    // of 1240. At 2x they are 200 pixels apart but still one pixel thick.
    for (int k = 0;; ++k)
    {
        const auto x = scaled ((float) k * 100.0f, scale);
        if (x >= w)
            break;
        g.fillRect (x, 0, 1, h);
    }
    for (int k = 0;; ++k)
    {
        const auto y = scaled ((float) k * 100.0f, scale);
        if (y >= h)
            break;
        g.fillRect (0, y, w, 1);
    }

    if (! labelled)
        return image;

    // At 1x this is a box of 744 x 60 centred in the window picture, and the label's font height
    // is 11 * 1.6 = 17.6.
    const auto area = juce::Rectangle<float> (0.6f * (float) w, 60.0f * scale).withCentre ({ (float) w / 2.0f, (float) h / 2.0f });
    drawPlaceholderLabel (g, "background.png - the whole window, " + juce::String (1240) + " x " + juce::String (1000),
                          area, 1.6f * scale);
    return image;
}

// Paints either a knob body or its pointer on a transparent square. Proportions come from the
// rounded side s, so the same drawing serves the 96 and the 160 pixel knob.
juce::Image paintKnobPlaceholder (float size, float scale, bool pointer, const juce::String& label)
{
    const auto side = scaled (size, scale);
    const auto s = (float) side;
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);

    if (pointer)
    {
        const auto barWidth = 0.07f * s;
        g.setColour (juce::Colour (0xffffd25a));
        // The bar points straight up because the whole picture is rotated about its centre. For s
        // = 96 it is 6.72 wide and runs from y = 7.68 to 36.48, ending short of the centre at 48.
        g.fillRoundedRectangle ((s - barWidth) / 2.0f, 0.08f * s, barWidth, 0.30f * s, barWidth / 2.0f);
        g.setColour (white.withAlpha ((juce::uint8) 89));
        // The faint frame shows how far the transparent picture reaches. This branch returns
        // without using label.
        g.drawRect (0.0f, 0.0f, s, s, 1.0f);
        return image;
    }

    g.setColour (juce::Colour (0xff6d7480));
    g.fillEllipse (1.0f, 1.0f, s - 2.0f, s - 2.0f);
    // The inset equals the line width. A stroke is centred on its outline, so its outer edge stays
    // 0.75 * scale inside the picture and isn't clipped.
    const auto inset = 1.5f * scale;
    g.setColour (white.withAlpha ((juce::uint8) 204));
    g.drawEllipse (inset, inset, s - 2.0f * inset, s - 2.0f * inset, 1.5f * scale);
    g.setColour (white.withAlpha ((juce::uint8) 64));
    g.drawLine (s / 2.0f, 0.0f, s / 2.0f, s, 1.0f);
    g.drawLine (0.0f, s / 2.0f, s, s / 2.0f, 1.0f);
    if (label.isNotEmpty())
        drawPlaceholderLabel (g, label, juce::Rectangle<float> (0.0f, 0.0f, s, s).reduced (s / 4.0f), scale);
    return image;
}

juce::Image paintControlPlaceholder (float width, float height, juce::Colour colour, const juce::String& label,
                                     bool tabShape, float scale)
{
    const auto w = scaled (width, scale), h = scaled (height, scale);
    const auto W = (float) w, H = (float) h;
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);

    juce::Path path;
    const auto corner = 9.0f * scale;
    // Tabs keep square bottom corners, other controls round all four. The curve ends 1 + 9 = 10
    // pixels in at 1x and 19 at 2x, so it fits inside the slices of 12 and 10 that
    // skinTemplateJson writes. A larger corner needs a larger slice, or the curve gets stretched.
    path.addRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, W - 2.0f), juce::jmax (0.0f, H - 2.0f), corner, corner,
                              true, true, ! tabShape, ! tabShape);
    g.setColour (colour);
    g.fillPath (path);
    g.setColour (white.withAlpha ((juce::uint8) 217));
    g.strokePath (path, juce::PathStrokeType (1.5f * scale));

    // The text box starts past the rounded corner. A 64 x 40 button at 1x leaves 44 x 34 for the
    // label, and jmax keeps the size from going negative for very small controls.
    if (label.isNotEmpty())
        drawPlaceholderLabel (g, label,
                              { 9.0f * scale + 1.0f, 2.0f * scale + 1.0f,
                                juce::jmax (0.0f, W - 2.0f - 18.0f * scale), juce::jmax (0.0f, H - 2.0f - 4.0f * scale) },
                              scale);
    return image;
}

juce::Image paintCheckboxPlaceholder (bool on, float scale)
{
    const auto side = scaled (24.0f, scale);
    const auto s = (float) side;
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> box (1.0f, 1.0f, s - 2.0f, s - 2.0f);
    g.setColour (juce::Colour (on ? 0xff4f8f5f : 0xff3a3f48));
    g.fillRoundedRectangle (box, 5.0f * scale);
    g.setColour (white.withAlpha ((juce::uint8) 217));
    g.drawRoundedRectangle (box, 5.0f * scale, 1.5f * scale);

    if (on)
    {
        // The tick is placed in fractions of the side, so it keeps its shape at both scales: at 24
        // pixels it runs from about (6, 12) down to (10, 17) and up to (18, 8).
        juce::Path tick;
        tick.startNewSubPath (0.26f * s, 0.52f * s);
        tick.lineTo (0.43f * s, 0.69f * s);
        tick.lineTo (0.75f * s, 0.32f * s);
        g.setColour (white);
        g.strokePath (tick, juce::PathStrokeType (0.1f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    return image;
}

Piece knob (const char* stem, float size, bool pointer, const char* label, bool labelled)
{
    const juce::String shown (labelled ? label : "");
    // The painter runs after this function has returned, so it captures by value. An unlabelled
    // piece carries an empty text, which the painter takes as a sign to draw no label.
    return { stem, [=] (float scale) { return paintKnobPlaceholder (size, scale, pointer, shown); } };
}

Piece control (const char* stem, float w, float h, juce::uint32 colour, const char* label, bool labelled, bool tab = false)
{
    const juce::String shown (labelled ? label : "");
    return { stem, [=] (float scale) { return paintControlPlaceholder (w, h, juce::Colour (colour), shown, tab, scale); } };
}

// Every line break as carriage return and line feed, however the text was written.
juce::String withCrLf (const juce::String& text)
{
    // Existing pairs are folded to a single line feed first; otherwise "\r\n" would come out as
    // "\r\r\n".
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool writeTextFile (const juce::File& file, const juce::String& text)
{
    // UTF-8 without a byte-order mark, through a temporary file that replaces the target.
    return SaveTemporary::writeText (file, withCrLf (text));
}

// Repeats rule once per character of the heading, so "LIMITS" gets six dashes. A rule longer than
// one character would overshoot the heading.
juce::String underlined (const juce::String& heading, const char* rule)
{
    return heading + "\n" + juce::String::repeatedString (rule, heading.length()) + "\n";
}
} // namespace

// Lists the pictures of the template by file stem. The stems must match the names in
// skinTemplateJson, and a pointer needs the size of its body because it is laid over it and
// rotated whole. Controls with a slice must stay larger than twice that slice on both sides: the
// dropdown's height of 32 clears 2 * 10, the tab's 36 clears 2 * 12.
std::vector<Piece> allPieces (bool labelled)
{
    return {
        { "background", [=] (float scale) { return paintBackgroundPlaceholder (scale, labelled); } },
        knob ("knob", 96.0f, false, "knob body", labelled),
        knob ("pointer", 96.0f, true, "", labelled),
        knob ("gain", 160.0f, false, "Gain body", labelled),
        knob ("gain_pointer", 160.0f, true, "", labelled),
        control ("button", 64, 40, 0xff3d424c, "button", labelled),
        control ("button_over", 64, 40, 0xff525866, "button over", labelled),
        control ("button_down", 64, 40, 0xff23262d, "button down", labelled),
        control ("button_on", 64, 40, 0xff4f7a5a, "button on", labelled),
        control ("tab", 64, 36, 0xff353a44, "tab", labelled, true),
        control ("tab_over", 64, 36, 0xff474d5a, "tab over", labelled, true),
        control ("tab_on", 64, 36, 0xff4f7a5a, "tab on", labelled, true),
        control ("dropdown", 64, 32, 0xff2b2f37, "dropdown", labelled),
        control ("dropdown_over", 64, 32, 0xff3b414c, "dropdown over", labelled),
        { "checkbox", [] (float scale) { return paintCheckboxPlaceholder (false, scale); } },
        { "checkbox_on", [] (float scale) { return paintCheckboxPlaceholder (true, scale); } },
    };
}

juce::String skinTemplateJson (const juce::String& name)
{
    auto object = [] (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        // The var returned below holds the reference that keeps this object alive and frees it
        // with the last copy, so nothing here deletes it.
        auto* o = new juce::DynamicObject();
        for (const auto& [key, value] : properties)
            o->setProperty (key, value);
        return juce::var (o);
    };

    // States without a placeholder picture are left out: tabs have no "down", dropdowns neither
    // "down" nor "on". The checkbox gives no slice, since it isn't stretched like the others.
    const auto root = object ({
        { "formatVersion", 1 },
        { "name", name },
        { "author", juce::String() },
        { "background", "background.png" },
        { "knobs", object ({ { "default", object ({ { "body", "knob.png" }, { "pointer", "pointer.png" } }) },
                             { "gain", object ({ { "body", "gain.png" }, { "pointer", "gain_pointer.png" } }) } }) },
        { "controls", object ({
              { "button", object ({ { "normal", "button.png" }, { "over", "button_over.png" }, { "down", "button_down.png" },
                                    { "on", "button_on.png" }, { "slice", 12 } }) },
              { "tab", object ({ { "normal", "tab.png" }, { "over", "tab_over.png" }, { "on", "tab_on.png" }, { "slice", 12 } }) },
              { "dropdown", object ({ { "normal", "dropdown.png" }, { "over", "dropdown_over.png" }, { "slice", 10 } }) },
              { "checkbox", object ({ { "normal", "checkbox.png" }, { "on", "checkbox_on.png" } }) } }) },
    });

    // The false asks for indented text over several lines rather than one, as designers edit this
    // file by hand.
    return juce::JSON::toString (root, false);
}

// The figures in this text are typed in, not computed: picture sizes come from allPieces, while
// 4096 pixels and 8 MB mirror Skin::maxPictureSide and Skin::maxPngBytes. Lines end in a plain
// "\n" here because writeTextFile converts them.
juce::String skinTemplateReadme()
{
    juce::String t;
    t << underlined ("MAKING A VESK SKIN", "=")
      << "\n"
      << "A skin changes only the pictures behind knobs, buttons, tabs, dropdowns and the window.\n"
      << "It never changes colours, fonts or layout.\n"
      << "\n"
      << "1. Open layout.png: every skinnable control is outlined and named there.\n"
      << "2. Replace the placeholder PNGs with your art. Keep their names, or change the names in\n"
      << "   skin.json; only plain .png files in this folder are used.\n"
      << "3. In VESK choose Settings > Skin and pick this skin. From then on every file you save\n"
      << "   shows within a second, without a restart.\n"
      << "\n"
      << underlined ("WHAT EACH FILE IS", "-")
      << "\n"
      << "background.png      the whole window (1240 x 1000); panels, knobs and text are drawn on top.\n"
      << "knob.png            the body of every ordinary knob (96 x 96). The coloured value ring is\n"
      << "                    drawn by VESK and is never skinned.\n"
      << "pointer.png         the same size, transparent, with the indicator pointing straight up;\n"
      << "                    it is rotated whole as the knob turns.\n"
      << "gain.png,\n"
      << "gain_pointer.png    the same for the big Gain knob (160 x 160).\n"
      << "button*.png         buttons: normal, _over, _down and _on; only the normal one is required.\n"
      << "tab*.png            the tabs.\n"
      << "dropdown*.png       every dropdown box; its text and arrow are still drawn by VESK.\n"
      << "checkbox*.png       the small square toggles, normal and _on.\n"
      << "\n"
      << "The VESK button, the header menu buttons and the metronome and record buttons are not\n"
      << "skinnable. A file you leave out keeps VESK's own look for that piece. Buttons, tabs and\n"
      << "dropdowns are stretched to fit; their \"slice\" in skin.json is the width in pixels of the\n"
      << "border that must not stretch (the rounded corners), and each picture must be larger than\n"
      << "twice its slice.\n"
      << "\n"
      << underlined ("SHARP ON RETINA SCREENS", "-")
      << "\n"
      << "A twice-as-big copy named with \"@2x\" (knob.png becomes knob@2x.png) is used automatically\n"
      << "on high-resolution displays. This folder starts with both sizes.\n"
      << "\n"
      << underlined ("LIMITS", "-")
      << "\n"
      << "PNG only, up to 4096 x 4096 pixels and 8 MB per file. File names of letters, digits,\n"
      << "spaces, \"_\" and \"-\".\n"
      << "\n"
      << "When something doesn't show up, VESK lists the reason when you select the skin.\n";
    return t;
}

bool writePngFile (const juce::File& file, const juce::Image& picture)
{
    if (! picture.isValid())
        return false;

    // FileOutputStream opens an existing file at its end, so without the deletion the new PNG
    // would be appended to the old one. The validity test comes first, so a null picture leaves an
    // existing file alone.
    file.deleteFile();
    juce::FileOutputStream out (file, 16384);

    if (! out.openedOk())
        return false;

    if (! juce::PNGImageFormat().writeImageToStream (picture, out))
        return false;

    // The stream buffers up to 16384 bytes, so a write error such as a full disk may first show
    // when the rest is flushed. Reading the status before the flush would miss it.
    out.flush();
    return out.getStatus().wasOk();
}

// layout.png is a guide for the designer and isn't named in skin.json, so it is written apart from
// the template's own pieces. A null picture gives false.
bool writeSkinLayoutPicture (const juce::File& folder, const juce::Image& picture)
{
    return picture.isValid() && writePngFile (folder.getChildFile ("layout.png"), picture);
}

bool writeSkinTemplateFolder (const juce::File& folder, const juce::String& name, juce::String& error, bool labelled)
{
    // An existing empty folder is accepted; a plain file of that name or a folder with anything in
    // it is refused, so a designer's work is never overwritten.
    if (folder.exists() && (! folder.isDirectory() || folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") > 0))
    {
        error = "The folder \"" + folder.getFileName() + "\" already exists and isn't empty";
        return false;
    }

    // Creates missing parent folders too, and succeeds when the folder is already there.
    const auto created = folder.createDirectory();

    if (created.failed())
    {
        error = "Couldn't create the folder: " + created.getErrorMessage();
        return false;
    }

    for (const auto& piece : allPieces (labelled))
    {
        if (! writePngFile (folder.getChildFile (piece.stem + ".png"), piece.painter (1.0f))
            || ! writePngFile (folder.getChildFile (piece.stem + "@2x.png"), piece.painter (2.0f)))
        {
            error = "Couldn't write " + piece.stem + ".png";
            return false;
        }
    }

    // Written after the pictures: SkinManager::availableSkinNames lists a folder once it holds a
    // skin.json, so the skin isn't offered while its pictures are still being written.
    if (! writeTextFile (folder.getChildFile ("skin.json"), skinTemplateJson (name))
        || ! writeTextFile (folder.getChildFile ("README.txt"), skinTemplateReadme()))
    {
        error = "Couldn't write skin.json or README.txt";
        return false;
    }

    return true;
}

// Reduces typed text to letters, digits, spaces, "-" and "_", which leaves no separator, colon or
// dot that SkinManager::isValidSkinName would refuse. Text with nothing usable, such as "...",
// becomes "My Skin".
juce::String cleanSkinTemplateName (const juce::String& text)
{
    const auto trimmed = text.trim();
    juce::String kept;

    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == ' ' || c == '-' || c == '_' || isSkinNameCharacter (c))
            kept += juce::String::charToString (c);
    }

    // Trimmed again because dropped characters can expose spaces: "! Blue !" is filtered to " Blue
    // " and then becomes "Blue".
    kept = kept.trim().substring (0, 60);
    return kept.isEmpty() ? juce::String ("My Skin") : kept;
}

juce::File chooseSkinTemplateFolder (const juce::File& skins, const juce::String& name)
{
    auto folder = skins.getChildFile (name);

    // Each candidate is built from name, not from the previous one, so the sequence is "My Skin",
    // "My Skin 2", "My Skin 3". Any existing file or folder counts as taken, even an empty folder.
    for (int k = 2; folder.exists(); ++k)
        folder = skins.getChildFile (name + " " + juce::String (k));

    return folder;
}

void onSkinTemplateNameChosen (int result, const juce::Component::SafePointer<juce::Component>& editor,
                               const juce::String& nameFieldText, const SkinTemplateExportServices& services)
{
    // Results other than 1 end the export silently. The SafePointer turns null when the editor is
    // deleted while the name is being asked for, and nothing is written then either.
    if (result != 1 || editor == nullptr)
        return;

    // An unset requireLibrary lets the export go on; one that returns false ends it with no report
    // from here.
    if (services.requireLibrary && ! services.requireLibrary())
        return;

    const auto name = cleanSkinTemplateName (nameFieldText);
    const auto skins = services.skinsFolder ? services.skinsFolder() : juce::File();
    // The result isn't checked here, because writeSkinTemplateFolder creates the folder with its
    // parents and reports a failure there.
    skins.createDirectory();
    const auto folder = chooseSkinTemplateFolder (skins, name);

    juce::String error;

    if (! writeSkinTemplateFolder (folder, name, error))
    {
        if (services.report)
            services.report (false, "Couldn't export the skin template", error);
        return;
    }

    if (services.layoutPicture)
        writeSkinLayoutPicture (folder, services.layoutPicture());

    // Comes after all writing, so the folder is shown with its contents in place.
    if (services.reveal)
        services.reveal (folder);

    if (services.report)
        services.report (true, "Skin template created",
                         "\"" + folder.getFileName() + "\" is in your Skins folder. Open README.txt and layout.png to get started, "
                         "then replace the placeholder PNGs with your art and pick the skin from Settings > Skin.");
}
