#include "editor/product/BuildInfo.h"
#include "editor/product/ProductMenuFlow.h"
#include "editor/product/VstLogoPanel.h"

#include "editor/RecordingDialogSeam.h"
#include "editor/tools/ToolWindowTestSupport.h"

#include "VeskResources.h"

#include <gtest/gtest.h>

using ToolWindowTest::pumpFor;

namespace
{
// A stand-in for the editor window, on the desktop, that the About box is placed over.
struct EditorWindow : juce::Component
{
    EditorWindow()
    {
        setBounds (200, 150, 800, 600);
        addToDesktop (0);
        setVisible (true);
        addAndMakeVisible (logoButton);
        logoButton.setBounds (10, 10, 60, 30);
    }

    juce::TextButton logoButton { "logo" };
};

void pumpUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 100 && ! done(); ++i)
        pumpFor (10);
}

const juce::String description = "A multi-sampling engine paired with a Generative Engine that composes and plays its "
                                 "own background music from a Template.";
const juce::String notice = "VST is a registered trademark of Steinberg Media Technologies GmbH.";
} // namespace

TEST (BuildInfo, BuildLineHasTheDateOnlyWhenThereIsOne)
{
    struct Case { const char* commit; const char* configuration; const char* date; const char* line; };
    for (const auto& c : { Case { "dcb8181", "Release", "2026-10-29", "Build dcb8181 - Release - 2026-10-29" },
                           Case { "dcb8181", "Release", "", "Build dcb8181 - Release" },
                           Case { "abc1234", "Debug", "2027-01-02", "Build abc1234 - Debug - 2027-01-02" } })
        EXPECT_EQ (getBuildInfoText (c.commit, c.configuration, c.date), c.line);

    // This build's own values: a short hash (or "unknown" outside a checkout), a configuration and a day.
    EXPECT_EQ (BuildInfo::version(), "1.1.0");
    EXPECT_TRUE (BuildInfo::commit() == "unknown" || BuildInfo::commit().containsOnly ("0123456789abcdef"));
    EXPECT_GE (BuildInfo::commit().length(), 7);
    const auto date = BuildInfo::date();
    EXPECT_TRUE (date.length() == 10 && date.startsWith ("20") && date[4] == '-' && date[7] == '-') << date;
    EXPECT_EQ (getBuildInfoText(), getBuildInfoText (BuildInfo::commit(), BuildInfo::configuration(), BuildInfo::date()));
}

// The logo button's menu has its one item; choosing it opens the About box, dismissing it nothing.
TEST (ProductMenuFlow, MenuItemOpensTheAboutBoxAndDismissingDoesNothing)
{
    EditorWindow editor;
    for (const auto answer : { 1, 0 })
    {
        SCOPED_TRACE (answer);
        TestSupport::RecordingDialogSeam seam;
        ProductMenuFlow flow (seam, editor);
        flow.showVeskMenu (editor.logoButton);
        ASSERT_EQ (seam.menus.size(), 1u);
        EXPECT_EQ (seam.lastMenu().options.getTargetComponent(), &editor.logoButton);

        juce::PopupMenu::MenuItemIterator items (seam.lastMenu().menu);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, 1);
        EXPECT_EQ (items.getItem().text, "About VESK Sampler...");
        EXPECT_FALSE (items.next());

        seam.answerMenu (0, answer);
        EXPECT_EQ (seam.alerts.size(), answer == 1 ? 1u : 0u);
        EXPECT_EQ (flow.getAboutBox() != nullptr, answer == 1);
        EXPECT_EQ (flow.getCreditsWindow(), nullptr);
    }
}

TEST (ProductMenuFlow, AboutBoxSaysWhatTheProgramIsWithTheBadgeUnderIt)
{
    EditorWindow editor;
    TestSupport::RecordingDialogSeam seam;
    ProductMenuFlow flow (seam, editor);
    flow.showAboutDialog();
    ASSERT_EQ (seam.alerts.size(), 1u);
    const auto& alert = seam.lastAlert();

    EXPECT_EQ (alert.request.title, "");
    EXPECT_EQ (alert.request.icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (alert.request.associatedComponent, &editor);
    EXPECT_EQ (alert.request.message, "VESK Sampler\nVersion 1.1.0\n" + getBuildInfoText() + "\n\n" + description + "\n\n" + notice);
    EXPECT_EQ (getAboutMessage ("Build dcb8181 - Release"),
               "VESK Sampler\nVersion 1.1.0\nBuild dcb8181 - Release\n\n" + description + "\n\n" + notice);

    ASSERT_EQ (alert.request.buttons.size(), 2u);
    EXPECT_EQ (alert.request.buttons[0].text, "Credits");
    EXPECT_EQ (alert.request.buttons[0].result, 1);
    EXPECT_FALSE (alert.request.buttons[0].key1.isValid());
    EXPECT_EQ (alert.request.buttons[1].text, "OK");
    EXPECT_EQ (alert.request.buttons[1].result, 0);
    EXPECT_EQ (alert.request.buttons[1].key1, juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_EQ (alert.window->getNumCustomComponents(), 1);
    auto* logo = dynamic_cast<VstLogoPanel*> (alert.window->getCustomComponent (0));
    ASSERT_NE (logo, nullptr);
    EXPECT_EQ (logo->getParentComponent(), alert.window.get());
}

// On the real seam: "Credits" closes the box and opens the credits window; "OK", Return and Escape
// close it and open nothing.
TEST (ProductMenuFlow, OnlyCreditsOpensTheCreditsWindow)
{
    struct Case { const char* name; std::function<void (juce::AlertWindow&)> answer; bool opensCredits; };
    const Case cases[] {
        { "Credits", [] (juce::AlertWindow& box) { box.triggerButtonClick ("Credits"); }, true },
        { "OK", [] (juce::AlertWindow& box) { box.triggerButtonClick ("OK"); }, false },
        { "Return", [] (juce::AlertWindow& box) { static_cast<juce::Component&> (box).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, false },
        { "Escape", [] (juce::AlertWindow& box) { static_cast<juce::Component&> (box).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorWindow editor;
        ProductMenuFlow flow (vesk::realDialogSeam(), editor);
        flow.showAboutDialog();
        juce::Component::SafePointer<juce::AlertWindow> box (flow.getAboutBox());
        ASSERT_NE (box.getComponent(), nullptr);
        EXPECT_TRUE (box->isCurrentlyModal (false));

        c.answer (*box);
        pumpUntil ([&] { return box == nullptr && (! c.opensCredits || flow.getCreditsWindow() != nullptr); });
        EXPECT_EQ (box.getComponent(), nullptr);
        EXPECT_EQ (flow.getAboutBox(), nullptr);
        EXPECT_EQ (flow.getCreditsWindow() != nullptr, c.opensCredits);
        flow.closeAll();
    }
}

TEST (ProductMenuFlow, CreditsWindowShowsTheWholeTextUnwrappedInTheScreensMiddle)
{
    EditorWindow editor;
    TestSupport::RecordingDialogSeam seam;
    ProductMenuFlow flow (seam, editor);
    flow.showInstrumentCreditsWindow();
    pumpFor (50);
    auto* window = flow.getCreditsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Instrument Credits");
    EXPECT_TRUE (window->isCurrentlyModal (false));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff1c1e24));

    auto* view = dynamic_cast<juce::TextEditor*> (window->getContentComponent());
    ASSERT_NE (view, nullptr);
    // The whole text (the view keeps line ends as single new-lines).
    EXPECT_EQ (view->getText(), instrumentCreditsText().replace ("\r\n", "\n"));
    EXPECT_TRUE (view->getText().isNotEmpty());
    EXPECT_TRUE (view->isMultiLine());
    EXPECT_TRUE (view->isReadOnly());
    EXPECT_FALSE (view->isCaretVisible());
    EXPECT_EQ (view->getFont().getHeight(), 12.5f);
    EXPECT_EQ (view->getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    // Made 680 x 480; the window may grow it to its own frame.
    EXPECT_GE (view->getWidth(), 680);
    EXPECT_GE (view->getHeight(), 480);
    // Every line of the credits fits the 680 px the view is made, a vertical scroll bar aside:
    // nothing runs past the window's right edge.
    const auto made = makeInstrumentCreditsView (instrumentCreditsText());
    const auto room = made->getBorder().subtractedFrom (made->getLocalBounds()).getWidth()
                      - made->getLeftIndent() - made->getLookAndFeel().getDefaultScrollbarWidth();
    for (const auto& line : juce::StringArray::fromLines (instrumentCreditsText()))
        EXPECT_LE (made->getFont().getStringWidthFloat (line), (float) room) << line;
    // Long lines are not wrapped: a line wider than the view makes it scroll sideways.
    const auto wide = makeInstrumentCreditsView (juce::String::repeatedString ("Demo Bell ", 100));
    EXPECT_GT (wide->getTextWidth(), wide->getWidth());

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_NEAR (window->getBounds().getCentreX(), screen.getCentreX(), 10);
    EXPECT_NEAR (window->getBounds().getCentreY(), screen.getCentreY(), 40);   // the title bar's height aside

    if (const auto* dir = std::getenv ("VESK_SNAPSHOT_DIR"))
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("instrument-credits.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (window->createComponentSnapshot (window->getLocalBounds()), out);
    }

    // Escape closes it, and it deletes itself and its content.
    juce::Component::SafePointer<juce::TextEditor> content (view);
    window->escapeKeyPressed();
    pumpUntil ([&] { return flow.getCreditsWindow() == nullptr; });
    EXPECT_EQ (flow.getCreditsWindow(), nullptr);
    EXPECT_EQ (content.getComponent(), nullptr);
}

TEST (ProductMenuFlow, CreditsViewOfAMissingResourceIsEmpty)
{
    EXPECT_EQ (embeddedText ("NoSuchResource_txt"), "");
    EXPECT_EQ (embeddedText ("InstrumentCredits_txt"), instrumentCreditsText());
    const auto view = makeInstrumentCreditsView (embeddedText ("NoSuchResource_txt"));
    EXPECT_EQ (view->getText(), "");
    EXPECT_EQ (view->getWidth(), 680);
    EXPECT_EQ (view->getHeight(), 480);
}

// The credits name every instrument the build ships (the starter content placed beside this
// program), as valid UTF-8 with CR LF line ends only, in columns.
TEST (ProductMenuFlow, CreditsNameEveryShippedInstrument)
{
    int size = 0;
    const auto* data = VeskResources::getNamedResource ("InstrumentCredits_txt", size);
    ASSERT_NE (data, nullptr);
    const auto bytes = juce::String::fromUTF8 (data, size);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (data, size));

    for (int i = 0; i < size; ++i)
    {
        if (data[i] == '\n')
            EXPECT_TRUE (i > 0 && data[i - 1] == '\r') << "bare LF at " << i;
        if (data[i] == '\r')
            EXPECT_TRUE (i + 1 < size && data[i + 1] == '\n') << "bare CR at " << i;
    }
    EXPECT_TRUE (bytes.endsWith ("\r\n"));

    const auto starter = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("StarterContent");
    const auto shipped = starter.findChildFiles (juce::File::findFiles, true, "*.vin");
    ASSERT_GE (shipped.size(), 5);
    juce::StringArray lines;
    lines.addLines (bytes);
    int header = -1;
    for (int i = 0; i < lines.size() && header < 0; ++i)
        if (lines[i].startsWith ("Instrument "))
            header = i;
    ASSERT_GE (header, 0);
    const auto lastColumn = lines[header].indexOf ("How it was synthesised");
    ASSERT_GT (lastColumn, 0);
    // Who made them and their terms hold for every one and are said once above the table.
    EXPECT_TRUE (lines.contains ("Made by: the VESK Sampler developers."));
    EXPECT_TRUE (lines.contains ("Terms: free to use in any music you make, with or without credit."));

    for (const auto& file : shipped)
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto name = file.getFileNameWithoutExtension();
        juce::String row;
        for (int i = header + 1; i < lines.size() && row.isEmpty(); ++i)
            if (lines[i].startsWith (name + " "))
                row = lines[i];
        ASSERT_TRUE (row.isNotEmpty());
        EXPECT_TRUE (row.contains (" " + file.getParentDirectory().getFileName() + " ")) << row;
        // Fixed-width columns: every row's last column starts under its heading.
        EXPECT_EQ (row.substring (lastColumn - 2, lastColumn), "  ") << row;
        EXPECT_NE (row[lastColumn], ' ') << row;
    }
}

TEST (VstLogoPanel, PaintsTheBadgeOnlyInsideItsArea)
{
    VstLogoPanel panel;
    EXPECT_EQ (panel.getWidth(), 440);
    EXPECT_EQ (panel.getHeight(), 142);
    const auto area = VstLogoPanel::pictureArea (panel.getWidth());
    EXPECT_EQ (area, juce::Rectangle<int> ((440 - 112) / 2, 28, 112, 105));

    const auto snapshot = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    int inside = 0, outside = 0;
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            if (snapshot.getPixelAt (x, y).getAlpha() != 0)
                ++(area.contains (x, y) ? inside : outside);
    EXPECT_EQ (outside, 0);
    // The 474 x 443 picture fitted into 112 x 105 fills most of the area.
    EXPECT_GT (inside, 112 * 105 / 2);

    // A picture that did not decode paints nothing.
    VstLogoPanel broken { juce::Image() };
    EXPECT_EQ (broken.getWidth(), 440);
    const auto blank = broken.createComponentSnapshot (broken.getLocalBounds(), true, 1.0f);
    for (int y = 0; y < blank.getHeight(); y += 3)
        for (int x = 0; x < blank.getWidth(); x += 3)
            ASSERT_EQ (blank.getPixelAt (x, y).getAlpha(), 0);

    // The embedded picture is the 474 x 443 badge, decoded once and kept in the cache.
    const auto logo = juce::ImageCache::getFromMemory (VeskResources::VST_Compatible_logo_png,
                                                       VeskResources::VST_Compatible_logo_pngSize);
    EXPECT_EQ (logo.getWidth(), 474);
    EXPECT_EQ (logo.getHeight(), 443);
}

// The editor going (its flow with it) closes the About box and the credits window at once; a menu
// answered after that, and the About box's own callback, run nothing.
TEST (ProductMenuFlow, ClosingTheEditorClosesWhatIsOpen)
{
    struct Case { const char* name; bool credits; };
    for (const auto& c : { Case { "About box", false }, Case { "credits window", true } })
    {
        SCOPED_TRACE (c.name);
        auto editor = std::make_unique<EditorWindow>();
        auto flow = std::make_unique<ProductMenuFlow> (vesk::realDialogSeam(), *editor);
        c.credits ? flow->showInstrumentCreditsWindow() : flow->showAboutDialog();
        juce::Component::SafePointer<juce::Component> open (c.credits ? static_cast<juce::Component*> (flow->getCreditsWindow())
                                                                       : flow->getAboutBox());
        ASSERT_NE (open.getComponent(), nullptr);
        flow = nullptr;
        EXPECT_EQ (open.getComponent(), nullptr);
        editor = nullptr;
        pumpFor (100);
    }

    EditorWindow editor;
    TestSupport::RecordingDialogSeam seam;
    auto flow = std::make_unique<ProductMenuFlow> (seam, editor);
    flow->showVeskMenu (editor.logoButton);
    flow->showAboutDialog();
    flow = nullptr;
    EXPECT_TRUE (seam.lastAlert().dismissed);
    seam.answerMenu (0, 1);   // the flow is gone: no About box
    EXPECT_EQ (seam.alerts.size(), 1u);
}

// Shown for real, the About box sits over the editor with the badge below its message, inside it.
TEST (ProductMenuFlow, AboutBoxSitsOverTheEditorWithTheBadgeBelowTheText)
{
    EditorWindow editor;
    ProductMenuFlow flow (vesk::realDialogSeam(), editor);
    flow.showAboutDialog();
    pumpFor (50);
    auto* box = flow.getAboutBox();
    ASSERT_NE (box, nullptr);
    EXPECT_NEAR (box->getScreenBounds().getCentreX(), editor.getScreenBounds().getCentreX(), 2);
    EXPECT_NEAR (box->getScreenBounds().getCentreY(), editor.getScreenBounds().getCentreY(), 2);

    auto* logo = box->getCustomComponent (0);
    ASSERT_NE (logo, nullptr);
    EXPECT_TRUE (logo->isVisible());
    EXPECT_TRUE (box->getLocalBounds().contains (logo->getBounds()));
    // Below the seven lines of the message (name, version, build, blank, description, blank, notice).
    EXPECT_GT (logo->getY(), 7 * 14);
    if (const auto* dir = std::getenv ("VESK_SNAPSHOT_DIR"))
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("about-box.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (box->createComponentSnapshot (box->getLocalBounds()), out);
    }
    flow.closeAll();
}
