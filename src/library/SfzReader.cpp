#include "library/SfzReader.h"

#include "common/JsonValues.h"
#include "common/RegularFile.h"
#include "library/ReaderText.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace SfzReader
{
namespace
{
    // The leading number of a value: after blanks and one sign, the digits (and for a decimal the
    // fraction and exponent); 0 when there are none. Only the prefix is looked at.
    struct LeadingNumber
    {
        explicit LeadingNumber (const juce::String& text) : p (text.getCharPointer().findEndOfWhitespace()) {}

        template <typename Int>
        Int integer()
        {
            const auto negative = sign();
            double magnitude = 0.0;
            for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
                magnitude = std::min (magnitude * 10.0 + (double) (c - '0'), 1.0e300);
            return JsonValues::truncate<Int> (negative ? -magnitude : magnitude);
        }

        double decimal()
        {
            const auto negative = sign();
            std::string number;

            // Digits past a few hundred can't change a double except through the exponent they
            // stand for, so only that many are kept (leading zeros of the whole part not at all).
            const auto digits = [&] (bool whole)
            {
                auto any = false;
                for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
                {
                    any = true;
                    if ((whole && number.empty() && c == '0') || number.size() >= 400)
                    {
                        if (whole && ! number.empty())
                            number += '0'; // keeps the magnitude; the result is infinite anyway
                        continue;
                    }
                    number += (char) c;
                }
                return any;
            };

            auto any = digits (true);
            if (number.empty())
                number = "0";

            if (*p == '.')
            {
                ++p;
                number += '.';
                any = digits (false) || any;
            }

            if (! any)
                return 0.0;

            if (*p == 'e' || *p == 'E')
            {
                auto q = p + 1;
                std::string exponent = "e";
                if (*q == '+' || *q == '-')
                    exponent += (char) *q++;
                if (*q >= '0' && *q <= '9')
                {
                    // An exponent of more than a few digits is past the range of a double.
                    for (auto c = *q; c >= '0' && c <= '9'; c = *++q)
                        if (exponent.size() < 8)
                            exponent += (char) c;
                    number += exponent;
                }
            }

            // The framework's reader does not depend on the locale.
            const auto value = juce::String (number).getDoubleValue();
            return negative ? -value : value;
        }

    private:
        bool sign()
        {
            if (*p == '-' || *p == '+')
                return *p++ == '-';
            return false;
        }

        juce::String::CharPointerType p;
    };

    // An opcode's value as written, and what the zone reads from it, worked out once after the
    // value last changed: a value inherited by every region is parsed once, not once per region.
    struct Value
    {
        std::string text;

        struct Parsed
        {
            juce::String text;
            int note = 60, integer = 0;
            juce::int64 integer64 = 0;
            double number = 0.0;

            // The sample this value names under the base folder of baseVersion.
            int baseVersion = -1;
            juce::File sample;
            bool sampleUsable = false;
        };

        mutable std::optional<Parsed> parsed;
    };

    using OpcodeMap = std::map<std::string, Value>;

    int parseNoteText (const juce::String& raw)
    {
        const auto text = raw.trim();

        if (text.containsOnly ("0123456789-"))
            return LeadingNumber (text).integer<int>();

        if (text.length() < 2)
            return 60;

        static constexpr int semitones[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
        const auto letter = juce::CharacterFunctions::toUpperCase (text[0]);
        if (letter < 'A' || letter > 'G')
            return 60;

        auto semitone = semitones[letter - 'A'];
        auto octaveStart = 1;
        if (text[1] == '#' || text[1] == 's')
        {
            ++semitone;
            octaveStart = 2;
        }
        else if (text[1] == 'b')
        {
            --semitone;
            octaveStart = 2;
        }

        if (octaveStart >= text.length())
            return 60;

        const auto octave = (juce::int64) LeadingNumber (text.substring (octaveStart)).integer<int>();
        return JsonValues::truncate<int> ((double) (octave * 12 + 12 + semitone));
    }

    Value::Parsed& parse (const Value& value)
    {
        if (! value.parsed.has_value())
        {
            Value::Parsed p;
            p.text = juce::String::fromUTF8 (value.text.data(), (int) value.text.size());
            p.note = parseNoteText (p.text);
            p.integer = LeadingNumber (p.text).integer<int>();
            p.integer64 = LeadingNumber (p.text).integer<juce::int64>();
            p.number = LeadingNumber (p.text).decimal();
            value.parsed = std::move (p);
        }
        return *value.parsed;
    }

    // A path as an SFZ writes it: backslashes are separators too; relative paths ("." and ".."
    // steps resolved) hang off the base folder, absolute ones stand as they are.
    juce::File resolvePath (const juce::String& written, const juce::File& base)
    {
        const auto path = written.replaceCharacter ('\\', '/');
        if (path.startsWithChar ('/'))
            return juce::File (path);
        // The leading step keeps a name that starts with a tilde from being read as a home folder.
        return base.getChildFile ("./" + path);
    }

    bool isHeader (const juce::String& token)
    {
        return token.length() >= 3 && token.startsWithChar ('<') && token.endsWithChar ('>');
    }

    // The length of an opcode's name when the token is one (the first "=" after at least one
    // letter, digit or underscore, of any script, and nothing else before it), else 0.
    int opcodeNameLength (const juce::String& token)
    {
        auto length = 0;
        for (auto p = token.getCharPointer(); ! p.isEmpty(); ++p, ++length)
        {
            const auto c = *p;
            if (c == '=')
                return length;
            if (! (c == '_' || juce::CharacterFunctions::isLetterOrDigit (c)))
                return 0;
        }
        return 0;
    }

    enum class Section { none, control, global, master, group, region };

    class Reader
    {
    public:
        explicit Reader (const juce::File& sfz) : file (sfz), sfzFolder (sfz.getParentDirectory()), base (sfzFolder)
        {
            instrument->name = file.getFileNameWithoutExtension();
        }

        void token (const juce::String& t)
        {
            if (isHeader (t))
                return header (t.substring (1, t.length() - 1).toLowerCase());

            if (const auto nameLength = opcodeNameLength (t); nameLength > 0)
            {
                lastName = t.substring (0, nameLength).toLowerCase().toStdString();
                if (current != nullptr)
                    changeValue().text = t.substring (nameLength + 1).toStdString();
                return;
            }

            if (current != nullptr && ! lastName.empty())
            {
                auto& value = changeValue();
                value.text += ' ';
                value.text += t.toStdString();
            }
        }

        std::unique_ptr<Instrument> finish (juce::String& error)
        {
            flushRegion();

            if (! instrument->zones.empty())
                return std::move (instrument);

            if (missingRegions == 0)
                error = "No <region> opcodes found in SFZ file.";
            else
                error = "No usable regions found in SFZ file (" + juce::String (missingRegions)
                        + " region(s) referenced missing or unreadable sample files).";
            return nullptr;
        }

    private:
        // The current map's entry of the last opcode, about to change.
        Value& changeValue()
        {
            if (current == &maps[(size_t) Section::control] && lastName == "default_path")
                baseChanged = true;
            auto& value = (*current)[lastName];
            value.parsed.reset();
            return value;
        }

        void header (const juce::String& name)
        {
            flushRegion();
            lastName.clear();

            static const std::pair<const char*, Section> sections[] {
                { "control", Section::control }, { "global", Section::global }, { "master", Section::master },
                { "group", Section::group }, { "region", Section::region },
            };

            section = Section::none;
            for (const auto& [text, kind] : sections)
                if (name == text)
                    section = kind;

            current = section == Section::none ? nullptr : &maps[(size_t) section];

            // Control and global values accumulate over the file; the others start afresh.
            if (section == Section::master || section == Section::group || section == Section::region)
                current->clear();
        }

        // The value a region sees: its own, else its group's, master's or the global one.
        const Value* find (const std::string& name) const
        {
            for (const auto level : { Section::region, Section::group, Section::master, Section::global })
            {
                const auto& map = maps[(size_t) level];
                if (const auto found = map.find (name); found != map.end())
                    return &found->second;
            }
            return nullptr;
        }

        const Value::Parsed* findParsed (const char* name) const
        {
            const auto* value = find (name);
            return value != nullptr ? &parse (*value) : nullptr;
        }

        void flushRegion()
        {
            if (section != Section::region)
                return;

            const auto* sample = find ("sample");
            if (sample == nullptr)
            {
                ++missingRegions;
                return;
            }

            updateBase();
            auto& parsedSample = parse (*sample);
            if (parsedSample.baseVersion != baseVersion)
            {
                parsedSample.baseVersion = baseVersion;
                parsedSample.sample = parsedSample.text.isEmpty() ? juce::File() : resolvePath (parsedSample.text, base);
                parsedSample.sampleUsable = parsedSample.sample != juce::File()
                                            && RegularFile::classify (parsedSample.sample, RegularFile::mediaCap)
                                                   == RegularFile::Kind::regular;
            }

            if (! parsedSample.sampleUsable)
            {
                ++missingRegions;
                return;
            }

            instrument->zones.push_back (zoneFromOpcodes (parsedSample.sample));
        }

        void updateBase()
        {
            if (! baseChanged)
                return;
            baseChanged = false;
            ++baseVersion;
            const auto& control = maps[(size_t) Section::control];
            const auto found = control.find ("default_path");
            base = found == control.end() ? sfzFolder : resolvePath (parse (found->second).text, sfzFolder);
        }

        Zone zoneFromOpcodes (const juce::File& sample) const
        {
            Zone z;
            z.sampleFile = sample;

            if (const auto* v = findParsed ("key"))
                z.rootNote = z.loNote = z.hiNote = v->note;
            if (const auto* v = findParsed ("lokey"))
                z.loNote = v->note;
            if (const auto* v = findParsed ("hikey"))
                z.hiNote = v->note;
            if (const auto* v = findParsed ("pitch_keycenter"))
                z.rootNote = v->note;
            if (const auto* v = findParsed ("lovel"))
                z.loVelocity = v->integer;
            if (const auto* v = findParsed ("hivel"))
                z.hiVelocity = v->integer;

            if (const auto* v = findParsed ("volume"))
                z.gainDb = Zone::storedGainDb (v->number);
            else if (const auto* g = findParsed ("gain"))
                z.gainDb = Zone::storedGainDb (g->number);

            if (const auto* v = findParsed ("pan"))
                z.pan = JsonValues::clampNumber (v->number / 100.0, -1.0, 1.0);

            if (const auto* v = findParsed ("loop_mode"))
                z.loopEnabled = v->text.containsIgnoreCase ("loop") && ! v->text.equalsIgnoreCase ("no_loop");

            const auto* start = findParsed ("loop_start");
            if (start == nullptr)
                start = findParsed ("loopstart");
            if (start != nullptr)
                z.loopStart = start->integer64;

            const auto* end = findParsed ("loop_end");
            if (end == nullptr)
                end = findParsed ("loopend");
            if (end != nullptr)
                z.loopEnd = end->integer64;

            return z;
        }

        const juce::File file, sfzFolder;
        juce::File base;
        int baseVersion = 0;
        bool baseChanged = true;

        std::array<OpcodeMap, 6> maps; // indexed by Section; none's stays empty
        Section section = Section::none;
        OpcodeMap* current = nullptr;
        std::string lastName;
        int missingRegions = 0;
        std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>();
    };

    bool isBlank (juce::juce_wchar c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }
} // namespace

std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error)
{
    error.clear();

    const auto kind = RegularFile::classify (file, RegularFile::textCap);
    if (kind == RegularFile::Kind::tooLarge)
    {
        error = "SFZ file is too large to read: " + file.getFullPathName();
        return nullptr;
    }

    const auto text = kind == RegularFile::Kind::regular ? ReaderText::read (file) : std::nullopt;
    if (! text.has_value())
    {
        error = "SFZ file not found: " + file.getFullPathName();
        return nullptr;
    }

    // Tokens are the runs between blanks; "//" starts a comment that runs to the end of its line.
    Reader reader (file);
    auto p = text->getCharPointer();
    while (! p.isEmpty())
    {
        const auto c = *p;
        if (isBlank (c))
        {
            ++p;
            continue;
        }

        if (c == '/' && *(p + 1) == '/')
        {
            while (! p.isEmpty() && *p != '\n')
                ++p;
            continue;
        }

        const auto start = p;
        while (! p.isEmpty() && ! isBlank (*p) && ! (*p == '/' && *(p + 1) == '/'))
            ++p;
        reader.token (juce::String (start, p));
    }

    return reader.finish (error);
}
} // namespace SfzReader
