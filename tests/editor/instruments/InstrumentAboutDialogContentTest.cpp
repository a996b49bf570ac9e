// The About window of an instrument: its content's look (by snapshot), the window's options and
// limits, a window per click, and the windows an editor still has open going with it.

#include "editor/instruments/InstrumentAboutDialogContent.h"
#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/InstrumentTexts.h"
#include "editor/tools/ModelessToolWindow.h"
#include "editor/tools/ToolWindowTestSupport.h"

#include <gtest/gtest.h>

using juce::String;

TEST (InstrumentAbout, ContentLooksAsDrawn)
{
    SamplerEngine::InstrumentStats stats;
    stats.sampleCount = 2;
    stats.lowestRoot = 48;
    stats.highestRoot = 60;
    InstrumentAboutDialogContent content ("Harp", "  Plucked twice.  ", stats);
    EXPECT_EQ (content.getWidth(), 560);
    EXPECT_EQ (content.getHeight(), 420);

    const auto& text = content.getTextEditor();
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (12, 12, 536, 396));
    EXPECT_EQ (text.getText(), instrumentAboutText ("Harp", "  Plucked twice.  ", stats));
    EXPECT_TRUE (text.getText().startsWith ("Harp\n\nPlucked twice.\n\nVESK Stats:\n  Samples:          2 samples, from C3 to C4\n"));
    EXPECT_TRUE (text.isMultiLine());
    EXPECT_TRUE (text.isReadOnly());
    EXPECT_FALSE (text.isCaretVisible());
    EXPECT_TRUE (text.areScrollbarsShown());
    EXPECT_FLOAT_EQ (text.getFont().getHeight(), 14.0f);
    EXPECT_EQ (text.findColour (juce::TextEditor::textColourId), juce::Colour (0xffe7e9ee));
    EXPECT_EQ (text.findColour (juce::TextEditor::outlineColourId).getAlpha(), 0);

    // The window colour around the text, the darker colour behind it, lit letters in it.
    const auto picture = content.createComponentSnapshot (content.getLocalBounds());
    EXPECT_EQ (picture.getPixelAt (5, 5), juce::Colour (0xff1c1e24));
    EXPECT_EQ (picture.getPixelAt (554, 414), juce::Colour (0xff1c1e24));
    EXPECT_EQ (picture.getPixelAt (300, 400), juce::Colour (0xff15171b));
    float brightest = 0.0f;
    for (int y = 14; y < 34; ++y)
        for (int x = 14; x < 60; ++x)
            brightest = std::max (brightest, picture.getPixelAt (x, y).getBrightness());
    EXPECT_GT (brightest, 0.6f);

    juce::FileOutputStream out (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-instrument-about.png"));
    if (out.openedOk())
    {
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
}

// Two clicks, two windows, each with the options and limits of an About window; nothing for a part
// without an instrument; the editor going deletes the windows still open, and one the user closed
// is not deleted twice.
TEST (InstrumentAbout, EachClickOpensAWindowAndTheEditorTakesThemAlong)
{
    InstrumentTest::ScratchLibrary library (false);
    auto& p = *library.processor;
    ASSERT_TRUE (p.addPart());
    auto windows = std::make_unique<InstrumentAboutWindows>();
    juce::Component editor;
    editor.setBounds (100, 100, 800, 600);
    editor.addToDesktop (0);
    editor.setVisible (true);

    windows->showInstrumentAboutWindow (p, &editor);
    EXPECT_EQ (windows->openCount(), 0);

    const auto file = InstrumentTest::writeInstrument (library.scratch / "Harp.vin", "Harp", library.wav, { {} }, "Plucked.");
    String error;
    ASSERT_TRUE (p.getSampler().loadInstrumentForChannel (p.getSelectedPartChannel(), file, error)) << error;

    windows->showInstrumentAboutWindow (p, &editor);
    windows->showInstrumentAboutWindow (p, &editor);
    EXPECT_EQ (windows->openCount(), 2);
    EXPECT_EQ (ToolWindowTest::countDesktopWindows<ModelessToolWindow> ("About Harp"), 2);

    auto& desktop = juce::Desktop::getInstance();
    std::vector<juce::Component::SafePointer<ModelessToolWindow>> open;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)))
            open.emplace_back (w);
    ASSERT_EQ (open.size(), 2u);

    auto* window = open[0].getComponent();
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff1c1e24));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getConstrainer()->getMinimumWidth(), 360);
    EXPECT_EQ (window->getConstrainer()->getMinimumHeight(), 240);
    EXPECT_EQ (window->getConstrainer()->getMaximumWidth(), 1200);
    EXPECT_EQ (window->getConstrainer()->getMaximumHeight(), 900);
    EXPECT_TRUE (window->escapeKeyPressed());
    auto* content = dynamic_cast<InstrumentAboutDialogContent*> (open[1]->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->getTextEditor().getText().startsWith ("Harp\n\nPlucked.\n\nVESK Stats:\n"));
    EXPECT_NEAR (open[1]->getScreenBounds().getCentreX(), editor.getScreenBounds().getCentreX(), 1);

    // The first was closed by Escape above and goes on the next turn of the loop.
    ToolWindowTest::pumpPending();
    EXPECT_EQ (open[0], nullptr);
    EXPECT_EQ (windows->openCount(), 1);

    windows = nullptr;
    EXPECT_EQ (open[1], nullptr);
    EXPECT_EQ (ToolWindowTest::countDesktopWindows<ModelessToolWindow> ("About Harp"), 0);
    library.processor = nullptr;
    ToolWindowTest::pumpPending();
}
