// The OSC Mapping window's content on a real processor and receiver on 127.0.0.1: the port box
// and toggle, the status lines fed by oscsend and raw datagrams, the address line through the
// address seam, the copy buttons (read back with xclip) and their delayed resets, the saved list
// checked by python3, closing with a chooser or reset pending, the table's picture and layout.

// Both test helpers declare the framework's message-loop step.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wredundant-decls"
#include "control/OscServer.h"
#include "control/OscTestSupport.h"
#include "editor/tools/OscMappingContent.h"
#include "editor/tools/ToolContentTestSupport.h"
#include "editor/RecordingDialogSeam.h"
#include "processor/ProcessorOscTarget.h"
#include "processor/ProcessorTestSupport.h"
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

using namespace ToolWindowTest;

namespace
{
struct OscWindow
{
    explicit OscWindow (OscMappingContent::AddressSource addresses = {})
        : processor (ProcessorTest::withParts (2)), addressSource (std::move (addresses))
    {
        // The settings file outlives a test: each starts from the defaults.
        processor->setOscSettings (ExternalControlSettings::OscSettings {});
        open();
    }

    ~OscWindow() { shown = nullptr; }

    void open() { shown = std::make_unique<ShownContent<OscMappingContent>> (*processor, seam, addressSource); }

    template <typename Type>
    Type& find (const char* id) { return shown->find<Type> (id); }
    OscMappingContent& content() { return *shown->content; }
    juce::String line (const char* id) { return find<juce::Label> (id).getText(); }
    juce::TextEditor& portBox() { return find<juce::TextEditor> ("portBox"); }

    void click (const char* id)
    {
        find<juce::Button> (id).triggerClick();
        pumpPending();
    }

    // Typed over the port box's text, then Return.
    void typePort (const juce::String& text)
    {
        auto& box = portBox();
        box.grabKeyboardFocus();
        box.selectAll();
        box.insertTextAtCaret (text);
        shown->press (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // Receiving on a free port of 127.0.0.1 (or every interface), switched on in the window.
    int listen (bool onNetwork = false)
    {
        auto settings = processor->getOscSettings();
        settings.listenOnNetwork = onNetwork;
        processor->setOscSettings (settings);
        auto& toggle = find<juce::ToggleButton> ("enableToggle");
        return OscTest::startOnFreePort ([&] (int p)
        {
            toggle.setToggleState (false, juce::dontSendNotification);
            content().applySettings();
            portBox().setText (juce::String (p), false);
            toggle.setToggleState (true, juce::dontSendNotification);
            content().applySettings();
            return processor->getOscServer().isRunning();
        });
    }

    // Runs the loop until the receiver has counted datagrams, then refreshes.
    bool waitForPackets (juce::int64 count)
    {
        const auto arrived = OscTest::runUntil ([&] { return processor->getOscServer().getStats().packets >= count; });
        pumpFor (50);
        content().timerCallback();
        return arrived;
    }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    TestSupport::RecordingDialogSeam seam;
    OscMappingContent::AddressSource addressSource;
    std::unique_ptr<ShownContent<OscMappingContent>> shown;
};

juce::String infoTextFor (VeskSamplerAudioProcessor& processor)
{
    ProcessorOscTarget target (processor);
    return OscCommands::infoText (target, processor.getOscSettings().port, ! processor.getOscSettings().listenOnNetwork);
}

bool oscsend (int port, const juce::StringArray& message)
{
    juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port) };
    args.addArray (message);
    return TestSupport::runProcess (args).exitCode == 0;
}
} // namespace

TEST (OscMappingContent, StartsWithTheSettingsAndStatus)
{
    OscWindow window;
    EXPECT_EQ (window.content().getBounds(), juce::Rectangle<int> (0, 0, 900, 664));
    EXPECT_FALSE (window.find<juce::ToggleButton> ("enableToggle").getToggleState());
    EXPECT_EQ (window.portBox().getText(), "8000");
    EXPECT_EQ (window.line ("statusLine"), "Status: Off");
    EXPECT_EQ (window.line ("receivedLine"), "Nothing received yet");
    EXPECT_EQ (window.line ("problemLine"), "");
    EXPECT_EQ (window.find<juce::TableListBox> ("table").getNumRows(),
               (int) [&] { ProcessorOscTarget t (*window.processor); return OscCommands::helpRows (t).size(); }());
}

// The port box takes digits only, five at most, also pasted; Return commits a port within
// 1..65535, an empty box or 0 keeps the current one, and an unchanged box restarts nothing.
TEST (OscMappingContent, ThePortBoxCommitsOnlyWhatChanged)
{
    OscWindow window;
    const struct
    {
        const char* typed;
        const char* shown;
        int port;
    } cases[] {
        { "70000", "65535", 65535 }, { "0", "65535", 65535 }, { "", "65535", 65535 }, { "9001", "9001", 9001 },
    };
    for (const auto& c : cases)
    {
        window.typePort (c.typed);
        EXPECT_EQ (window.portBox().getText(), c.shown) << c.typed;
        EXPECT_EQ (window.processor->getOscSettings().port, c.port) << c.typed;
    }

    // Pasted: the non-digits and a sixth digit stay out.
    auto& box = window.portBox();
    for (const auto& [pasted, kept] : { std::pair<const char*, const char*> { "8a0b01x9", "80019" }, { "1234567", "12345" } })
    {
        box.selectAll();
        box.insertTextAtCaret (pasted);
        EXPECT_EQ (box.getText(), kept) << pasted;
    }

    // Receiving, with a message counted; Return on the unchanged port keeps the receiver and its
    // counts, a new port restarts it.
    const auto port = window.listen();
    ASSERT_GT (port, 0);
    ASSERT_TRUE (oscsend (port, { "/vesk/tempo", "f", "100" }));
    ASSERT_TRUE (window.waitForPackets (1));
    EXPECT_TRUE (window.line ("receivedLine").startsWith ("Last received: /vesk/tempo")) << window.line ("receivedLine");
    window.portBox().setText (juce::String (port), false);
    window.typePort (juce::String (port));
    EXPECT_EQ (window.processor->getOscServer().getStats().packets, 1);
    EXPECT_EQ (window.line ("statusLine"), "Status: Listening on UDP port " + juce::String (port));
}

// Switching on with a port another program holds shows why nothing listens.
TEST (OscMappingContent, AHeldPortShowsInTheStatusLine)
{
    juce::ChildProcess holder;
    const auto port = OscTest::startTool (holder, "hold-port");
    ASSERT_GT (port, 0);
    OscWindow window;
    window.typePort (juce::String (port));
    window.click ("enableToggle");
    EXPECT_TRUE (window.processor->getOscSettings().enabled);
    EXPECT_EQ (window.line ("statusLine"),
               "Status: Port " + juce::String (port) + " is already in use by another program (or another copy of VESK).");
    holder.kill();
}

// Unreadable datagrams show only in the last problem line; the dispatcher's report shows there
// even when datagrams read well; "Clear" empties both and the counts.
TEST (OscMappingContent, TheReceivedAndProblemLines)
{
    OscWindow window;
    const auto port = window.listen();
    ASSERT_GT (port, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (TestSupport::runPythonTool ("osc_tool.py", { "raw-only", juce::String (port), "unknown-type-tag" }).exitCode, 0);
    ASSERT_TRUE (window.waitForPackets (3));
    EXPECT_EQ (window.line ("receivedLine"), "Nothing received yet");
    const auto stats = window.processor->getOscServer().getStats();
    ASSERT_EQ (stats.errors, 3);
    EXPECT_EQ (window.line ("problemLine"), "Last problem: " + stats.lastError);

    ASSERT_TRUE (oscsend (port, { "/vesk/nothing/here", "i", "1" }));
    ASSERT_TRUE (window.waitForPackets (4));
    EXPECT_EQ (window.line ("receivedLine").upToFirstOccurrenceOf ("    (", false, false), "Last received: "
               + window.processor->getOscServer().getStats().lastMessage);
    EXPECT_TRUE (window.line ("receivedLine").endsWith ("    (1 messages, 3 unreadable)")) << window.line ("receivedLine");
    EXPECT_EQ (window.line ("problemLine"),
               "Last problem: No VESK control at /vesk/nothing/here (see Settings > OSC Mapping...)");

    window.click ("clearButton");
    EXPECT_EQ (window.line ("receivedLine"), "Nothing received yet");
    EXPECT_EQ (window.line ("problemLine"), "");
    EXPECT_EQ (window.processor->getOscServer().getStats().errors, 0);
}

// Network text of any length and bytes shows on one line, cut.
TEST (OscMappingContent, NetworkTextStaysOnOneShortLine)
{
    OscWindow window;
    const auto port = window.listen();
    ASSERT_GT (port, 0);
    ASSERT_EQ (TestSupport::runPythonTool ("osc_tool.py", { "raw-only", juce::String (port), "messy-address" }).exitCode, 0);
    ASSERT_TRUE (window.waitForPackets (1));
    EXPECT_TRUE (window.line ("problemLine").startsWith ("Last problem: ")) << window.line ("problemLine");
    for (const auto* id : { "statusLine", "receivedLine", "problemLine" })
    {
        const auto text = window.line (id);
        EXPECT_LT (text.length(), 400) << id;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            EXPECT_FALSE (*p < 0x20 || *p == 0x7f) << id;
    }

    const std::pair<juce::String, juce::String> cut[] {
        { "plain", "plain" },
        { "a\tb\nc\rd\x01" "e\x7f" "f", "a b c d e f" },
        { juce::String::repeatedString ("x", 300), juce::String::repeatedString ("x", 240) + "..." },
        { juce::String::repeatedString ("y", 240), juce::String::repeatedString ("y", 240) },
    };
    for (const auto& [in, out] : cut)
        EXPECT_EQ (OscMappingContent::oneLine (in), out);
}

// The address line: 127.0.0.1 while only this computer is heard; on the network the adapters
// from the address seam, both with the hint, and "Copy" copies the first; none disables it.
TEST (OscMappingContent, TheAddressLineAndItsCopyButton)
{
    juce::StringArray adapters { "192.168.1.20", "10.0.0.5" };
    OscWindow window ([&adapters] { return adapters; });
    EXPECT_EQ (window.line ("addressLine"), "This computer's IP address: 127.0.0.1");

    ASSERT_GT (window.listen (true), 0);
    EXPECT_EQ (window.line ("addressLine"),
               "This computer's IP address: 192.168.1.20  or  10.0.0.5   (use the one on the same network as the game)");
    auto& copy = window.find<juce::TextButton> ("copyAddressButton");
    EXPECT_TRUE (copy.isEnabled());
    window.click ("copyAddressButton");
    EXPECT_EQ (clipboardAsOthersSeeIt(), "192.168.1.20");
    EXPECT_EQ (copy.getButtonText(), "Copied");
    window.seam.advance (1499);
    EXPECT_EQ (copy.getButtonText(), "Copied");
    window.seam.advance (1);
    EXPECT_EQ (copy.getButtonText(), "Copy");

    adapters = { "10.0.0.5" };
    window.content().timerCallback();
    EXPECT_EQ (window.line ("addressLine"), "This computer's IP address: 10.0.0.5");

    adapters.clear();
    window.content().timerCallback();
    EXPECT_EQ (window.line ("addressLine"), "This computer's IP address: not connected to a network");
    EXPECT_FALSE (copy.isEnabled());
}

// "Copy list" and "Save as text file..." give the plain-text description; the file is UTF-8
// without a byte-order mark, with CR LF line ends, as python3 reads it.
TEST (OscMappingContent, CopiesAndSavesTheAddressList)
{
    OscWindow window;
    const auto expected = infoTextFor (*window.processor);
    EXPECT_TRUE (expected.contains ("IP address 127.0.0.1, port 8000.")) << expected.substring (0, 300);

    window.click ("copyListButton");
    EXPECT_EQ (clipboardAsOthersSeeIt(), expected);
    EXPECT_EQ (window.find<juce::TextButton> ("copyListButton").getButtonText(), "Copied");
    window.seam.advance (1500);
    EXPECT_EQ (window.find<juce::TextButton> ("copyListButton").getButtonText(), "Copy list");

    window.click ("saveButton");
    ASSERT_EQ (window.seam.choosers.size(), 1u);
    const auto& request = window.seam.lastChooser().request;
    EXPECT_EQ (request.title, "Save the VESK OSC address list");
    EXPECT_EQ (request.startFile,
               juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("VESK OSC addresses.txt"));
    EXPECT_EQ (request.patterns, "*.txt");
    EXPECT_NE (request.flags & juce::FileBrowserComponent::saveMode, 0);
    EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);

    TestSupport::TempFolder temp;
    const auto target = temp / "list.txt";
    ASSERT_TRUE (target.replaceWithText ("an older, longer text that the save replaces whole\n\n\n\n"));
    const auto expectedFile = temp / "expected.txt";
    ASSERT_TRUE (expectedFile.replaceWithText (expected, false, false, "\n"));
    window.seam.answerChooser (0, { target });

    const auto check = TestSupport::runProcess (
        { VESK_SYSTEM_PYTHON, "-c",
          "import sys\n"
          "data = open(sys.argv[1], 'rb').read()\n"
          "assert not data.startswith(b'\\xef\\xbb\\xbf'), 'BOM'\n"
          "assert b'\\n' in data and data.count(b'\\n') == data.count(b'\\r\\n'), 'bare LF'\n"
          "assert data.count(b'\\r') == data.count(b'\\r\\n'), 'bare CR'\n"
          "text = data.decode('utf-8')\n"
          "assert text.replace('\\r\\n', '\\n') == open(sys.argv[2], encoding='utf-8', newline='').read(), 'text'\n"
          "print('ok')\n",
          target.getFullPathName(), expectedFile.getFullPathName() });
    EXPECT_EQ (check.output.trim(), "ok") << check.output;
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);

    // Cancelled: nothing written.
    window.click ("saveButton");
    const auto before = target.getLastModificationTime();
    window.seam.answerChooser (1, {});
    EXPECT_EQ (target.getLastModificationTime(), before);
}

// The content closed with a save dialog and both copy resets pending: nothing of it runs later.
TEST (OscMappingContent, NothingRunsAfterTheContentIsGone)
{
    OscWindow window ([] { return juce::StringArray { "192.168.1.20" }; });
    window.listen (true);
    window.click ("copyAddressButton");
    window.click ("copyListButton");
    window.click ("saveButton");
    ASSERT_EQ (window.seam.pendingCalls(), 2);
    window.shown = nullptr;

    TestSupport::TempFolder temp;
    window.seam.answerChooser (0, { temp / "late.txt" });
    window.seam.advance (2000);
    EXPECT_FALSE ((temp / "late.txt").exists());
}

// Rows alternate two greys, the selected one is blue-grey, and addresses are light blue.
TEST (OscMappingContent, TheTableRowsColours)
{
    OscWindow window;
    auto& table = window.find<juce::TableListBox> ("table");
    table.selectRow (2);
    pumpPending();
    const auto image = window.content().createComponentSnapshot (window.content().getLocalBounds(), true, 1.0f);
    keepSnapshot (image, "osc-mapping.png");

    const auto rowTop = [&] (int row)
    {
        return table.getY() + table.getHeaderHeight() + row * table.getRowHeight();
    };
    const auto x = table.getX() + table.getHeader().getColumnPosition (2).getX() + 2; // the Send column's left edge
    EXPECT_EQ (image.getPixelAt (x, rowTop (0) + 2), juce::Colour (0xff262626));
    EXPECT_EQ (image.getPixelAt (x, rowTop (1) + 2), juce::Colour (0xff202020));
    EXPECT_EQ (image.getPixelAt (x, rowTop (2) + 2), juce::Colour (0xff3a4a5a));
    EXPECT_EQ (image.getPixelAt (x, rowTop (3) + 2), juce::Colour (0xff202020));
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff1a1a1a));

    int blue = 0;
    const auto addressColumn = table.getHeader().getColumnPosition (0).translated (table.getX(), rowTop (0));
    for (int y = addressColumn.getY(); y < addressColumn.getY() + table.getRowHeight(); ++y)
        for (int px = addressColumn.getX(); px < addressColumn.getRight(); ++px)
        {
            const auto c = image.getPixelAt (px, y);
            blue += (c.getBlue() > 200 && c.getRed() > 90 && c.getRed() < 160) ? 1 : 0;
        }
    EXPECT_GT (blue, 20);

    const std::pair<const char*, juce::Rectangle<int>> bounds[] {
        { "enableToggle", { 14, 14, 210, 28 } },       { "portLabel", { 240, 14, 64, 28 } },
        { "portBox", { 304, 14, 70, 28 } },           { "statusLine", { 390, 14, 496, 28 } },
        { "addressLine", { 14, 46, 802, 24 } },        { "copyAddressButton", { 816, 46, 70, 24 } },
        { "receivedLine", { 14, 70, 802, 22 } },       { "clearButton", { 816, 70, 70, 22 } },
        { "problemLine", { 14, 92, 872, 22 } },        { "explanation", { 14, 118, 872, 58 } },
        { "table", { 14, 184, 872, 428 } },            { "copyListButton", { 14, 620, 120, 30 } },
        { "saveButton", { 144, 620, 180, 30 } },
    };
    for (const auto& [id, expected] : bounds)
        EXPECT_EQ (window.find<juce::Component> (id).getBounds(), expected) << id;
}

// The columns fill the table's width (no empty header column before the scroll bar), and no
// cell's text comes within 6 px of its column's sides, on any row.
TEST (OscMappingContent, TheTableFillsItsWidthAndKeepsTextOffTheDividers)
{
    OscWindow window;
    auto& table = window.find<juce::TableListBox> ("table");
    auto& header = table.getHeader();
    const auto columns = header.getNumColumns (true);
    // The stretched columns end within the framework's rounding of the row's width: no empty column.
    EXPECT_NEAR (header.getColumnPosition (columns - 1).getRight(), table.getVisibleRowWidth(), 2);

    const auto visibleRows = table.getNumRowsOnScreen();
    ASSERT_GT (visibleRows, 2);
    for (int first = 0; first < table.getNumRows(); first += visibleRows - 1)
    {
        table.scrollToEnsureRowIsOnscreen (std::min (first + visibleRows - 2, table.getNumRows() - 1));
        table.scrollToEnsureRowIsOnscreen (first);
        pumpPending();
        const auto image = window.content().createComponentSnapshot (window.content().getLocalBounds(), true, 1.0f);
        for (int row = first; row < std::min (first + visibleRows - 1, table.getNumRows()); ++row)
        {
            const auto rowArea = table.getRowPosition (row, true).translated (table.getX(), table.getY());
            const auto background = row % 2 == 0 ? juce::Colour (0xff262626) : juce::Colour (0xff202020);
            for (int column = 0; column < columns; ++column)
            {
                const auto cell = header.getColumnPosition (column);
                const auto inked = [&] (int from, int to)
                {
                    for (int y = rowArea.getY() + 1; y < rowArea.getBottom() - 1; ++y)
                        for (int x = from; x < to; ++x)
                        {
                            const auto c = image.getPixelAt (table.getX() + x, y);
                            if (std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                                    + std::abs (c.getBlue() - background.getBlue())
                                > 40)
                                return true;
                        }
                    return false;
                };
                EXPECT_FALSE (inked (cell.getX() + 1, cell.getX() + 6)) << "row " << row << ", column " << column << " left";
                EXPECT_FALSE (inked (cell.getRight() - 6, cell.getRight() - 1)) << "row " << row << ", column " << column << " right";
            }
        }
    }
}

// Cell texts break only between words, each line as long as fits; the last line keeps the rest.
TEST (OscMappingContent, CellTextsWrapAtWords)
{
    const juce::Font font (13.0f);
    const auto widthOf = [&] (const char* text) { return font.getStringWidthFloat (text); };
    struct Case
    {
        const char* text;
        float width;
        int maxLines;
        juce::StringArray lines;
    };
    const Case cases[] {
        { "string, then optionally float (seconds)", widthOf ("string, then optionally") + 0.5f, 2,
          { "string, then optionally", "float (seconds)" } },
        { "string, then optionally float (seconds)", widthOf ("string, then opt"), 2,
          { "string, then", "optionally float (seconds)" } },
        { "string, then optionally float (seconds)", 1000.0f, 2, { "string, then optionally float (seconds)" } },
        { "optionally", widthOf ("opt"), 2, { "optionally" } },
        { "optionally float", widthOf ("opt"), 3, { "optionally", "float" } },
        { "  a  b  ", 1000.0f, 2, { "a b" } },
        { "", 100.0f, 2, {} },
        { "a b c", widthOf ("a"), 1, { "a b c" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " in " + juce::String (c.width));
        EXPECT_EQ (OscMappingContent::wrapAtWords (c.text, font, c.width, c.maxLines), c.lines);
    }
}
