/*
 * Lets the user switch an OSC receiver on and off, shows what it is receiving and lists the
 * addresses it answers. The processor holds the settings, status and last problem, and its OSC
 * server the message counts; the panel fetches the table's rows once in its constructor and
 * re-reads the rest on each timer tick. Edits go through applySettings to the processor and then
 * straight into timerCallback, so the lines change without waiting for a tick. Status, message and
 * problem texts pass through oneLine before they reach a label. The copied and saved list is built
 * anew on demand, with the port then in force.
 */
#include "editor/tools/OscMappingContent.h"

#include "common/SaveTemporary.h"
#include "control/OscServer.h"
#include "editor/tools/LenientNumbers.h"
#include "processor/ProcessorOscTarget.h"

#include <cmath>

namespace
{
const juce::Colour background { 0xff1a1a1a };
const juce::Colour lightGrey { 0xffd3d3d3 };
const juce::Colour orange { 0xffffb347 };
const juce::Colour addressBlue { 0xff7fb8ff };

constexpr int copiedMilliseconds = 1500;

struct Column
{
    const char* title;
    int width, minimum, maximum;
};

// The order must match the texts array in paintCell, which finds a cell's text by column position.
const Column columns[] {
    { "Address", 190, 120, 400 },
    { "Send", 150, 80, 300 },
    { "Values", 240, 100, 600 },
    { "What it does", 280, 150, 900 },
};

// Between a cell's text and the column dividers on both sides.
constexpr int cellMargin = 8;
constexpr int cellLines = 2;

// Cuts off no more than is left, so in a window that is too small the later pieces come out empty
// instead of reaching past the edge.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (std::min (height, area.getHeight()));
}

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    return area.removeFromLeft (std::min (width, area.getWidth()));
}

juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int width)
{
    return area.removeFromRight (std::min (width, area.getWidth()));
}

void styleLine (juce::Label& label, juce::Colour colour, juce::Font font = juce::Font (14.0f))
{
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (font);
    // A minimum scale of 1 keeps the letters at full width: a long text is not squeezed to fit.
    label.setMinimumHorizontalScale (1.0f);
}
} // namespace

OscMappingContent::OscMappingContent (VeskSamplerAudioProcessor& p, vesk::DialogSeam& seam, AddressSource addresses)
    : processor (p), dialogs (seam), addressSource (std::move (addresses))
{
    // Must be settled before the timerCallback call below, which already asks for the addresses;
    // calling an empty std::function throws.
    if (! addressSource)
        addressSource = [] { return OscCommands::localIpv4Addresses(); };

    ProcessorOscTarget target (processor);
    rows = OscCommands::helpRows (target);

    const auto& settings = processor.getOscSettings();
    enableToggle.setToggleState (settings.enabled, juce::dontSendNotification);
    enableToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    enableToggle.onClick = [this] { applySettings(); };
    addAndMakeVisible (enableToggle);

    portLabel.setText ("UDP port", juce::dontSendNotification);
    styleLine (portLabel, juce::Colours::white);
    addAndMakeVisible (portLabel);

    // Five digits still allow numbers up to 99999, so applySettings limits the port itself.
    portBox.setInputRestrictions (5, "0123456789");
    portBox.setText (juce::String (settings.port), false);
    portBox.onReturnKey = [this] { applySettings(); };
    // Leaving the box commits it as Return does. When both happen in turn, the second call finds
    // nothing changed and returns early.
    portBox.onFocusLost = [this] { applySettings(); };
    addAndMakeVisible (portBox);

    styleLine (statusLine, juce::Colours::white, juce::Font (14.0f, juce::Font::bold));
    styleLine (addressLine, juce::Colours::white);
    styleLine (receivedLine, lightGrey);
    styleLine (problemLine, orange);
    for (auto* line : { &statusLine, &addressLine, &receivedLine, &problemLine })
        addAndMakeVisible (*line);

    copyAddressButton.setTooltip ("Copy this computer's IP address, to paste into the game's OSC client.");
    copyAddressButton.onClick = [this] { copyAddress(); };
    clearButton.setTooltip ("Forget the last message received, the counts and the last problem.");
    clearButton.onClick = [this]
    {
        processor.clearOscStatus();
        timerCallback();
    };
    copyListButton.onClick = [this] { copyList(); };
    saveButton.onClick = [this] { saveList(); };
    for (auto* button : { &copyAddressButton, &clearButton, &copyListButton, &saveButton })
        addAndMakeVisible (*button);

    explanation.setText ("Send OSC 1.0 over UDP to this computer. In Unreal Engine: enable the OSC plugin, make an OSC Client "
                         "aimed at this computer's IP address and the port above, then Send OSC Message to an address "
                         "below. Messages and bundles both work; Float, Int32, Bool and String arguments are all "
                         "understood; values are in real units; part numbers start at 1; patterns such as "
                         "/vesk/part/*/mute reach every part.",
                         juce::dontSendNotification);
    explanation.setColour (juce::Label::textColourId, lightGrey);
    explanation.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (explanation);

    // Column ids are the index plus one, because the table header does not accept 0 as an id;
    // paintCell takes the one off again.
    for (int i = 0; i < (int) std::size (columns); ++i)
        table.getHeader().addColumn (columns[i].title, i + 1, columns[i].width, columns[i].minimum, columns[i].maximum);
    // The columns share the table's whole width, so no empty header column is left at the right.
    table.getHeader().setStretchToFitActive (true);
    table.setRowHeight (38);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff222222));
    table.setModel (this);
    addAndMakeVisible (table);

    // Named after what they show, for accessibility tools and the tests that look for them.
    const std::pair<juce::Component*, const char*> ids[] {
        { &enableToggle, "enableToggle" }, { &portBox, "portBox" },           { &statusLine, "statusLine" },
        { &addressLine, "addressLine" },   { &receivedLine, "receivedLine" }, { &problemLine, "problemLine" },
        { &explanation, "explanation" },   { &copyAddressButton, "copyAddressButton" },
        { &clearButton, "clearButton" },   { &copyListButton, "copyListButton" }, { &saveButton, "saveButton" },
        { &table, "table" },               { &portLabel, "portLabel" },
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);

    // Fills the lines now, as the first tick comes only after 500 ms.
    timerCallback();
    startTimer (500);
    // Leaves 872 by 428 pixels for the table once resized has taken the margins and the other
    // rows.
    setSize (900, 664);
}

OscMappingContent::~OscMappingContent()
{
    // The timer and the table both call back into this object, so they are detached while all its
    // members still exist.
    stopTimer();
    table.setModel (nullptr);
}

juce::String OscMappingContent::oneLine (const juce::String& text, int maxCharacters)
{
    // Only the characters shown are read, so a long text costs no more than a short one.
    juce::String line;
    // UTF-8 needs at most four bytes a character, so the loop can append without growing the
    // buffer: 964 bytes for the usual 240 characters.
    line.preallocateBytes ((size_t) maxCharacters * 4 + 4);
    auto t = text.getCharPointer();
    for (int count = 0; ! t.isEmpty() && count < maxCharacters; ++count)
    {
        const auto c = t.getAndAdvance();
        // Each control character, and the Unicode line and paragraph separators, becomes one
        // space, so a CR LF pair leaves two spaces.
        line += (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029) ? (juce::juce_wchar) ' ' : c;
    }
    // The dots appear only when something was left out: 240 characters come back whole, while 241
    // give the first 240 and "...".
    return t.isEmpty() ? line : line + "...";
}

juce::StringArray OscMappingContent::shownAddresses() const
{
    // Asked afresh on each call, so a change of network shows at the next tick.
    if (! processor.getOscSettings().listenOnNetwork)
        return juce::StringArray ("127.0.0.1");
    return addressSource();
}

void OscMappingContent::timerCallback()
{
    statusLine.setText ("Status: " + oneLine (processor.getOscStatusText()), juce::dontSendNotification);

    const auto addresses = shownAddresses();
    juce::String addressText = "This computer's IP address: ";
    if (addresses.isEmpty())
        addressText << "not connected to a network";
    else
        addressText << addresses.joinIntoString ("  or  ")
                    << (addresses.size() >= 2 ? "   (use the one on the same network as the game)" : "");
    addressLine.setText (addressText, juce::dontSendNotification);
    copyAddressButton.setEnabled (! addresses.isEmpty());

    // Taken once, so that the counts and the fallback problem below come from the same reading.
    const auto stats = processor.getOscServer().getStats();
    juce::String received = "Nothing received yet";
    // Unreadable input alone leaves this text standing; it then shows only in the problem line.
    // With 12 messages and 1 error the line ends in "(12 messages, 1 unreadable)".
    if (stats.messages != 0)
    {
        received = "Last received: " + oneLine (stats.lastMessage) + "    (" + juce::String (stats.messages) + " messages";
        if (stats.errors > 0)
            received << ", " << juce::String (stats.errors) << " unreadable";
        received << ")";
    }
    receivedLine.setText (received, juce::dontSendNotification);

    auto problem = processor.getLastOscProblem();
    // The processor's own problem takes precedence; the server's last error stands in only when
    // there is none.
    if (problem.isEmpty() && stats.errors > 0)
        problem = stats.lastError;
    problemLine.setText (problem.isEmpty() ? juce::String() : "Last problem: " + oneLine (problem),
                         juce::dontSendNotification);
}

void OscMappingContent::applySettings()
{
    const auto& settings = processor.getOscSettings();
    auto port = readLenientWholeNumber (portBox.getText());
    // A number below 1 counts as no entry and keeps the port in force, while 70000 is brought down
    // to 65535.
    if (port < 1)
        port = settings.port;
    port = juce::jlimit (1, 65535, port);
    // Shows the port really used in place of what was typed, without sending a change message.
    portBox.setText (juce::String (port), false);

    const auto enabled = enableToggle.getToggleState();
    // Losing focus calls this too, so without the test merely clicking out of the box would apply
    // the settings again.
    if (enabled == settings.enabled && port == settings.port)
        return;
    processor.setOscSettings (enabled, port);
    timerCallback();
}

juce::String OscMappingContent::listText() const
{
    ProcessorOscTarget target (processor);
    const auto& settings = processor.getOscSettings();
    // The last argument is the reverse of listenOnNetwork: true when only this computer can reach
    // the receiver.
    return OscCommands::infoText (target, settings.port, ! settings.listenOnNetwork);
}

// The caller passes the normal text because the button may already read "Copied" from an earlier
// click, and reading it back would make that permanent.
void OscMappingContent::flashCopied (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText ("Copied");
    juce::Component::SafePointer<juce::TextButton> kept (&button);
    dialogs.callAfter (copiedMilliseconds, [kept, text]
    {
        if (auto* b = kept.getComponent())
            b->setButtonText (text);
    });
}

void OscMappingContent::copyAddress()
{
    const auto addresses = shownAddresses();
    if (addresses.isEmpty())
        return;
    // With several addresses only the first is copied, though the address line names them all.
    juce::SystemClipboard::copyTextToClipboard (addresses[0]);
    flashCopied (copyAddressButton, "Copy");
}

void OscMappingContent::copyList()
{
    juce::SystemClipboard::copyTextToClipboard (listText());
    flashCopied (copyListButton, "Copy list");
}

void OscMappingContent::saveList()
{
    vesk::ChooserRequest request;
    request.title = "Save the VESK OSC address list";
    request.startFile = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("VESK OSC addresses.txt");
    request.patterns = "*.txt";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    juce::Component::SafePointer<OscMappingContent> self (this);
    dialogs.launchChooser (fileChooser, request, [self] (const juce::Array<juce::File>& results)
    {
        // Cancelling the chooser arrives here as an empty result.
        if (self == nullptr || results.isEmpty() || results[0] == juce::File())
            return;

        // UTF-8 without a byte-order mark, CR LF line ends, written beside the target and renamed
        // over it. A failed write is not reported.
        const auto target = results[0];
        // Line ends are first reduced to LF and then widened to CR LF; widening directly would
        // turn an existing CR LF into CR CR LF.
        SaveTemporary::writeText (target, self->listText().replace ("\r\n", "\n").replace ("\n", "\r\n"));
    });
}

int OscMappingContent::getNumRows()
{
    return (int) rows.size();
}

void OscMappingContent::paintRowBackground (juce::Graphics& g, int row, int, int, bool rowIsSelected)
{
    g.fillAll (rowIsSelected ? juce::Colour (0xff3a4a5a) : (row % 2 == 0 ? juce::Colour (0xff262626) : juce::Colour (0xff202020)));
}

void OscMappingContent::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    const juce::String* texts[] { &r.address, &r.arguments, &r.values, &r.description };
    // Column ids start at 1, so 0 and anything above 4 are refused before the array is indexed.
    if (column < 1 || column > (int) std::size (texts))
        return;

    if (column == 1)
    {
        g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
        g.setColour (addressBlue);
    }
    else
    {
        g.setFont (juce::Font (13.0f));
        g.setColour (juce::Colours::white);
    }
    // Read back from the graphics context so that wrapping measures with the very font that draws.
    const auto font = g.getCurrentFont();
    const auto textWidth = std::max (0, width - 2 * cellMargin);
    const auto lines = wrapAtWords (*texts[column - 1], font, (float) textWidth, cellLines);
    const auto lineHeight = (int) std::ceil (font.getHeight());
    auto y = (height - lineHeight * lines.size()) / 2;
    for (const auto& line : lines)
    {
        // Each string stays on one line, squeezed to no less than 90 percent of its width and then
        // cut short with dots.
        g.drawFittedText (line, cellMargin, y, textWidth, lineHeight, juce::Justification::centredLeft, 1, 0.9f);
        y += lineHeight;
    }
}

// Fills lines greedily. If two words fit the width and maxLines is 2, "a b c d e" gives "a b" and
// "c d e". maxLines must be at least 1, or the test for the last line never matches.
juce::StringArray OscMappingContent::wrapAtWords (const juce::String& text, const juce::Font& font, float width, int maxLines)
{
    juce::StringArray words;
    words.addTokens (text, " ", {});
    // Runs of spaces count as one, and a blank text gives no lines, so paintCell draws nothing.
    words.removeEmptyStrings();
    juce::StringArray lines;
    for (int i = 0; i < words.size();)
    {
        // Taken without measuring, so the loop moves on even when a single word is wider than the
        // line.
        auto line = words[i++];
        if (lines.size() == maxLines - 1)
        {
            // The last line takes the rest; drawing it squeezes or shortens it.
            while (i < words.size())
                line << " " << words[i++];
        }
        else
        {
            while (i < words.size() && font.getStringWidthFloat (line + " " + words[i]) <= width)
                line << " " << words[i++];
        }
        lines.add (line);
    }
    return lines;
}

void OscMappingContent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

// Each piece is cut from what the earlier ones left, so the order of the calls is the layout.
void OscMappingContent::resized()
{
    auto area = getLocalBounds().reduced (14);

    auto top = takeTop (area, 28);
    enableToggle.setBounds (takeLeft (top, 210));
    takeLeft (top, 16);
    portLabel.setBounds (takeLeft (top, 64));
    portBox.setBounds (takeLeft (top, 70));
    takeLeft (top, 16);
    statusLine.setBounds (top);

    takeTop (area, 4);
    auto addressRow = takeTop (area, 24);
    // The button is cut off first and the label gets the remainder, so a narrow window shortens
    // the text before the button.
    copyAddressButton.setBounds (takeRight (addressRow, 70));
    addressLine.setBounds (addressRow);
    auto receivedRow = takeTop (area, 22);
    clearButton.setBounds (takeRight (receivedRow, 70));
    receivedLine.setBounds (receivedRow);
    problemLine.setBounds (takeTop (area, 22));
    takeTop (area, 4);
    explanation.setBounds (takeTop (area, 58));
    takeTop (area, 8);

    // The button row is reserved before the table takes the rest, so a change in height goes to
    // the table first.
    auto bottom = area.removeFromBottom (std::min (30, area.getHeight()));
    area.removeFromBottom (std::min (8, area.getHeight()));
    table.setBounds (area);
    copyListButton.setBounds (takeLeft (bottom, 120));
    takeLeft (bottom, 10);
    saveButton.setBounds (takeLeft (bottom, 180));
}
