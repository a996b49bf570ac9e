// Reading notes, numbers, velocity-layer words, takes and drum words out of file names.

#include "AutoMapper.h"

#include <climits>
#include <cstring>
#include <regex>
#include <string>

namespace
{
const std::regex& notePattern()
{
    // Letter, optional accidental ("s" also means sharp), then an octave of one or two digits. The
    // lookahead rejects a longer number, so "C100" isn't read as C10.
    static const std::regex pattern ("([A-Ga-g])([#bs]?)(-?\\d{1,2})(?![0-9])", std::regex::ECMAScript);
    return pattern;
}

const std::regex& numberPattern()
{
    // Takes only whole runs of one to three digits; a run of four or more gives no match instead
    // of a piece of itself.
    static const std::regex pattern ("(?:^|[^0-9])(\\d{1,3})(?:[^0-9]|$)", std::regex::ECMAScript);
    return pattern;
}

// Names are read as their bytes: every word the mapper looks for is ASCII, and a name that is
// not valid UTF-8 (a file system allows any bytes) is then read no differently.
std::string lowerAscii (const juce::String& text)
{
    auto s = text.toStdString();
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return s;
}

// The digits of `text` from `start` as a number, or -1 when there are none or anything else
// follows; a number past what an int holds stays at the largest int.
int digitsFrom (const std::string& text, size_t start)
{
    if (start >= text.size())
        return -1;

    // Wider than int, so that multiplying by ten and adding a digit can't overflow before the
    // result is held to INT_MAX.
    juce::int64 value = 0;

    for (auto i = start; i < text.size(); ++i)
    {
        const auto c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = std::min<juce::int64> (value * 10 + (c - '0'), INT_MAX);
    }

    return (int) value;
}

bool containsAny (const std::string& text, std::initializer_list<const char*> words)
{
    for (const auto* w : words)
        if (text.find (w) != std::string::npos)
            return true;
    return false;
}

bool contains (const std::string& text, const char* word)
{
    return text.find (word) != std::string::npos;
}
} // namespace

// The last match within 0..127 wins, so "Piano_C3_D4" gives 62. Matches outside the range are
// passed over: G9 is 127 and counts, A9 would be 129 and doesn't.
int AutoMapper::noteFromName (const juce::String& text)
{
    static constexpr int pitchClass[] { 9, 11, 0, 2, 4, 5, 7 }; // A..G
    const auto s = text.toStdString();
    auto result = -1;

    for (std::sregex_iterator it (s.begin(), s.end(), notePattern()), end; it != end; ++it)
    {
        const auto& m = *it;
        const auto letter = (char) std::tolower ((unsigned char) m.str (1)[0]);
        auto note = pitchClass[letter - 'a'];
        const auto accidental = m.str (2);

        if (accidental == "#" || accidental == "s")
            note += 1;
        else if (accidental == "b")
            note -= 1;

        // Octave -1 starts at note 0, hence the added one: "C#4" is 0 + 1 + 12 * 5 = 61. A flat
        // can cross into the octave below, so "Cb4" is 59.
        note += 12 * (std::stoi (m.str (3)) + 1);

        if (note >= 0 && note <= 127)
            result = note;
    }

    return result;
}

bool AutoMapper::containsNotePattern (const juce::String& text)
{
    const auto s = text.toStdString();
    return std::regex_search (s, notePattern());
}

int AutoMapper::numberFromName (const juce::String& text)
{
    const auto s = text.toStdString();
    auto result = -1;

    // The last number below 128 wins. The pattern allows at most three digits, so stoi can't
    // overflow.
    for (std::sregex_iterator it (s.begin(), s.end(), numberPattern()), end; it != end; ++it)
        if (const auto n = std::stoi ((*it).str (1)); n < 128)
            result = n;

    return result;
}

// A note name beats a number wherever they stand: "Kick_C1_050" gives 24, not 50.
int AutoMapper::drumKeyFromName (const juce::String& text)
{
    const auto note = noteFromName (text);
    return note >= 0 ? note : numberFromName (text);
}

int AutoMapper::drumNoteFromWords (const juce::String& text)
{
    // Padding and turning separators into spaces lets short words such as " sd " match as whole
    // words, even at either end of the path. Long words are searched as substrings. The tests
    // below run in order and the first hit decides.
    auto t = " " + lowerAscii (text) + " ";
    for (auto& c : t)
        if (c == '_' || c == '-' || c == '.' || c == '/' || c == '\\')
            c = ' ';

    if (containsAny (t, { "hihat", "hi hat", " hh ", " hat ", " hats " }))
    {
        if (containsAny (t, { "pedal", "chick", "chik", "foot" }))
            return 44;
        return containsAny (t, { "open", " oh " }) ? 46 : 42;
    }

    if (containsAny (t, { "kick", " bd ", "bass drum", "bassdrum" }))
        return 36;
    // Tested before the snare, so "Snare_Rim" goes to 37 rather than 38.
    if (containsAny (t, { "sidestick", "side stick", "cross stick", "crossstick", "rimclick", " rim " }))
        return 37;
    if (containsAny (t, { "snare", " sd " }))
        return 38;
    if (contains (t, "clap"))
        return 39;

    if (contains (t, "tom"))
    {
        // Low is tested before high, and a tom with neither gets the middle key: "Tom_1" is 41,
        // "Tom_2" is 45 and "Tom_3" is 48.
        if (containsAny (t, { "floor", "low", " 1 ", "lo " }))
            return 41;
        return containsAny (t, { "high", " 3 ", " hi " }) ? 48 : 45;
    }

    struct Word
    {
        std::initializer_list<const char*> words;
        int key;
    };

    // The more specific cymbals come before "crash", so "China_Crash" gives 52.
    static const Word rest[] {
        { { "splash" }, 55 }, { { "china" }, 52 }, { { "crash" }, 49 },
    };

    for (const auto& w : rest)
        if (containsAny (t, w.words))
            return w.key;

    if (contains (t, "ride"))
        return contains (t, "bell") ? 53 : 51;

    static const Word percussion[] {
        { { "cowbell" }, 56 }, { { "tamb" }, 54 }, { { "conga" }, 63 }, { { "bongo" }, 60 },
        { { "shaker", "maraca" }, 70 }, { { "clave" }, 75 },
    };

    for (const auto& w : percussion)
        if (containsAny (t, w.words))
            return w.key;

    return -1;
}

// The result only ranks layers against each other and isn't a MIDI velocity. Words must equal the
// whole token, and synonyms share a rank, so "p" and "soft" compete for the same layer.
int AutoMapper::velocityLayerFromWord (const juce::String& token)
{
    const auto t = lowerAscii (token);

    struct Word
    {
        const char* word;
        int layer;
    };

    static const Word words[] {
        { "ppp", 0 }, { "pp", 1 }, { "p", 2 }, { "soft", 2 }, { "mp", 3 }, { "med", 4 }, { "medium", 4 },
        { "mid", 4 }, { "mf", 5 }, { "f", 6 }, { "loud", 6 }, { "hard", 6 }, { "ff", 7 }, { "fff", 8 },
    };

    for (const auto& w : words)
        if (t == w.word)
            return w.layer;

    // A prefix counts only when nothing but digits follows: "vel64" gives 74, while "vocal" ends
    // at -1. Starting at 10 ranks numbered layers above the words, which stop at 8.
    for (const auto* prefix : { "vel", "vl", "v", "layer" })
    {
        if (t.rfind (prefix, 0) != 0)
            continue;

        // Held at INT_MAX because adding 10 to a number this close to it would overflow.
        if (const auto n = digitsFrom (t, std::strlen (prefix)); n >= 0)
            return n > INT_MAX - 10 ? INT_MAX : 10 + n;
    }

    return -1;
}

int AutoMapper::takeFromToken (const juce::String& token)
{
    const auto t = lowerAscii (token);
    // "rr" alone and "rr2b" are not takes. "rr0" is take 0, which ranks ahead of an unmarked
    // file's 1 in the drum mapping.
    return t.size() >= 3 && t.rfind ("rr", 0) == 0 ? digitsFrom (t, 2) : -1;
}
