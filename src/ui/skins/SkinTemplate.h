#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/*  The starter skin: a placeholder picture for every skinnable piece at 1x and "@2x", a
    skin.json naming them all and a README.txt explaining the format. A designer replaces the
    placeholders with art. The exported pictures carry their labels so that each file shows what it
    is; the build writes the same pictures without them as the finished skin the program ships,
    since a label stretched across a control would run through the control's own text.
*/
struct Piece
{
    juce::String stem;                              ///< the file name without ".png"
    std::function<juce::Image (float scale)> painter;
};

/** The 16 placeholders in the order they are written; unlabelled, the same pictures with no text. */
std::vector<Piece> allPieces (bool labelled = true);

juce::String skinTemplateJson (const juce::String& name);
juce::String skinTemplateReadme();

/** Writes the starter folder (everything but "layout.png") into folder, which must be missing or
    empty, with the pictures of allPieces (labelled). False with error set; pictures already written stay.
*/
bool writeSkinTemplateFolder (const juce::File& folder, const juce::String& name, juce::String& error,
                              bool labelled = true);

/** folder/"layout.png" when picture is valid; false otherwise. */
bool writeSkinLayoutPicture (const juce::File& folder, const juce::Image& picture);

bool writePngFile (const juce::File& file, const juce::Image& picture);

/** The export dialog's name as a folder and skin name: letters, digits, spaces, "-" and "_" only,
    trimmed, at most 60 characters, "My Skin" when nothing is left.
*/
juce::String cleanSkinTemplateName (const juce::String& text);

/** skins/name, or skins/(name + " 2"), " 3" ... : the first that doesn't exist. */
juce::File chooseSkinTemplateFolder (const juce::File& skins, const juce::String& name);

/** What the export needs from the editor and the library, which this layer cannot reach itself. */
struct SkinTemplateExportServices
{
    std::function<bool()> requireLibrary;                 ///< true when a library root is set (it may ask)
    std::function<juce::File()> skinsFolder;
    std::function<juce::Image()> layoutPicture;           ///< the labelled picture of the editor
    std::function<void (const juce::File&)> reveal;       ///< shows the folder in the file browser
    std::function<void (bool success, const juce::String& title, const juce::String& message)> report;
};

/** The export alert's callback: with result 1 and the editor still open, writes the starter
    folder for the chosen name into the library's Skins folder and reports the outcome.
*/
void onSkinTemplateNameChosen (int result, const juce::Component::SafePointer<juce::Component>& editor,
                               const juce::String& nameFieldText, const SkinTemplateExportServices& services);
