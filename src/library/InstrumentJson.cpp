/*
 * Turns a JSON text into an Instrument through a row of checks, each with its own message: the
 * file's kind and size, its text, the nesting depth, the parse, the top-level shape, then the
 * zones in turn. Zones gather in an instrument that is handed out only at the end, so a failure
 * part way drops everything built so far. Both the description and its samples are classified
 * before use.
 */
#include "library/InstrumentJson.h"

#include "common/JsonValues.h"
#include "common/RegularFile.h"
#include "library/ReaderText.h"

namespace InstrumentJson
{
namespace
{
    // Deeper nesting than any description needs would only exhaust the parser's stack.
    constexpr int maxNesting = 256;

    juce::File resolve (const juce::String& written, const juce::File& folder)
    {
        // With the folder /lib, "/a.wav" stays as it is, while "kit/a.wav" becomes /lib/kit/a.wav.
        if (written.startsWithChar ('/'))
            return juce::File (written);
        // The leading step keeps a name that starts with a tilde from being read as a home folder.
        return folder.getChildFile ("./" + written);
    }

    // Calls read only when the key is present, so a key left out keeps the default that Zone gives
    // the field.
    template <typename Read>
    void readKey (const juce::var& object, const char* key, Read&& read)
    {
        if (JsonValues::isPresent (object, key))
            read (object.getProperty (key, {}));
    }

    Zone readZone (const juce::var& z, const juce::File& sample)
    {
        using namespace JsonValues;
        Zone zone;
        zone.sampleFile = sample;
        readKey (z, "rootNote",   [&] (const juce::var& v) { zone.rootNote = toInt (v); });
        readKey (z, "loNote",     [&] (const juce::var& v) { zone.loNote = toInt (v); });
        readKey (z, "hiNote",     [&] (const juce::var& v) { zone.hiNote = toInt (v); });
        readKey (z, "loVelocity", [&] (const juce::var& v) { zone.loVelocity = toInt (v); });
        readKey (z, "hiVelocity", [&] (const juce::var& v) { zone.hiVelocity = toInt (v); });
        // A negative number is stored as 0, so -3 gives 0.
        readKey (z, "roundRobin", [&] (const juce::var& v) { zone.roundRobin = std::max (0, toInt (v)); });
        readKey (z, "name",       [&] (const juce::var& v) { zone.name = toText (v); });
        // The SFZ reader stores its volume through the same Zone function, so gains from both
        // formats are treated alike.
        readKey (z, "gainDb",     [&] (const juce::var& v) { zone.gainDb = Zone::storedGainDb (toDouble (v)); });
        readKey (z, "pan",        [&] (const juce::var& v) { zone.pan = Zone::storedPan (toDouble (v)); });

        // A "loop" that is absent or not an object, such as true, is passed over without an error.
        if (const auto loop = z.getProperty ("loop", {}); loop.getDynamicObject() != nullptr)
        {
            readKey (loop, "enabled", [&] (const juce::var& v) { zone.loopEnabled = toBool (v); });
            readKey (loop, "start",   [&] (const juce::var& v) { zone.loopStart = toInt64 (v); });
            readKey (loop, "end",     [&] (const juce::var& v) { zone.loopEnd = toInt64 (v); });
        }
        return zone;
    }
} // namespace

std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error)
{
    error.clear();
    const auto fail = [&error] (const juce::String& message)
    {
        error = message;
        return std::unique_ptr<Instrument>();
    };

    // An empty File counts as missing without being classified. Only tooLarge has a message of its
    // own; the other kinds that aren't regular end as "not found" below.
    const auto kind = file == juce::File() ? RegularFile::Kind::missing : RegularFile::classify (file, RegularFile::textCap);
    if (kind == RegularFile::Kind::tooLarge)
        return fail ("Instrument file is too large to read: " + file.getFullPathName());

    const auto text = kind == RegularFile::Kind::regular ? ReaderText::read (file) : std::nullopt;
    if (! text.has_value())
        return fail ("Instrument file not found: " + file.getFullPathName());

    // Has to come before the parse, which is the step the limit protects.
    if (! JsonValues::nestingWithinLimit (*text, maxNesting))
        return fail ("Failed to parse JSON: the text is nested too deeply");

    juce::var json;
    if (const auto parsed = juce::JSON::parse (*text, json); parsed.failed())
        return fail ("Failed to parse JSON: " + parsed.getErrorMessage());

    if (json.getDynamicObject() == nullptr)
        return fail ("Instrument JSON must be an object at the top level.");

    // The array belongs to json, which must therefore outlive the loop below.
    const auto* zones = json.getProperty ("zones", {}).getArray();
    if (zones == nullptr)
        return fail ("Instrument JSON must contain a \"zones\" array.");

    auto instrument = std::make_unique<Instrument>();
    instrument->name = JsonValues::toText (json.getProperty ("name", {}));
    // Without a usable name, "piano.json" gives "piano".
    if (instrument->name.isEmpty())
        instrument->name = file.getFileNameWithoutExtension();

    const auto folder = file.getParentDirectory();
    for (const auto& z : *zones)
    {
        // An entry that is no object, such as a number, is skipped rather than failing the file;
        // if nothing else is listed, the check after the loop reports it.
        if (z.getDynamicObject() == nullptr)
            continue;

        const auto written = JsonValues::toText (z.getProperty ("file", {}));
        if (written.isEmpty())
            return fail ("A zone is missing its \"file\" property.");

        const auto sample = resolve (written, folder);
        if (RegularFile::classify (sample, RegularFile::mediaCap) != RegularFile::Kind::regular)
            return fail ("Sample file not found: " + sample.getFullPathName());

        instrument->zones.push_back (readZone (z, sample));
    }

    if (instrument->zones.empty())
        return fail ("Instrument JSON contained no valid zones.");

    return instrument;
}
} // namespace InstrumentJson
