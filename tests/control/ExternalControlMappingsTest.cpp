/*
 * Drives ExternalControlMappings against a processor with plain float parameters and compares its
 * list, as compact text, with what is expected. The large table covers loading, learning and
 * applying: each row prepares the settings file, loads it, may arm a parameter, sends controller
 * messages, then checks list and values. The smaller tests cover the arming rules, the saving done
 * by each change and a folder that can't be written. They share one settings file on disk, so each
 * starts and ends by removing it.
 */
#include "control/ExternalControlMappings.h"
#include "ControlTestSupport.h"
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ControlTest;
using Mapping = ExternalControlMappings::Mapping;

namespace
{
// The same eleven parameters that defaultList names, so each default mapping has something to
// move. All start at 0.25, a value no message in the table produces.
const juce::StringArray parameterIds { "masterGain", "generativePartPan", "generativePartGain", "attack", "decay",
                                       "sustain", "release", "generativeFilterResonance", "generativeFilterCutoff",
                                       "generativeReverbMix", "generativeChorusMix" };

// Joins the children unescaped, so a row can also put loose text or a processing instruction
// between the mappings.
juce::String mappingsXml (std::initializer_list<const char*> children)
{
    juce::String xml ("<ExternalControlMappings>");
    for (const auto* child : children)
        xml << child;
    return xml + "</ExternalControlMappings>";
}

// In the order handleController takes them. Values run from 0 to 127 and are divided by 127, so 64
// becomes about 0.504.
struct ControllerMessage
{
    int channel, number, value;
};
} // namespace

// The edge cases of loading, learning and applying, each from its own settings file.
TEST (ExternalControlMappings, LoadsLearnsAndAppliesAsTheTableSays)
{
    const FreshSettings fresh;
    struct Case
    {
        const char* what;
        // No file gives the defaults, whereas a saved list without entries stays empty. The two
        // must not be confused, or a user who cleared the list would get the defaults back.
        std::optional<juce::String> saved; // "mappings" in the file; none: no file at all
        const char* armed;                 // learning switched on and this armed; null: learning off
        std::vector<ControllerMessage> messages;
        const char* expectedList;
        std::vector<std::pair<const char*, float>> expectedValues; // parameters not listed stay at 0.25
        // Also makes the row wait for the save and load the result again.
        bool learnt;
    };
    // In the learning rows, 74 starts on generativeFilterCutoff and attack on 73. Learning 74 for
    // attack drops both entries and appends "74@3>attack", so eleven mappings become ten, and the
    // new one is tied to channel 3. The message that teaches doesn't move the parameter; only the
    // next one, with 127, takes attack to 1.0.
    const Case cases[] = {
        { "a fresh installation: controller 7 on any channel", std::nullopt, nullptr, { { 9, 7, 127 } }, defaultList,
          { { "masterGain", 1.0f } }, false },
        { "two mappings of controller 7: only the first",
          mappingsXml ({ R"(<Mapping kind="midiCC" ccNumber="7" paramID="attack"/>)",
                         R"(<Mapping kind="midiCC" ccNumber="7" paramID="decay"/>)" }),
          nullptr, { { 1, 7, 0 } }, "7>attack,7>decay", { { "attack", 0.0f } }, false },
        { "learning 74 for attack", std::nullopt, "attack", { { 3, 74, 100 } },
          "7>masterGain,10>generativePartPan,11>generativePartGain,80>decay,79>sustain,72>release,"
          "71>generativeFilterResonance,91>generativeReverbMix,93>generativeChorusMix,74@3>attack",
          {}, true },
        { "learnt, then the next message applies", std::nullopt, "attack", { { 3, 74, 100 }, { 3, 74, 127 } },
          "7>masterGain,10>generativePartPan,11>generativePartGain,80>decay,79>sustain,72>release,"
          "71>generativeFilterResonance,91>generativeReverbMix,93>generativeChorusMix,74@3>attack",
          { { "attack", 1.0f } }, true },
        { "nothing armed, nothing mapped", std::nullopt, nullptr, { { 1, 20, 127 } }, defaultList, {}, false },
        { "values 127, 0 and 64", std::nullopt, nullptr, { { 1, 73, 127 }, { 1, 80, 0 }, { 1, 79, 64 } }, defaultList,
          { { "attack", 1.0f }, { "decay", 0.0f }, { "sustain", 64.0f / 127.0f } }, false },
        { "a kind of \"OSC\" in capitals is a controller",
          mappingsXml ({ R"(<Mapping kind="OSC" midiChannel="2" ccNumber="5" oscAddress="/x" paramID="release"/>)",
                         R"(<Mapping kind="osc" oscAddress="/vesk/gain" paramID="masterGain"/>)" }),
          nullptr, { { 1, 5, 127 } }, "5@2>release,osc:/vesk/gain>masterGain", { { "release", 1.0f } }, false },
        { "an unknown parameter is kept and moves nothing",
          mappingsXml ({ R"(<Mapping kind="midiCC" ccNumber="7" paramID="noSuchThing"/>)" }), nullptr, { { 1, 7, 127 } },
          "7>noSuchThing", {}, false },
        { "a value that is no XML gives the defaults", juce::String ("not xml at all"), nullptr, {}, defaultList, {}, false },
        { "an empty list stays empty", mappingsXml ({}), nullptr, { { 1, 7, 127 } }, "", {}, false },
        { "a processing instruction inside the list is no XML",
          mappingsXml ({ "<?note?>text", R"(<Mapping kind="midiCC" ccNumber="9" paramID="decay"/>)" }), nullptr, {},
          defaultList, {}, false },
        { "text mixed in with the mappings",
          mappingsXml ({ "a note", R"(<Mapping kind="midiCC" ccNumber="9" paramID="decay"><extra/></Mapping>)" }), nullptr,
          { { 1, 9, 0 } }, "9>decay", { { "decay", 0.0f } }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clears what the previous row saved; a row without a saved value relies on there being no
        // file.
        settingsFile().deleteFile();
        if (c.saved.has_value())
            writeSettings ([&] { juce::StringPairArray a; a.set ("mappings", *c.saved); return a; }());

        // A new processor for each row, so that values start from 0.25 again.
        ParameterHolder holder (parameterIds);
        ExternalControlMappings mappings (holder.tree);
        juce::String error;
        // Succeeds even when the saved text is unusable: falling back to the defaults isn't
        // reported as an error.
        EXPECT_TRUE (mappings.load (error));
        EXPECT_TRUE (error.isEmpty());
        if (c.armed != nullptr)
        {
            // Has to precede armLearn, which is ignored while learning is off.
            mappings.setLearnEnabled (true);
            mappings.armLearn (c.armed);
        }

        for (const auto& m : c.messages)
            mappings.handleController (m.channel, m.number, m.value);

        EXPECT_EQ (listText (mappings.getMappings()), c.expectedList);
        // Learning a controller uses up the armed parameter but leaves learning switched on, ready
        // for another to be armed.
        EXPECT_TRUE (mappings.getLearnParamID().isEmpty());
        EXPECT_EQ (mappings.isLearnEnabled(), c.armed != nullptr);
        for (const auto& id : parameterIds)
        {
            auto expected = 0.25f;
            for (const auto& [expectedId, value] : c.expectedValues)
                if (id == expectedId)
                    expected = value;
            // Checks the unlisted parameters too, so a message that moves the wrong one fails the
            // row.
            EXPECT_NEAR (holder.value (id), expected, 1.0e-6f) << id;
        }

        if (c.learnt)
        {
            // The save follows on the message thread, not at once.
            const auto written = [] { return openExternalControlSettings()->getValue ("mappings").contains ("ccNumber=\"74\" oscAddress=\"\" paramID=\"attack\""); };
            // Looks at the file before runUntil gets a turn, so a save made inside
            // handleController would fail here. The text searched for depends on the order in
            // which the attributes are written.
            EXPECT_FALSE (written());
            EXPECT_TRUE (OscTest::runUntil (written, 5000));
            // A second object has only the file to go by, which shows that the channel was saved
            // along with the number.
            ExternalControlMappings reloaded (holder.tree);
            EXPECT_TRUE (reloaded.load (error));
            EXPECT_EQ (listText (reloaded.getMappings()), c.expectedList);
        }
    }
}

TEST (ExternalControlMappings, ArmsOnlyWhileLearningIsOnAndDisarmsWhenSwitchedOff)
{
    const FreshSettings fresh;
    ParameterHolder holder (parameterIds);
    ExternalControlMappings mappings (holder.tree);

    mappings.armLearn ("attack");
    EXPECT_TRUE (mappings.getLearnParamID().isEmpty());
    // With nothing armed, learn() refuses the source and says so by its result.
    EXPECT_FALSE (mappings.learn ({ ExternalControlMappings::midiController, 1, 20, {}, {} }));

    mappings.setLearnEnabled (true);
    mappings.armLearn ("attack");
    mappings.armLearn ("decay"); // arming again replaces the target
    EXPECT_EQ (mappings.getLearnParamID(), "decay");
    mappings.setLearnEnabled (false);
    EXPECT_TRUE (mappings.getLearnParamID().isEmpty());
    // Controller 20 has no default mapping, so an entry for it could only come from learning still
    // being armed. The list holds the defaults although load was never called: the constructor
    // provides them.
    mappings.handleController (1, 20, 127);
    EXPECT_EQ (listText (mappings.getMappings()), defaultList);
}

TEST (ExternalControlMappings, RemovesResetsAndClearsAndSavesEachTime)
{
    const FreshSettings fresh;
    writeSettings ([] {
        juce::StringPairArray a;
        // masterGain has both a controller and an OSC address, and removal must take both.
        // masterGainX shares its beginning and must stay, which proves that whole IDs are
        // compared.
        a.set ("mappings", mappingsXml ({ R"(<Mapping kind="midiCC" ccNumber="7" paramID="masterGain"/>)",
                                          R"(<Mapping kind="midiCC" ccNumber="1" paramID="attack"/>)",
                                          R"(<Mapping kind="osc" oscAddress="/g" paramID="masterGain"/>)",
                                          R"(<Mapping kind="midiCC" ccNumber="2" paramID="masterGainX"/>)" }));
        return a;
    }());

    ParameterHolder holder (parameterIds);
    ExternalControlMappings mappings (holder.tree);
    juce::String error;
    ASSERT_TRUE (mappings.load (error));

    // Reads through a new object, so it shows what is on disk rather than in memory. It is called
    // straight after each change, so these changes must be saved before they return, unlike a
    // learnt mapping.
    const auto savedList = [&]
    {
        ExternalControlMappings fromFile (holder.tree);
        juce::String e;
        fromFile.load (e);
        return listText (fromFile.getMappings());
    };

    mappings.removeForParameter ("masterGain");
    EXPECT_EQ (listText (mappings.getMappings()), "1>attack,2>masterGainX");
    EXPECT_EQ (savedList(), "1>attack,2>masterGainX");
    EXPECT_EQ (mappings.findParameterFor ({ ExternalControlMappings::midiController, 0, 2, {}, {} }), "masterGainX");
    // An empty ID is the answer for a source without a mapping.
    EXPECT_EQ (mappings.findParameterFor ({ ExternalControlMappings::oscAddressKind, 0, 0, "/g", {} }), "");

    mappings.resetToDefaults();
    EXPECT_EQ (listText (mappings.getMappings()), defaultList);
    EXPECT_EQ (savedList(), defaultList);

    mappings.clearAll();
    EXPECT_EQ (listText (mappings.getMappings()), "");
    // An empty list is saved as such; had the entry just been dropped, loading would return the
    // defaults.
    EXPECT_EQ (savedList(), "");
}

TEST (ExternalControlMappings, ReportsAFolderItCannotSaveTo)
{
    const FreshSettings fresh;
    const auto folder = settingsFile().getParentDirectory();
    // A plain file in the folder's place keeps the folder from being created, so the save fails
    // whatever the user's permissions.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder belongs"));

    ParameterHolder holder (parameterIds);
    ExternalControlMappings mappings (holder.tree);
    juce::String error;
    EXPECT_FALSE (mappings.save (error));
    EXPECT_EQ (error, "Couldn't save MIDI CC mappings to " + settingsFile().getFullPathName());
    // The list in memory stays as it was changed.
    mappings.clearAll();
    EXPECT_TRUE (mappings.getMappings().empty());
    // Removes the obstacle, or later tests couldn't create their settings folder.
    folder.deleteFile();
}
