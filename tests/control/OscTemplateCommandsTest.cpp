#include "OscCommandsTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace OscCommandsTest;
using namespace OscCommands;

namespace
{
// Writes the file and hands it back, so a caller can create and name it in one expression. The
// checks are EXPECT because ASSERT only compiles in functions returning void; after a failed write
// the test goes on with the failure recorded.
juce::File write (const juce::File& file, const juce::String& text)
{
    // The parent has to exist before the text can be written. A folder that is already there
    // counts as success, so several files may share one.
    EXPECT_TRUE (file.getParentDirectory().createDirectory());
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

// A library's templates folder with a good template in its own folder and a damaged one; the
// stand-in opens files that hold JSON.
struct Library
{
    // The files are written in the body, after the member initialisers have worked out their
    // paths.
    Library()
    {
        write (song, "{}");
        write (broken, "not json");
    }

    // Must stay the first member: the paths below are built from it in declaration order, and it
    // is destroyed after them.
    TestSupport::TempFolder temp;
    juce::File templates = temp / "VESK/Templates";
    juce::File song = templates.getChildFile ("Song/Song.vtp");
    juce::File broken = templates.getChildFile ("Broken/Broken.vtp");
};

// Builds a message that carries a sender, which is what makes the load and preload commands reply.
// The parameters start with the sender, while the message itself holds it last.
osc::Message from (const juce::String& sender, const juce::String& address, std::vector<osc::Argument> arguments)
{
    return { address, std::move (arguments), sender };
}

// The expected replies begin with this text written out, so a change here has to be made in those
// strings too.
const char* const sender = "127.0.0.1";

struct Case
{
    const char* what;
    // Called without a null test, so a row with nothing to set up passes an empty lambda. The
    // check at the end of the row is tested first and may be nullptr.
    std::function<void (StandIn&, const Library&)> prepare;
    osc::Message message;
    // Counts a command as soon as it is accepted: a load that still waits for its preload is
    // expected to give 1 although nothing has been loaded.
    int applied;
    // Compared as a whole text, not as a fragment; {} in a row means that no error is expected.
    juce::String error;
    // Runs after the message: what the stand-in must show, including what happens once the
    // preloads it started or waited for finish.
    std::function<void (StandIn&, const Library&)> check;
};
} // namespace

TEST (OscTemplateCommands, EachCommandTakesEffectOrGivesItsText)
{
    const auto nothing = [] (StandIn&, const Library&) {};
    const auto withStates = [] (StandIn& s, const Library&) { s.states = { "Calm", "Fight" }; };
    // Starts a preload of Song and leaves it running. It gets empty callbacks, so the replies seen
    // later can only come from the command under test. A failing ASSERT leaves just this lambda;
    // the row still goes on to its dispatch.
    const auto preloading = [] (StandIn& s, const Library& l)
    {
        ASSERT_TRUE (s.preloadTemplate (l.song, {}, {}).isEmpty());
    };
    // Stops after "(got " so that a row can append what arrived, either "nothing)" or "1
    // argument(s) of the wrong type)".
    const juce::String stateName = "/vesk/state needs a state's name (made in the Sampler: Template > States...), then optionally a "
                                   "fade time in seconds (got ";
    // Complete as it stands, because the rows using it each send two arguments. A fade out of
    // range is worded like one of the wrong type: 601 and -1 get the same text as the string "2",
    // while 600 is accepted.
    const juce::String fadeText = "/vesk/state needs a state's name, then optionally a fade time in seconds (0 to 600) (got 2 "
                                  "argument(s) of the wrong type)";
    // Starts with a space because each row puts the command's address in front of it.
    const juce::String templateName = " needs a template name, as it appears in the Library (got ";
    const juce::String noSong = " no template named \"Nope\" in the VESK Library";
    // What a finished load sends: one progress message at 1.00, then ready. The name is the one
    // from the message, so a row that sends "song" has to spell out its own text.
    const juce::String loadReplies = "127.0.0.1 /vesk/template/progress Song 1.00 | 127.0.0.1 /vesk/template/ready Song";

    // The rows share no state, so their order does not matter. Checks that compare with
    // loadReplies capture by value. The measure rows mark the rounding and the lower limit: 2.5
    // starts measure 3, and 0.4 is refused before anything loads.
    const Case cases[] {
        { "state with a fade", withStates, message ("/vesk/state", { "Fight", 2.5f }), 1, {},
          [] (StandIn& s, const Library&)
          { EXPECT_EQ (s.recalled, (std::vector<std::pair<juce::String, double>> { { "Fight", 2.5 } })); } },
        { "state without a fade", withStates, message ("/vesk/state", { "Calm" }), 1, {},
          [] (StandIn& s, const Library&) { EXPECT_EQ (s.recalled, (std::vector<std::pair<juce::String, double>> { { "Calm", 0.0 } })); } },
        { "state with T fades over a second", withStates, message ("/vesk/state", { "Calm", tagged ('T', 1) }), 1, {},
          [] (StandIn& s, const Library&) { EXPECT_EQ (s.recalled, (std::vector<std::pair<juce::String, double>> { { "Calm", 1.0 } })); } },
        { "state with 600", withStates, message ("/vesk/state", { "Calm", intArg (600) }), 1, {}, nullptr },
        { "state with 601", withStates, message ("/vesk/state", { "Calm", intArg (601) }), 0, fadeText,
          [] (StandIn& s, const Library&) { EXPECT_TRUE (s.recalled.empty()); } },
        { "state with a negative fade", withStates, message ("/vesk/state", { "Calm", -1.0f }), 0, fadeText, nullptr },
        { "state with a fade as a string", withStates, message ("/vesk/state", { "Calm", "2" }), 0, fadeText, nullptr },
        { "state with a number for a name", withStates, message ("/vesk/state", { intArg (1) }), 0,
          stateName + "1 argument(s) of the wrong type)", nullptr },
        { "state with nothing", withStates, message ("/vesk/state"), 0, stateName + "nothing)", nullptr },
        { "a missing state", withStates, message ("/vesk/state", { "Gone" }), 0,
          "/vesk/state \"Gone\": no state named \"Gone\" in this template", nullptr },

        { "load with a measure while stopped loads and plays from there", nothing,
          from (sender, "/vesk/template/load", { "song", intArg (2) }), 1, {},
          [=] (StandIn& s, const Library& l)
          {
              // The message says "song" but the file is Song/Song.vtp: the lookup ignores case,
              // while the replies keep the spelling that was sent.
              EXPECT_EQ (s.loaded, std::vector<juce::File> { l.song });
              EXPECT_EQ (s.startedAt, std::vector<int> { 2 });
              EXPECT_EQ (s.replies.joinIntoString (" | "), "127.0.0.1 /vesk/template/progress song 1.00 | 127.0.0.1 /vesk/template/ready song")
                  << "the name as sent";
          } },
        { "load rounds the measure", nothing, from (sender, "/vesk/template/load", { "Song", 2.5f }), 1, {},
          [] (StandIn& s, const Library&) { EXPECT_EQ (s.startedAt, std::vector<int> { 3 }); } },
        { "load without a measure keeps the transport", nothing, from (sender, "/vesk/template/load", { "Song" }), 1, {},
          [=] (StandIn& s, const Library&)
          {
              EXPECT_TRUE (s.startedAt.empty());
              EXPECT_FALSE (s.playing);
              EXPECT_EQ (s.replies.joinIntoString (" | "), loadReplies);
          } },
        { "load without a sender answers nobody", nothing, message ("/vesk/template/load", { "Song" }), 1, {},
          [] (StandIn& s, const Library& l)
          {
              // The load takes place all the same; a missing sender only silences the replies.
              EXPECT_EQ (s.loaded, std::vector<juce::File> { l.song });
              EXPECT_TRUE (s.replies.isEmpty());
          } },
        { "a damaged template: no replies, the reader's message, the measure still starts", nothing,
          from (sender, "/vesk/template/load", { "Broken", intArg (4) }), 0, "not a template: Broken.vtp",
          [] (StandIn& s, const Library& l)
          {
              EXPECT_EQ (s.loaded, std::vector<juce::File> { l.broken });
              EXPECT_EQ (s.startedAt, std::vector<int> { 4 });
              EXPECT_TRUE (s.replies.isEmpty());
          } },
        { "load waits for the running preload of its file", preloading, from (sender, "/vesk/template/load", { "Song", intArg (2) }), 1, {},
          [=] (StandIn& s, const Library& l)
          {
              // State straight after the dispatch: the command has been accepted, but load, start
              // and replies are all held back while the preload runs.
              EXPECT_TRUE (s.loaded.empty());
              EXPECT_TRUE (s.startedAt.empty());
              EXPECT_TRUE (s.replies.isEmpty());
              // Ending the preload runs the waiting load, which must still know its measure and
              // its sender.
              s.finishPreload (l.song);
              EXPECT_EQ (s.loaded, std::vector<juce::File> { l.song });
              EXPECT_EQ (s.startedAt, std::vector<int> { 2 });
              EXPECT_EQ (s.replies.joinIntoString (" | "), loadReplies);
          } },
        { "unload_all before the preload ends: no load, no reply", preloading, from (sender, "/vesk/template/load", { "Song" }), 1, {},
          [] (StandIn& s, const Library& l)
          {
              // The stray argument 7 is tolerated: the command still counts as applied and does
              // its work.
              EXPECT_EQ (dispatch (s, from (sender, "/vesk/template/unload_all", { intArg (7) })).applied, 1);
              EXPECT_EQ (s.forgetAll, 1);
              // The preload ends after it was dropped. If the waiting load had been kept, it would
              // run here and replace the template long after the unload.
              s.finishPreload (l.song);
              EXPECT_TRUE (s.loaded.empty());
              EXPECT_TRUE (s.replies.isEmpty());
          } },
        { "unload_all, then load: nothing would run a waiting load, so it loads at once",
          [] (StandIn& s, const Library& l)
          {
              // The result is not looked at, since this row only needs a preload that has begun.
              s.preloadTemplate (l.song, {}, {});
              // Drops the preload before the row's own message arrives. A command that still took
              // the file for preloading would then wait for an end that does not come.
              dispatch (s, message ("/vesk/template/unload_all"));
          },
          from (sender, "/vesk/template/load", { "Song" }), 1, {},
          [=] (StandIn& s, const Library& l)
          {
              // The preload is not finished in this row, so a load found here must have run during
              // the dispatch.
              EXPECT_EQ (s.loaded, std::vector<juce::File> { l.song });
              EXPECT_EQ (s.replies.joinIntoString (" | "), loadReplies);
          } },
        { "a waiting load of a damaged template reports after the preload", [] (StandIn& s, const Library& l) { s.preloadTemplate (l.broken, {}, {}); },
          from (sender, "/vesk/template/load", { "broken" }), 1, {},
          [] (StandIn& s, const Library& l)
          {
              // The dispatch gave 1 and no error, because the damage is not known until the file
              // is read.
              EXPECT_TRUE (s.problems.isEmpty());
              s.finishPreload (l.broken);
              EXPECT_EQ (s.problems.joinIntoString (" | "), "not a template: Broken.vtp");
              EXPECT_TRUE (s.replies.isEmpty());
          } },
        { "load with a measure below 1", nothing, message ("/vesk/template/load", { "Song", 0.4f }), 0,
          "/vesk/template/load needs a template name, then optionally a measure number, 1 or more (counted from 1) (got 2 "
          "argument(s) of the wrong type)",
          [] (StandIn& s, const Library&) { EXPECT_TRUE (s.loaded.empty()); } },
        { "load with a number for a name", nothing, message ("/vesk/template/load", { intArg (3) }), 0,
          "/vesk/template/load" + templateName + "1 argument(s) of the wrong type)", nullptr },
        { "load of no such template", nothing, from (sender, "/vesk/template/load", { "Nope", intArg (2) }), 0,
          "/vesk/template/load:" + noSong,
          [] (StandIn& s, const Library&)
          {
              // Differs from the damaged template, whose measure does start: there the name led to
              // a file, here it leads to none.
              EXPECT_TRUE (s.startedAt.empty()) << "nothing to load, nothing starts";
              EXPECT_TRUE (s.replies.isEmpty());
          } },

        { "preload reports progress and ready to its sender", nothing, from (sender, "/vesk/template/preload", { "SONG" }), 1, {},
          [] (StandIn& s, const Library& l)
          {
              // Drives the preload by hand. Each step becomes one reply with two decimals, so 0.5
              // is sent as 0.50, under the name "SONG" as it was typed.
              s.progress (l.song, 0.25f);
              s.progress (l.song, 0.5f);
              // Finishing adds only the ready message; unlike a load, it sends no progress of 1.00
              // by itself.
              s.finishPreload (l.song);
              EXPECT_EQ (s.replies.joinIntoString (" | "), "127.0.0.1 /vesk/template/progress SONG 0.25 | "
                                                           "127.0.0.1 /vesk/template/progress SONG 0.50 | "
                                                           "127.0.0.1 /vesk/template/ready SONG");
          } },
        { "preload without a sender answers nobody", nothing, message ("/vesk/template/preload", { "Song" }), 1, {},
          [] (StandIn& s, const Library& l)
          {
              // Progress and end are still driven here, to show that the preload copes with having
              // nobody to tell.
              s.progress (l.song, 0.5f);
              s.finishPreload (l.song);
              EXPECT_TRUE (s.replies.isEmpty());
          } },
        { "a refused preload", [] (StandIn& s, const Library&) { s.refusePreloads = "the template could not be read: bad"; },
          from (sender, "/vesk/template/preload", { "Song" }), 0, "/vesk/template/preload \"Song\": the template could not be read: bad",
          [] (StandIn& s, const Library&) { EXPECT_TRUE (s.replies.isEmpty()); } },
        { "preload of no such template", nothing, message ("/vesk/template/preload", { "Nope" }), 0, "/vesk/template/preload:" + noSong, nullptr },
        { "preload with nothing", nothing, message ("/vesk/template/preload"), 0, "/vesk/template/preload" + templateName + "nothing)", nullptr },

        { "unload of a template never preloaded", nothing, from (sender, "/vesk/template/unload", { "Song" }), 1, {},
          [] (StandIn& s, const Library& l)
          {
              // The request to forget the file is passed on without asking whether it was
              // preloaded, and the command counts as applied.
              EXPECT_EQ (s.forgotten, std::vector<juce::File> { l.song });
              EXPECT_TRUE (s.replies.isEmpty());
          } },
        { "unload of no such template", nothing, message ("/vesk/template/unload", { "Nope" }), 0, "/vesk/template/unload:" + noSong,
          [] (StandIn& s, const Library&) { EXPECT_TRUE (s.forgotten.empty()); } },
        { "unload with a number", nothing, message ("/vesk/template/unload", { intArg (1) }), 0,
          "/vesk/template/unload" + templateName + "1 argument(s) of the wrong type)", nullptr },
        { "unload_all without arguments", nothing, message ("/vesk/template/unload_all"), 1, {},
          [] (StandIn& s, const Library&) { EXPECT_EQ (s.forgetAll, 1); } },
    };

    for (const auto& c : cases)
    {
        // Puts the row's name into each failure, including those raised inside the shared lambdas,
        // whose line numbers alone would not tell the row.
        SCOPED_TRACE (c.what);
        const Library library;
        StandIn s (2);
        s.templatesFolder = library.templates;
        // Has to come before the dispatch: states, running preloads and refusals must be in place
        // when the command looks at them.
        c.prepare (s, library);
        const auto result = dispatch (s, c.message);
        EXPECT_EQ (result.applied, c.applied);
        EXPECT_EQ (result.error, c.error);
        if (c.check)
            c.check (s, library);
    }
}

// Lays out the whole tree first and then asks for names, so each lookup has to pass by the decoys
// of all the others.
TEST (OscTemplateCommands, LookupFindsTemplatesByNameOnlyInsideTheTemplatesFolder)
{
    const TestSupport::TempFolder temp;
    const auto root = temp / "VESK";
    const auto templates = root.getChildFile ("Templates");
    // Writes a template below the templates folder and returns its file, which the table then uses
    // as the expected answer.
    const auto t = [&] (const char* path) { return write (templates.getChildFile (path), "{}"); };

    const auto nightDrive = t ("Night Drive/Night Drive.vtp");
    // Others of the same name further down: the folder of that name wins over all of them.
    for (const char* decoy : { "a/night drive.vtp", "b/NIGHT DRIVE.vtp", "c/d/Night Drive.vtp", "e/Night drive.vtp", "f/night Drive.vtp" })
        t (decoy);
    t ("Calm/Other.vtp"); // a folder of the name, but not holding its file
    // The folder Calm has no Calm.vtp, so the lookup must go on past it to this file three folders
    // further down.
    const auto calm = t ("deep/er/still/calm.vtp");
    // A test for mere existence would take this folder for the template; x/Storm.vtp is the right
    // answer.
    ASSERT_TRUE (templates.getChildFile ("Storm/Storm.vtp").createDirectory()); // a folder, not a file
    const auto storm = t ("x/Storm.vtp");
    // Right name, wrong extension: "Stray" must find nothing.
    t ("Stray/Stray.txt");
    // This and the next file lie one and two levels above the templates folder, where "../Secret"
    // and "../../Outside" would lead if names were used as paths.
    write (root.getChildFile ("Secret.vtp"), "{}");
    write (temp / "Outside.vtp", "{}");

    // Hides the Case of the command table within this test.
    struct Case { juce::String name; juce::File expected; };
    // Spaces and tabs around a name are dropped and case is ignored. Anything with a path or an
    // extension in it is no name, even where it would lead to an existing template, as "Night
    // Drive/Night Drive" would. A default File as the expected answer means not found.
    const Case cases[] {
        { "night drive", nightDrive },
        { "  NIGHT DRIVE \t", nightDrive },
        { "calm", calm },
        { "Calm", calm },
        { "storm", storm },
        { "Other", templates.getChildFile ("Calm/Other.vtp") },
        { "Stray", {} },
        { "", {} },
        { "   ", {} },
        { "Secret", {} },
        { "../Secret", {} },
        { "../../Outside", {} },
        { "..", {} },
        { "/", {} },
        { "Night Drive/Night Drive", {} },
        { "deep/er/still/calm", {} },
        { "Night Drive.vtp", {} },
        { root.getChildFile ("Secret").getFullPathName(), {} },
    };
    // Compares full paths, so a decoy with the same file name does not pass for the right one.
    for (const auto& c : cases)
        EXPECT_EQ (findTemplateInLibrary (templates, c.name).getFullPathName(), c.expected.getFullPathName()) << "\"" << c.name << "\"";

    // A library without a templates folder, or with no folder set at all, gives no file.
    EXPECT_EQ (findTemplateInLibrary (root.getChildFile ("No Templates"), "night drive"), juce::File());
    EXPECT_EQ (findTemplateInLibrary (juce::File(), "night drive"), juce::File());

    // A link back up the tree is walked once, not for ever.
    ASSERT_EQ (symlink (templates.getFullPathName().toRawUTF8(), templates.getChildFile ("deep/loop").getFullPathName().toRawUTF8()), 0);
    // A second link at another depth, so that each one also leads to the other. ASSERT is used
    // because the lookups below would prove nothing without the links.
    ASSERT_EQ (symlink (templates.getFullPathName().toRawUTF8(), templates.getChildFile ("loop2").getFullPathName().toRawUTF8()), 0);
    // A name that does not exist forces the search through the whole tree, links included; a name
    // that is found could end it early.
    EXPECT_EQ (findTemplateInLibrary (templates, "nothing of this name"), juce::File());
    // Only the file name is compared, since calm.vtp can now also be reached through a link, for
    // example as loop2/deep/er/still/calm.vtp.
    EXPECT_EQ (findTemplateInLibrary (templates, "calm").getFileName(), "calm.vtp");
}
