/*
 * Turns a skin folder into a Skin in two stages: skin.json is parsed into a SkinSpec of checked
 * names, then the pictures it names are read and decoded. Trouble with the folder or with
 * skin.json as a whole fills the error text and ends the load with nothing, while trouble with a
 * single entry or picture adds a warning and the load goes on. One PictureReader serves the whole
 * load, so background, knobs and controls share its cache and its pixel total. The folder
 * fingerprint stands apart from loading and gives a number to compare for noticing changed files.
 */
#include "ui/skins/Skin.h"

#include "common/JsonValues.h"
#include "common/OutsideText.h"
#include "common/RegularFile.h"

#include <png.h>

#include <cstring>
#include <cwctype>
#include <vector>
#include <sys/stat.h>
#include <locale.h>

namespace
{
// Starts with a space so that it can be joined straight onto a message.
const juce::String ignored (" - ignored");

// skin.json never needs more than three levels; anything this deep is hostile text.
constexpr int maxJsonNesting = 32;

juce::String quoted (const juce::String& s)
{
    return "\"" + s + "\"";
}

// The framework's letter test asks the process locale, and the program runs in the C locale,
// where no letter outside ASCII counts. A locale object of its own answers for every script.
locale_t unicodeLocale()
{
    // Created on the first call and kept for the life of the program, so callers must not free it.
    static const locale_t locale = newlocale (LC_CTYPE_MASK, "C.UTF-8", locale_t {});
    return locale;
}
} // namespace

bool isSkinNameCharacter (juce::juce_wchar c)
{
    // The locale is null where the system can't supply C.UTF-8; the framework's narrower test then
    // decides.
    if (auto locale = unicodeLocale())
        return iswalnum_l ((wint_t) c, locale) != 0;

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

// Length is counted in characters, not bytes. Only letters and digits pass, so "Big2" is valid
// while "Big Knob" fails on its space.
bool isValidKnobName (const juce::String& name)
{
    const auto length = name.length();

    if (length < 1 || length > 64)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isSkinNameCharacter (*p))
            return false;

    return true;
}

// The comparison is case sensitive, so "Button" is refused. The warning in readControls spells out
// the same four words and has to change together with this list.
bool isControlKind (const juce::String& kind)
{
    return kind == "button" || kind == "tab" || kind == "checkbox" || kind == "dropdown";
}

// The allowed characters leave out slash and backslash, so a name that passes can't lead
// getChildFile into another folder. "knob-1.PNG" passes; ".png" fails on its leading dot, "a..png"
// on the double dot and "art/knob.png" on the slash.
bool isPlainPngName (const juce::String& name)
{
    const auto length = name.length();

    if (length < 1 || length > 96 || ! name.endsWithIgnoreCase (".png")
        || name.startsWithChar ('.') || name.contains (".."))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (! (c == ' ' || c == '-' || c == '.' || c == '_' || isSkinNameCharacter (c)))
            return false;
    }

    return true;
}

// Gives back the name unchanged, or an empty string after adding a warning. The code that follows
// treats an empty name as a picture that was not set, so one bad name doesn't cost the entry its
// other pictures.
juce::String checkSkinFileName (SkinSpec& spec, const juce::var& value, const juce::String& what)
{
    if (! value.isString())
    {
        spec.warnings.add (what + " must be a file name" + ignored);
        return {};
    }

    const auto name = value.toString();

    if (isPlainPngName (name))
        return name;

    spec.warnings.add (what + " " + quoted (name) + " isn't a plain .png file name in the skin folder" + ignored);
    return {};
}

namespace
{
void readKnobs (SkinSpec& spec, const juce::var& value)
{
    auto* object = value.getDynamicObject();

    if (object == nullptr || value.isArray())
    {
        spec.warnings.add (quoted ("knobs") + " must be an object" + ignored);
        return;
    }

    for (const auto& entry : object->getProperties())
    {
        const auto key = entry.name.toString();

        // Only stored entries count towards the limit, since the map grows at the end of the loop
        // body; entries skipped with a warning use up no place. Returning here gives one warning
        // for the whole remainder instead of one for each entry.
        if ((int) spec.knobs.size() >= Skin::maxKnobEntries)
        {
            spec.warnings.add ("Too many knob entries (the limit is " + juce::String (Skin::maxKnobEntries)
                               + ") - the rest were ignored");
            return;
        }

        if (! isValidKnobName (key))
        {
            spec.warnings.add ("Knob entry " + quoted (key) + " isn't a valid name" + ignored);
            continue;
        }

        auto* fields = entry.value.getDynamicObject();

        if (fields == nullptr || entry.value.isArray())
        {
            spec.warnings.add ("Knob entry " + quoted (key) + " must be an object" + ignored);
            continue;
        }

        SkinSpec::KnobFiles files;

        for (const auto& field : fields->getProperties())
        {
            const auto fieldName = field.name.toString();

            if (fieldName == "body")
                files.body = checkSkinFileName (spec, field.value, "Knob " + quoted (key) + " body");
            else if (fieldName == "pointer")
                files.pointer = checkSkinFileName (spec, field.value, "Knob " + quoted (key) + " pointer");
            else
                spec.warnings.add ("Knob " + quoted (key) + " has an unknown field " + quoted (fieldName) + ignored);
        }

        // Either picture alone is enough to keep the entry. One left with no usable name is
        // dropped, so it takes no place under the limit.
        if (files.body.isNotEmpty() || files.pointer.isNotEmpty())
            spec.knobs[key] = files;
    }
}

// Works like readKnobs but needs no entry limit: isControlKind lets four keys through, so the map
// can't grow beyond four.
void readControls (SkinSpec& spec, const juce::var& value)
{
    auto* object = value.getDynamicObject();

    if (object == nullptr || value.isArray())
    {
        spec.warnings.add (quoted ("controls") + " must be an object" + ignored);
        return;
    }

    for (const auto& entry : object->getProperties())
    {
        const auto key = entry.name.toString();

        if (! isControlKind (key))
        {
            spec.warnings.add ("Control " + quoted (key) + " isn't one of button, tab, checkbox, dropdown" + ignored);
            continue;
        }

        auto* fields = entry.value.getDynamicObject();

        if (fields == nullptr || entry.value.isArray())
        {
            spec.warnings.add ("Control " + quoted (key) + " must be an object" + ignored);
            continue;
        }

        SkinSpec::ControlFiles files;

        for (const auto& field : fields->getProperties())
        {
            const auto fieldName = field.name.toString();
            const auto what = "Control " + quoted (key) + " " + fieldName;

            if (fieldName == "normal")
                files.normal = checkSkinFileName (spec, field.value, what);
            else if (fieldName == "over")
                files.over = checkSkinFileName (spec, field.value, what);
            else if (fieldName == "down")
                files.down = checkSkinFileName (spec, field.value, what);
            else if (fieldName == "on")
                files.on = checkSkinFileName (spec, field.value, what);
            else if (fieldName == "slice")
                files.slice = JsonValues::clampNumber (JsonValues::toInt (field.value), 0, 64);
            else
                spec.warnings.add ("Control " + quoted (key) + " has an unknown field " + quoted (fieldName) + ignored);
        }

        // A slice by itself doesn't keep an entry, as it only describes how a picture is
        // stretched.
        if (files.normal.isNotEmpty() || files.over.isNotEmpty() || files.down.isNotEmpty() || files.on.isNotEmpty())
            spec.controls[key] = files;
    }
}
} // namespace

// Works on the text alone and doesn't look for the files it names. An empty result comes with
// error set; a returned spec may still carry warnings about parts that were left out.
std::optional<SkinSpec> parseSkinJson (const juce::String& text, juce::String& error)
{
    // Has to come before the parser, which calls itself for each level of nesting and could run
    // out of stack on very deep text.
    if (! JsonValues::nestingWithinLimit (text, maxJsonNesting))
    {
        error = "skin.json isn't valid JSON: it is nested too deeply";
        return std::nullopt;
    }

    juce::var root;
    const auto parsed = juce::JSON::parse (text, root);

    // The framework's reader takes only an object or an array at the top; a lone value that
    // parses on its own is valid JSON that isn't an object.
    if (parsed.failed() && ! juce::JSON::fromString (text).isVoid())
    {
        error = "skin.json must contain a single JSON object";
        return std::nullopt;
    }

    if (parsed.failed())
    {
        error = "skin.json isn't valid JSON: " + parsed.getErrorMessage();
        return std::nullopt;
    }

    auto* object = root.getDynamicObject();

    if (object == nullptr || root.isArray())
    {
        error = "skin.json must contain a single JSON object";
        return std::nullopt;
    }

    SkinSpec spec;

    // The version is settled before other settings are read, wherever it stands in the file, so a
    // newer skin is refused with one clear message instead of a list of unknown settings. 1 goes
    // on, 2 is too new and 0 is invalid; without the property the spec keeps its default.
    if (object->hasProperty ("formatVersion"))
    {
        const auto v = JsonValues::toInt (object->getProperty ("formatVersion"));

        if (v >= 2)
        {
            error = "This skin was made for a newer version of VESK (skin format " + juce::String (v)
                  + ", this VESK reads format " + juce::String (1) + ")";
            return std::nullopt;
        }

        if (v <= 0)
        {
            error = "skin.json has an invalid formatVersion";
            return std::nullopt;
        }

        spec.formatVersion = v;
    }

    for (const auto& property : object->getProperties())
    {
        const auto key = property.name.toString();

        // Already handled above; without this skip it would be reported as an unknown setting.
        if (key == "formatVersion")
            continue;

        // Name and author are cut to maxTextLength without a warning. A name left empty is
        // replaced by the folder's name in loadFromFolder.
        if (key == "name")
            spec.name = JsonValues::toText (property.value).substring (0, Skin::maxTextLength);
        else if (key == "author")
            spec.author = JsonValues::toText (property.value).substring (0, Skin::maxTextLength);
        else if (key == "background")
            spec.backgroundFile = checkSkinFileName (spec, property.value, "background");
        else if (key == "knobs")
            readKnobs (spec, property.value);
        else if (key == "controls")
            readControls (spec, property.value);
        else
            spec.warnings.add ("Unknown setting " + quoted (key) + ignored);
    }

    return spec;
}

// Null means that the skin has no picture for this kind. The pointer leads into the skin's own
// map, so it must not outlive the skin.
const SkinControl* Skin::findControl (const juce::String& kind) const
{
    const auto found = controls.find (kind);
    return found != controls.end() ? &found->second : nullptr;
}

// Tries the knob's own name first and then the fallback; a name the skin doesn't have ends up at
// the fallback just as an empty one does. The result is null when neither is found, and otherwise
// points into the skin's map.
const SkinKnob* Skin::findKnob (const juce::String& knobName, const juce::String& fallback) const
{
    if (knobName.isNotEmpty())
    {
        const auto found = knobs.find (knobName);
        if (found != knobs.end())
            return &found->second;
    }

    const auto found = knobs.find (fallback);
    return found != knobs.end() ? &found->second : nullptr;
}

namespace
{
/*  The pictures of one load. Each distinct file is read and decoded once, however many entries
    name it, and the load stops decoding at a total pixel count far above any real skin.
*/
class PictureReader
{
public:
    // Failures and absent files are remembered as well as pictures, so a file is tried once per
    // reader. juce::Image is a counted reference, so entries naming the same file share one set of
    // pixels.
    juce::Image load (const juce::File& file, juce::StringArray& warnings)
    {
        const auto key = file.getFullPathName();
        const auto known = results.find (key);

        if (known != results.end())
        {
            // The same warning again, so that every entry that names the file reports it.
            if (known->second.warning.isNotEmpty())
                warnings.add (known->second.warning);
            return known->second.image;
        }

        auto& result = results[key];
        result = read (file);

        if (result.warning.isNotEmpty())
            warnings.add (result.warning);

        return result.image;
    }

private:
    // Holds a picture or a warning, or neither when no such file exists; loadPair decides whether
    // that absence is worth a warning.
    struct Result
    {
        juce::Image image;
        juce::String warning;
    };

    // PNG stores its numbers with the highest byte first: 00 00 01 00 gives 256. Four bytes must
    // be readable at p. Each byte is widened before the shift, because a first byte of 128 or more
    // would overflow a signed int.
    static juce::uint32 bigEndian32 (const juce::uint8* p) noexcept
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
    }

    /*  libpng's own reader rather than the framework's: the framework's error handler returns
        into libpng instead of jumping out, so the first damaged chunk of a file crashes the
        program. libpng's simplified reader recovers from every error itself.
    */
    static juce::Image decodePng (const juce::uint8* data, size_t size)
    {
        // libpng requires a zeroed structure with the version filled in before reading begins.
        png_image png;
        std::memset (&png, 0, sizeof (png));
        png.version = PNG_IMAGE_VERSION;

        if (png_image_begin_read_from_memory (&png, data, size) == 0)
            return {};

        if (png.width == 0 || png.height == 0
            || png.width > (juce::uint32) Skin::maxPictureSide || png.height > (juce::uint32) Skin::maxPictureSide)
        {
            // Once the header has been read, libpng holds memory for this image, so leaving before
            // the read is finished has to release it.
            png_image_free (&png);
            return {};
        }

        // Chosen between the two libpng calls, this makes the second one convert any kind of PNG,
        // such as grey or palette pictures, to four bytes per pixel. The buffer below is sized for
        // exactly that.
        png.format = PNG_FORMAT_BGRA;
        const auto width = (int) png.width, height = (int) png.height;
        std::vector<juce::uint8> pixels ((size_t) width * (size_t) height * 4);

        if (png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) == 0)
        {
            png_image_free (&png);
            return {};
        }

        // The pixels aren't cleared first because the loops below write every one of them.
        juce::Image image (juce::Image::ARGB, width, height, false);
        const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            const auto* source = pixels.data() + (size_t) y * (size_t) width * 4;

            for (int x = 0; x < width; ++x, source += 4)
            {
                // The bytes arrive as blue, green, red, alpha, while the constructor takes alpha,
                // red, green, blue. PNG keeps colours independent of alpha but the framework's
                // ARGB images expect them multiplied by it; without that step, half-transparent
                // edges would be drawn too bright.
                juce::PixelARGB pixel (source[3], source[2], source[1], source[0]);
                pixel.premultiply();
                *reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (x, y)) = pixel;
            }
        }

        return image;
    }

    // The checks run from cheap to costly: kind of file, size in bytes, signature, size in the
    // header, running total and only then decoding. Each refusal returns an empty image with its
    // own warning, except for a file that isn't there.
    Result read (const juce::File& file)
    {
        const auto fileName = file.getFileName();
        // Shifting by 20 turns bytes into whole megabytes for the message: 16777216 would read as
        // 16.
        const auto tooLarge = fileName + " is larger than " + juce::String (Skin::maxPngBytes >> 20) + " MB" + ignored;
        const auto tooManyPixels = fileName + " is larger than " + juce::String (Skin::maxPictureSide) + " x "
                                 + juce::String (Skin::maxPictureSide) + " pixels" + ignored;
        const auto unreadable = "Couldn't read " + fileName + ignored;

        // Absence is silent here because loadPair also asks for an @2x file, which a skin may well
        // not have.
        switch (RegularFile::classify (file, Skin::maxPngBytes))
        {
            case RegularFile::Kind::missing:
            case RegularFile::Kind::folder:   return {};
            case RegularFile::Kind::tooLarge: return { {}, tooLarge };
            case RegularFile::Kind::special:
            case RegularFile::Kind::unreadable: return { {}, unreadable };
            case RegularFile::Kind::regular:  break;
        }

        auto stream = RegularFile::open (file, Skin::maxPngBytes);

        if (stream == nullptr)
            return { {}, unreadable };

        // Never more than the limit and one byte, even when the file grows meanwhile.
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes, (ssize_t) Skin::maxPngBytes + 1);

        // The one extra byte tells a file of exactly the limit, which passes, from a longer one.
        if ((juce::int64) bytes.getSize() > Skin::maxPngBytes)
            return { {}, tooLarge };

        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        const auto size = bytes.getSize();

        // The size test comes first so that the three letters can be read. They are enough to give
        // other file formats their own message; libpng checks the full signature when it decodes.
        if (size < 4 || data[1] != 'P' || data[2] != 'N' || data[3] != 'G')
            return { {}, fileName + " isn't a valid PNG" + ignored };

        // The header's size, read before decoding: a tiny file may claim a picture of billions of
        // pixels, and the decoder would ask for all of that memory first.
        juce::int64 pixels = 0;

        // The signature takes 8 bytes, the first chunk's length 4 and its type 4, which puts the
        // type at 12, the width at 16 and the height at 20, so 24 bytes are needed. If the header
        // isn't found here, pixels stays 0 and decodePng decides.
        if (size >= 24 && std::memcmp (data + 12, "IHDR", 4) == 0)
        {
            const auto width = bigEndian32 (data + 16), height = bigEndian32 (data + 20);

            if (width > (juce::uint32) Skin::maxPictureSide || height > (juce::uint32) Skin::maxPictureSide)
                return { {}, tooManyPixels };

            pixels = (juce::int64) width * (juce::int64) height;

            // The total is tested before anything is added, so a refused picture uses up nothing
            // and a smaller one may still fit. With a limit of 100 and 90 already decoded, a 4 x 4
            // picture is refused but a 2 x 5 one is accepted.
            if (pixelsDecoded + pixels > Skin::maxPixelsPerLoad)
                return { {}, fileName + " goes past the skin's total picture size" + ignored };
        }

        auto image = decodePng (data, size);

        if (! image.isValid())
            return { {}, fileName + " couldn't be decoded as a PNG" + ignored };

        if (image.getWidth() > Skin::maxPictureSide || image.getHeight() > Skin::maxPictureSide)
            return { {}, tooManyPixels };

        // Counted only after a successful decode, so damaged files don't use up the total. A
        // repeated file is answered from the cache in load and isn't counted twice.
        pixelsDecoded += (juce::int64) image.getWidth() * image.getHeight();
        return { image, {} };
    }

    std::map<juce::String, Result> results;
    juce::int64 pixelsDecoded = 0;
};

SkinImagePair loadPair (PictureReader& reader, const juce::File& folder, const juce::String& fileName,
                        juce::StringArray& warnings)
{
    SkinImagePair pair;
    const auto file = folder.getChildFile (fileName);
    pair.normalScale = reader.load (file, warnings);

    const auto dot = fileName.lastIndexOfChar ('.');
    const auto stem = dot >= 0 ? fileName.substring (0, dot) : fileName;
    pair.doubleScale = reader.load (folder.getChildFile (stem + "@2x.png"), warnings);

    // A file that exists but couldn't be used has already been reported by the reader, so this
    // warning is kept for one that isn't there.
    if (! pair.isPresent() && ! file.existsAsFile())
        warnings.add (fileName + " was listed in skin.json but isn't in the skin folder" + ignored);

    return pair;
}

// An empty name means the picture wasn't set or its name was refused with a warning, so nothing
// more is reported.
SkinImagePair loadIfNamed (PictureReader& reader, const juce::File& folder, const juce::String& fileName,
                           juce::StringArray& warnings)
{
    return fileName.isNotEmpty() ? loadPair (reader, folder, fileName, warnings) : SkinImagePair {};
}
} // namespace

// Uses a reader of its own, so the cache and the pixel total start afresh with each call.
SkinImagePair loadSkinImagePair (const juce::File& folder, const juce::String& fileName, juce::StringArray& warnings)
{
    PictureReader reader;
    return loadPair (reader, folder, fileName, warnings);
}

// Looks for no @2x partner, and a missing file gives an invalid image without a warning.
juce::Image loadSkinPng (const juce::File& file, juce::StringArray& warnings)
{
    PictureReader reader;
    return reader.load (file, warnings);
}

// Returns null with error set when the folder or skin.json can't be used. Pictures never make the
// load fail: a skin whose pictures were all refused is still returned, with the reasons in its
// warnings.
std::shared_ptr<Skin> Skin::loadFromFolder (const juce::File& folder, juce::String& error)
{
    if (! folder.isDirectory())
    {
        error = "The skin folder doesn't exist";
        return {};
    }

    const auto jsonFile = folder.getChildFile ("skin.json");
    const auto kind = RegularFile::classify (jsonFile, maxJsonBytes);

    if (kind == RegularFile::Kind::tooLarge)
    {
        error = "skin.json is too large";
        return {};
    }

    std::unique_ptr<juce::FileInputStream> stream;

    if (kind == RegularFile::Kind::regular)
        stream = RegularFile::open (jsonFile, maxJsonBytes);

    if (stream == nullptr)
    {
        // Only a skin.json that isn't there is "no skin.json"; one that is there says what is wrong.
        const auto problem = RegularFile::problem (jsonFile, maxJsonBytes);
        // The problem is looked up after the attempt to open, so it may come back empty although
        // there is no stream. That case takes the first message, since the second would break off
        // after "folder".
        error = kind == RegularFile::Kind::missing || kind == RegularFile::Kind::folder || problem.isEmpty()
                    ? "There's no skin.json in the " + quoted (folder.getFileName()) + " folder"
                    : "skin.json in the " + quoted (folder.getFileName()) + " folder " + problem;
        return {};
    }

    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes, (ssize_t) maxJsonBytes + 1);

    // The size is tested again on the bytes actually read, because the file may have grown since
    // it was classified.
    if ((juce::int64) bytes.getSize() > maxJsonBytes)
    {
        error = "skin.json is too large";
        return {};
    }

    const auto text = OutsideText::decode (bytes);
    if (! text.has_value())
    {
        error = "skin.json isn't valid JSON: it isn't UTF-8 text";
        return {};
    }

    auto spec = parseSkinJson (*text, error);

    if (! spec)
        return {};

    auto skin = std::make_shared<Skin>();
    skin->name = spec->name.isNotEmpty() ? spec->name : folder.getFileName().substring (0, maxTextLength);
    skin->author = spec->author;
    // The parser's warnings go in first; the picture loads below append theirs to the same list.
    skin->warnings = spec->warnings;

    // Must serve all the loads below, or the pixel total would start again for each. Background
    // comes first, then knobs, then controls, so the later ones go without when the total runs
    // out.
    PictureReader reader;
    skin->background = loadIfNamed (reader, folder, spec->backgroundFile, skin->warnings);

    for (const auto& [knobName, files] : spec->knobs)
    {
        SkinKnob knob;
        knob.body = loadIfNamed (reader, folder, files.body, skin->warnings);
        knob.pointer = loadIfNamed (reader, folder, files.pointer, skin->warnings);

        // An entry with no picture left is dropped, so that findKnob moves on to the fallback
        // instead of returning an empty knob. Controls are filtered the same way below.
        if (knob.body.isPresent() || knob.pointer.isPresent())
            skin->knobs[knobName] = knob;
    }

    for (const auto& [kindName, files] : spec->controls)
    {
        SkinControl control;
        control.normal = loadIfNamed (reader, folder, files.normal, skin->warnings);
        control.over = loadIfNamed (reader, folder, files.over, skin->warnings);
        control.down = loadIfNamed (reader, folder, files.down, skin->warnings);
        control.on = loadIfNamed (reader, folder, files.on, skin->warnings);
        control.slice = files.slice;

        if (control.normal.isPresent() || control.over.isPresent() || control.down.isPresent() || control.on.isPresent())
            skin->controls[kindName] = control;
    }

    return skin;
}

// Only equality of two results means anything. A missing folder gives 0, while the sum for an
// existing one starts at 1, so an empty folder differs from a missing one. The files' values are
// added up, so the order in which the folder lists them doesn't matter.
juce::int64 skinFolderFingerprint (const juce::File& folder)
{
    if (! folder.isDirectory())
        return 0;

    // Unsigned, so that the sum wraps instead of overflowing.
    juce::uint64 h = 1;

    // Subfolders aren't entered, which matches the picture names: they can't contain a path.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        const auto dot = name.lastIndexOfChar ('.');

        if (dot < 0)
            continue;

        const auto extension = name.substring (dot);

        // Every .png and .json file counts, whether or not skin.json names it, so an @2x picture
        // added later is noticed too.
        if (! (extension.equalsIgnoreCase (".png") || extension.equalsIgnoreCase (".json")))
            continue;

        // The framework reads modification times in whole seconds here, which would hide a second
        // save of the same size within the same second; the file system keeps nanoseconds.
        juce::uint64 t = 0, s = (juce::uint64) entry.getFileSize();
        struct stat info;

        // If this call fails, the time stays 0 and the framework's size is kept, so the file still
        // counts.
        if (::stat (entry.getFile().getFullPathName().toRawUTF8(), &info) == 0)
        {
            // Seconds and nanoseconds are joined into milliseconds: 5 s and 250000000 ns give
            // 5250.
            t = (juce::uint64) ((juce::int64) info.st_mtim.tv_sec * 1000 + (juce::int64) info.st_mtim.tv_nsec / 1000000);
            s = (juce::uint64) info.st_size;
        }

        const auto n = (juce::uint64) name.hashCode64();
        // The different factors keep small changes from cancelling out. A file one byte longer and
        // one millisecond older would leave a plain sum unchanged; here it moves by 17 - 1 = 16.
        // The name's hash makes a rename count as well.
        h += t + 17u * s + 31u * n;
    }

    return (juce::int64) h;
}
