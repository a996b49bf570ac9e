#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <optional>

/*  A skin: a folder of PNG pictures that replace the look of knobs, buttons, tabs, dropdowns,
    checkboxes and the window background, described by "skin.json". A skin never changes colours,
    fonts or layout. Whatever in a skin can be passed over becomes a warning ending in
    " - ignored" and the rest still loads; only a missing folder, a missing or oversized
    "skin.json" and a few reader refusals stop a load.

    A Skin is built once by the loader and never changed afterwards, so it is shared freely as
    std::shared_ptr<const Skin> while a newer one replaces it elsewhere.
*/

/** One picture at 1x and at "@2x"; either may be null. */
struct SkinImagePair
{
    juce::Image normalScale, doubleScale;

    bool isPresent() const noexcept { return normalScale.isValid() || doubleScale.isValid(); }
};

struct SkinKnob
{
    SkinImagePair body, pointer;
};

struct SkinControl
{
    SkinImagePair normal, over, down, on;
    int slice = 0;   ///< width in 1x pixels of the border that is not stretched, 0..64
};

/** What skin.json says, before any picture is loaded. */
struct SkinSpec
{
    struct KnobFiles
    {
        juce::String body, pointer;
    };

    struct ControlFiles
    {
        juce::String normal, over, down, on;
        int slice = 0;
    };

    int formatVersion = 1;
    juce::String name, author;
    juce::String backgroundFile;
    std::map<juce::String, KnobFiles> knobs;
    std::map<juce::String, ControlFiles> controls;
    juce::StringArray warnings;
};

struct Skin
{
    static constexpr int maxTextLength = 80;
    static constexpr int maxKnobEntries = 128;
    static constexpr juce::int64 maxJsonBytes = 262144;
    static constexpr juce::int64 maxPngBytes = 8388608;
    static constexpr int maxPictureSide = 4096;

    /** The pixels one load decodes at most, all pictures together: ten times the starter skin.
        Without it a skin.json could name one 4096 x 4096 file from every knob and control.
    */
    static constexpr juce::int64 maxPixelsPerLoad = (juce::int64) 64 << 20;

    juce::String name, author;
    juce::StringArray warnings;
    SkinImagePair background;
    std::map<juce::String, SkinKnob> knobs;
    std::map<juce::String, SkinControl> controls;

    /** The control of that kind, or null. */
    const SkinControl* findControl (const juce::String& kind) const;

    /** The knob entry called name when there is one (and name isn't empty), else the one called
        fallback, else null.
    */
    const SkinKnob* findKnob (const juce::String& name, const juce::String& fallback) const;

    /** The skin in folder, or empty with error set. On success error is left as it was. */
    static std::shared_ptr<Skin> loadFromFolder (const juce::File& folder, juce::String& error);
};

/** Reads skin.json's text: empty with error set when the skin is refused, else the SkinSpec with its
    warnings (error untouched).
*/
std::optional<SkinSpec> parseSkinJson (const juce::String& text, juce::String& error);

/** The file name value holds, or empty after adding a warning about what to spec's warnings. */
juce::String checkSkinFileName (SkinSpec& spec, const juce::var& value, const juce::String& what);

bool isValidKnobName (const juce::String& name);
bool isControlKind (const juce::String& kind);
bool isPlainPngName (const juce::String& name);

/** A letter or digit of any script, whatever locale the process runs in. */
bool isSkinNameCharacter (juce::juce_wchar c);

/** folder/fileName and its "@2x" variant. */
SkinImagePair loadSkinImagePair (const juce::File& folder, const juce::String& fileName,
                                 juce::StringArray& warnings);

/** One PNG under the size limits, or null (with a warning unless the file doesn't exist). */
juce::Image loadSkinPng (const juce::File& file, juce::StringArray& warnings);

/** A sum over the folder's ".png" and ".json" files of their times, sizes and name hashes, which
    changes in practice with any save, rename, addition or removal; 0 for a missing folder.
*/
juce::int64 skinFolderFingerprint (const juce::File& folder);
