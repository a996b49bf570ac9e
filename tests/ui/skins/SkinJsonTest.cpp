/*
 * Checks how the text of a skin.json becomes a SkinSpec, and how a filled Skin answers lookups,
 * without reading a file. parseSkinJson has two outcomes, and each table covers one: a refusal
 * returns no value and sets the error, while an accepted text returns a spec, leaves the error as
 * it was and lists in warnings what it skipped. The later tests pin the length and count limits,
 * the character and kind checks and the fallback of findKnob. Messages are compared word for word,
 * apart from the JSON parser's own detail, so a new wording, limit or warning order in the reader
 * needs a matching change here.
 */
#include "ui/skins/Skin.h"

#include <gtest/gtest.h>

namespace
{
juce::String repeated (const juce::String& s, int times)
{
    return juce::String::repeatedString (s, times);
}

// Builds just the value of the "knobs" setting, so a caller has to wrap it in an outer object. A
// count of 2 gives {"k0": {"body": "b.png"}, "k1": {"body": "b.png"}}, and the numbers in the keys
// tell a test which entries were kept.
juce::String knobsObject (int count, const juce::String& prefix = "k")
{
    juce::StringArray entries;
    for (int i = 0; i < count; ++i)
        entries.add ("\"" + prefix + juce::String (i) + "\": {\"body\": \"b.png\"}");
    return "{" + entries.joinIntoString (", ") + "}";
}
} // namespace

struct RefusedCase
{
    const char* text;
    const char* error;   // exact, or the start of it when it ends in ": "
};

// A format above 1 gets the newer-version message. 1e400 doesn't fit an int and must be reported
// as 2147483647, the largest one, not wrap round to some other number. Valid JSON that isn't an
// object, and empty text too, gets a different message from JSON that can't be parsed.
TEST (SkinJson, RefusesWhatIsNoSkinFile)
{
    const RefusedCase cases[] = {
        { "{ \"formatVersion\": 2 }", "This skin was made for a newer version of VESK (skin format 2, this VESK reads format 1)" },
        { "{ \"formatVersion\": 1e400 }", "This skin was made for a newer version of VESK (skin format 2147483647, this VESK reads format 1)" },
        { "{ \"formatVersion\": 0 }", "skin.json has an invalid formatVersion" },
        { "{ \"formatVersion\": -1 }", "skin.json has an invalid formatVersion" },
        { "[1, 2]", "skin.json must contain a single JSON object" },
        { "\"text\"", "skin.json must contain a single JSON object" },
        { "{ \"name\": ", "skin.json isn't valid JSON: " },
        { "12", "skin.json must contain a single JSON object" },
        { "", "skin.json must contain a single JSON object" },
    };

    for (const auto& c : cases)
    {
        // The starting text makes a refusal that forgets to set the error fail the comparison
        // below.
        juce::String error = "before";
        const auto spec = parseSkinJson (juce::String::fromUTF8 (c.text), error);
        EXPECT_FALSE (spec.has_value()) << c.text;

        const juce::String expected (c.error);
        // The parser's detail after the colon isn't pinned, but it must be there: the length check
        // fails if the message stops at the prefix.
        if (expected.endsWith (": "))
            EXPECT_TRUE (error.startsWith (expected) && error.length() > expected.length()) << c.text << " -> " << error;
        else
            EXPECT_EQ (error, expected) << c.text;
    }

    juce::String error;
    // A reader that calls itself for each open bracket could run out of stack here, so the nesting
    // has to end in an ordinary JSON error.
    EXPECT_FALSE (parseSkinJson (repeated ("[", 100000), error).has_value());
    EXPECT_TRUE (error.startsWith ("skin.json isn't valid JSON: "));
}

struct AcceptedCase
{
    const char* text;
    // In the order the reader must report them; an empty list means that no warning is allowed.
    std::vector<const char*> warnings;
    // May be left empty when the warnings say enough; the loop tests for that before calling it,
    // since calling an empty std::function throws.
    std::function<void (const SkinSpec&)> check;
};

TEST (SkinJson, StoresWhatIsValidAndWarnsAboutTheRest)
{
    // The picture rows together fix what a plain file name is: it ends in .png in either case,
    // doesn't start with a dot and holds no path separator, while spaces, underscores, inner dots
    // and letters of other scripts are fine. A bad value costs just its own setting or entry, and
    // the rest of the skin is still stored.
    const AcceptedCase cases[] = {
        { "{}", {}, [] (const SkinSpec& s) {
              EXPECT_EQ (s.formatVersion, 1);
              EXPECT_TRUE (s.name.isEmpty() && s.backgroundFile.isEmpty() && s.knobs.empty() && s.controls.empty());
          } },
        { "{ \"formatVersion\": 1.9, \"name\": \"Dark\" }", {}, [] (const SkinSpec& s) {
              // 1.9 is cut down to 1. Rounded to 2, it would be refused as a newer format.
              EXPECT_EQ (s.formatVersion, 1);
              EXPECT_EQ (s.name, "Dark");
          } },
        { "{ \"background\": 5 }", { "background must be a file name - ignored" }, {} },
        { "{ \"background\": \"back.jpg\" }", { "background \"back.jpg\" isn't a plain .png file name in the skin folder - ignored" }, {} },
        { "{ \"background\": \"../back.png\" }", { "background \"../back.png\" isn't a plain .png file name in the skin folder - ignored" }, {} },
        { "{ \"background\": \".back.png\" }", { "background \".back.png\" isn't a plain .png file name in the skin folder - ignored" }, {} },
        { "{ \"background\": \"sub/back.png\" }", { "background \"sub/back.png\" isn't a plain .png file name in the skin folder - ignored" }, {} },
        { "{ \"background\": \"\" }", { "background \"\" isn't a plain .png file name in the skin folder - ignored" }, {} },
        { "{ \"background\": \"BACK.PNG\" }", {}, [] (const SkinSpec& s) { EXPECT_EQ (s.backgroundFile, "BACK.PNG"); } },
        { "{ \"background\": \"фон.png\" }", {}, [] (const SkinSpec& s) { EXPECT_EQ (s.backgroundFile, juce::String::fromUTF8 ("фон.png")); } },
        { "{ \"background\": \"my back_1-2.x.png\" }", {}, [] (const SkinSpec& s) { EXPECT_EQ (s.backgroundFile, "my back_1-2.x.png"); } },
        { "{ \"knobs\": { \"Ручка\": { \"body\": \"é漢.png\" } } }", {}, [] (const SkinSpec& s) {
              ASSERT_EQ (s.knobs.size(), 1u);
              EXPECT_EQ (s.knobs.begin()->first, juce::String::fromUTF8 ("Ручка"));
              EXPECT_EQ (s.knobs.begin()->second.body, juce::String::fromUTF8 ("é漢.png"));
          } },
        { "{ \"knobs\": { \"my_knob\": { \"body\": \"b.png\" } } }", { "Knob entry \"my_knob\" isn't a valid name - ignored" },
          [] (const SkinSpec& s) { EXPECT_TRUE (s.knobs.empty()); } },
        { "{ \"knobs\": 3 }", { "\"knobs\" must be an object - ignored" }, {} },
        { "{ \"knobs\": [] }", { "\"knobs\" must be an object - ignored" }, {} },
        { "{ \"knobs\": { \"gain\": 7 } }", { "Knob entry \"gain\" must be an object - ignored" }, {} },
        { "{ \"knobs\": { \"gain\": { \"body\": \"g.png\", \"colour\": 1 } } }", { "Knob \"gain\" has an unknown field \"colour\" - ignored" },
          [] (const SkinSpec& s) {
              // An unknown field is skipped without losing the entry that holds it.
              ASSERT_EQ (s.knobs.count ("gain"), 1u);
              EXPECT_EQ (s.knobs.at ("gain").body, "g.png");
              EXPECT_TRUE (s.knobs.at ("gain").pointer.isEmpty());
          } },
        { "{ \"knobs\": { \"gain\": { \"pointer\": \"x.gif\" } } }", { "Knob \"gain\" pointer \"x.gif\" isn't a plain .png file name in the skin folder - ignored" },
          [] (const SkinSpec& s) { EXPECT_TRUE (s.knobs.empty()); } },
        { "{ \"controls\": { \"button\": { \"normal\": \"b.png\", \"slice\": 100 }, \"tab\": { \"on\": \"t.png\", \"slice\": -5 }, \"checkbox\": { \"slice\": 3 } } }", {},
          [] (const SkinSpec& s) {
              // The checkbox entry has a slice but no picture, so it is dropped, and without a
              // warning. The slice is held to 0 to 64, again silently: 100 becomes 64 and -5
              // becomes 0.
              ASSERT_EQ (s.controls.size(), 2u);
              EXPECT_EQ (s.controls.at ("button").slice, 64);
              EXPECT_EQ (s.controls.at ("tab").slice, 0);
              EXPECT_EQ (s.controls.at ("tab").on, "t.png");
          } },
        { "{ \"controls\": { \"dropdown\": { \"over\": \"d.png\", \"slice\": 1e20 } } }", {},
          [] (const SkinSpec& s) { EXPECT_EQ (s.controls.at ("dropdown").slice, 64); } },
        { "{ \"controls\": { \"slider\": {}, \"tab\": 1, \"button\": { \"shadow\": 1, \"down\": 2 } }, \"controls2\": 1 }",
          { "Control \"slider\" isn't one of button, tab, checkbox, dropdown - ignored",
            "Control \"tab\" must be an object - ignored",
            "Control \"button\" has an unknown field \"shadow\" - ignored",
            "Control \"button\" down must be a file name - ignored",
            "Unknown setting \"controls2\" - ignored" },
          [] (const SkinSpec& s) { EXPECT_TRUE (s.controls.empty()); } },
        { "{ \"controls\": \"x\" }", { "\"controls\" must be an object - ignored" }, {} },
        { "{ \"colours\": { \"text\": \"#fff\" } }", { "Unknown setting \"colours\" - ignored" }, {} },
        { "{ \"name\": { \"a\": 1 }, \"author\": 12 }", {}, [] (const SkinSpec& s) {
              // Unlike a wrong background, a wrong name or author brings no warning: an object
              // leaves the text empty and a number is kept as its digits.
              EXPECT_TRUE (s.name.isEmpty());
              EXPECT_EQ (s.author, "12");
          } },
        { "{ \"name\": \"Тёмный 2\" }", {}, [] (const SkinSpec& s) { EXPECT_EQ (s.name, juce::String::fromUTF8 ("Тёмный 2")); } },
    };

    for (const auto& c : cases)
    {
        juce::String error = "untouched";
        // The table holds UTF-8 bytes, so they are decoded explicitly; the plain juce::String
        // constructor is meant for ASCII.
        const auto spec = parseSkinJson (juce::String::fromUTF8 (c.text), error);
        ASSERT_TRUE (spec.has_value()) << c.text << ": " << error;
        // An accepted text must not write to the caller's error, even when it produced warnings.
        EXPECT_EQ (error, "untouched");

        juce::StringArray expected;
        for (auto* w : c.warnings)
            expected.add (juce::String::fromUTF8 (w));
        // Comparing the joined lists checks number, order and wording at once, and a failure
        // prints them whole.
        EXPECT_EQ (spec->warnings.joinIntoString ("\n"), expected.joinIntoString ("\n")) << c.text;

        if (c.check)
            c.check (*spec);
    }
}

TEST (SkinJson, LengthLimitsOfNamesAndTexts)
{
    juce::String error;
    // The limit counts the extension: 92 + 4 = 96 characters pass, 93 + 4 = 97 do not.
    const auto png96 = repeated ("a", 92) + ".png";
    const auto png97 = repeated ("a", 93) + ".png";
    auto spec = parseSkinJson ("{ \"background\": \"" + png96 + "\", \"name\": \"" + repeated ("n", 100)
                               + "\", \"author\": \"" + repeated (juce::String::fromUTF8 ("ж"), 90) + "\" }", error);
    ASSERT_TRUE (spec.has_value());
    EXPECT_EQ (spec->backgroundFile, png96);
    EXPECT_EQ (spec->name, repeated ("n", 80));
    // This letter takes two bytes in UTF-8, so 80 of them left from 90 shows that the limit counts
    // characters, not bytes.
    EXPECT_EQ (spec->author, repeated (juce::String::fromUTF8 ("ж"), 80));
    // Names and authors that are too long are cut silently, whereas a file name that is too long
    // is ignored with a warning, because a shortened one would point to another file.
    EXPECT_TRUE (spec->warnings.isEmpty());

    spec = parseSkinJson ("{ \"background\": \"" + png97 + "\" }", error);
    ASSERT_TRUE (spec.has_value());
    EXPECT_EQ (spec->warnings.size(), 1);
    EXPECT_TRUE (spec->backgroundFile.isEmpty());

    EXPECT_TRUE (isValidKnobName (repeated ("k", 64)));
    EXPECT_FALSE (isValidKnobName (repeated ("k", 65)));
    EXPECT_FALSE (isValidKnobName (""));
    EXPECT_FALSE (isValidKnobName ("a b"));
}

TEST (SkinJson, StoresAtMost128KnobEntriesAndCountsOnlyStoredOnes)
{
    juce::String error;
    // Two invalid entries first: they do not count toward the limit.
    auto text = knobsObject (130);
    // substring (1) drops the opening brace of the built object so that the two invalid entries
    // can go in front. Its closing brace then ends "knobs", and the added one ends the whole text.
    text = "{ \"knobs\": {\"bad_1\": {\"body\": \"b.png\"}, \"noPicture\": {\"body\": 1}, " + text.substring (1) + " }";
    const auto spec = parseSkinJson (text, error);
    ASSERT_TRUE (spec.has_value());

    EXPECT_EQ (spec->knobs.size(), 128u);
    // Entries are counted in the order of the text. Were they taken in sorted key order, k128
    // would be stored and k99 left out.
    EXPECT_EQ (spec->knobs.count ("k127"), 1u);
    EXPECT_EQ (spec->knobs.count ("k128"), 0u);
    EXPECT_EQ (spec->knobs.count ("k129"), 0u);
    ASSERT_EQ (spec->warnings.size(), 3);
    EXPECT_EQ (spec->warnings[0], "Knob entry \"bad_1\" isn't a valid name - ignored");
    EXPECT_EQ (spec->warnings[1], "Knob \"noPicture\" body must be a file name - ignored");
    // One warning covers both k128 and k129; it isn't repeated for each entry dropped.
    EXPECT_EQ (spec->warnings[2], "Too many knob entries (the limit is 128) - the rest were ignored");
}

TEST (SkinJson, NameChecksDoNotFollowTheProcessLocale)
{
    // The program runs in the C locale, where the C library's own letter test knows only ASCII.
    for (auto c : { (juce::juce_wchar) 0xe9, (juce::juce_wchar) 0x416, (juce::juce_wchar) 0x6f22, (juce::juce_wchar) '7' })
        EXPECT_TRUE (isSkinNameCharacter (c)) << (int) c;
    // Underscore and space are refused here although a picture's file name may hold them, so file
    // names need a wider check than this one.
    for (auto c : { (juce::juce_wchar) '_', (juce::juce_wchar) ' ', (juce::juce_wchar) '/', (juce::juce_wchar) 0x2014 })
        EXPECT_FALSE (isSkinNameCharacter (c)) << (int) c;

    EXPECT_TRUE (isControlKind ("checkbox"));
    // Control kinds are matched with case.
    EXPECT_FALSE (isControlKind ("Button"));
}

TEST (SkinJson, LookupsFallBackFromTheNamedKnob)
{
    Skin skin;
    skin.knobs["default"].body.normalScale = juce::Image (juce::Image::ARGB, 1, 1, true);
    skin.knobs["cutoff"].body.normalScale = juce::Image (juce::Image::ARGB, 2, 2, true);
    skin.controls["tab"].slice = 3;

    // Addresses are compared to show that the result points at the entry inside the skin, not at a
    // copy. Such a pointer is good just as long as that entry stays in the map.
    EXPECT_EQ (skin.findKnob ("cutoff", "default"), &skin.knobs.at ("cutoff"));
    EXPECT_EQ (skin.findKnob ("resonance", "default"), &skin.knobs.at ("default"));
    EXPECT_EQ (skin.findKnob ("", "default"), &skin.knobs.at ("default"));
    // The second argument is the one fallback. "default" exists in this skin but isn't tried when
    // the caller named "gain".
    EXPECT_EQ (skin.findKnob ("resonance", "gain"), nullptr);
    EXPECT_EQ (skin.findControl ("tab"), &skin.controls.at ("tab"));
    // Controls have no fallback, so a caller must be ready for null.
    EXPECT_EQ (skin.findControl ("button"), nullptr);
}
