// The settings menu as the window shows it: the gear opens it through the dialog seam, the fixed
// help texts sit on their controls, the mapping windows stay one of a kind, and the layout picture
// an exported skin template carries shows the built-in look with the skinnable controls outlined.

#include "editor/EditorTestSupport.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/instruments/AudioMidiSettingsContent.h"
#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/MenuText.h"
#include "editor/product/ControlHelp.h"
#include "editor/tools/ModelessToolWindow.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "ui/widgets/AutomationChanceRingSlider.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/KnobSliders.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<VeskSamplerAudioProcessor> processorFor (bool standalone)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                             : juce::AudioProcessor::wrapperType_Undefined);
    auto p = ProcessorTest::withParts (2);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

struct SettingsWindow
{
    InstrumentTest::ScratchLibrary library;
    TestSupport::RecordingDialogSeam seam;
    EditorTest::Window window;

    // The window again, its dialogs recorded by the seam; on a processor the framework made for
    // the desktop program, or for a plug-in.
    explicit SettingsWindow (bool standalone = false) : window (processorFor (standalone))
    {
        window.editor = nullptr;
        window.editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*window.processor, seam);
    }

    ~SettingsWindow() { window.editor = nullptr; }

    void clickGear()
    {
        window.button (EditorTest::emoji (EditorTest::gear))->triggerClick();
        WidgetTest::pump (20);
    }

    // Opens the menu with the gear and picks the item with this text, in any submenu.
    void pick (const juce::String& text)
    {
        clickGear();
        ASSERT_FALSE (seam.menus.empty());
        for (juce::PopupMenu::MenuItemIterator it (seam.lastMenu().menu, true); it.next();)
            if (it.getItem().text == text)
            {
                seam.answerMenu (seam.menus.size() - 1, it.getItem().itemID);
                return;
            }
        ADD_FAILURE() << "no item " << text << " in " << InstrumentTest::menuText (seam.lastMenu().menu);
    }
};

template <typename T>
T* firstOf (const EditorTest::Window& w) { return w.first<T>(); }

// Visible, and so is everything between it and the window.
bool shownIn (const juce::Component& editor, const juce::Component& c)
{
    for (auto* p = &c; p != nullptr && p != &editor; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}

juce::Rectangle<int> inEditor (const juce::Component& editor, juce::Component& c)
{
    return editor.getLocalArea (c.getParentComponent(), c.getBounds());
}
} // namespace

TEST (EditorSettings, TheGearOpensTheSettingsMenuAtItself)
{
    SettingsWindow s;
    s.clickGear();
    ASSERT_EQ (s.seam.menus.size(), 1u);
    EXPECT_EQ (s.seam.lastMenu().options.getTargetComponent(), s.window.button (EditorTest::emoji (EditorTest::gear)));
    const auto text = InstrumentTest::menuText (s.seam.lastMenu().menu);
    // A processor made here is no desktop program: the DAW items show.
    EXPECT_TRUE (text.contains ("9 Start/Stop With DAW Transport; 18 Follow DAW Tempo(off);")) << text;
    EXPECT_FALSE (text.contains ("Audio/MIDI Settings...")) << text;

    SettingsWindow program (true);
    program.clickGear();
    const auto programText = InstrumentTest::menuText (program.seam.lastMenu().menu);
    EXPECT_TRUE (programText.contains ("1 Audio/MIDI Settings...; -;")) << programText;
    EXPECT_FALSE (programText.contains ("DAW")) << programText;
    // Outside the desktop program's window there is no device manager: nothing opens.
    program.seam.answerMenu (program.seam.menus.size() - 1, 1);
    EXPECT_EQ (ToolWindowTest::countDesktopWindows<juce::DialogWindow> ("Audio/MIDI Settings"), 0);
}

// Every fixed text lands on a control of the window; the three "always" rows replace the tooltips
// their buttons were made with, and controls that had one of their own keep it.
TEST (EditorSettings, TheFixedHelpTextsSitOnTheirControls)
{
    SettingsWindow s;
    const auto tooltips = [&]
    {
        std::map<juce::String, int> found;
        for (auto* c : s.window.all())
            if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c))
                // A box shows its tooltip on its own text label as well.
                if (dynamic_cast<juce::ComboBox*> (c->getParentComponent()) == nullptr)
                    ++found[client->getTooltip()];
        return found;
    }();
    for (const auto& entry : fixedControlHelp())
    {
        const auto text = juce::String::fromUTF8 (entry.text);
        const auto found = tooltips.find (text);
        EXPECT_TRUE (found != tooltips.end()) << text;
    }
    EXPECT_EQ (tooltips.at ("Pause Part: while this part has a note sounding, the chosen part is silenced. None turns it off."), 2);

    EXPECT_EQ (firstOf<MetronomeIconButton> (s.window)->getTooltip(),
               "Metronome: turns the click on and off. Its volume is in Audio/MIDI Settings.");
    EXPECT_EQ (firstOf<RecordIconButton> (s.window)->getTooltip(),
               "Record: starts and stops recording VESK's output to an audio file.");
    EXPECT_EQ (firstOf<WordmarkImageButton> (s.window)->getTooltip(),
               "VESK: starts and stops the Generative Engine, always from the first measure.");
    EXPECT_EQ (tooltips.count ("Metronome (right-click for the tempo blink)"), 0u);
    EXPECT_EQ (tooltips.count ("Record"), 0u);
    // Others keep the tooltip they had: the meter box, the tempo knob.
    EXPECT_EQ (tooltips.count ("Meter - sets the generative engine's own rhythm and the metronome's click"), 1u);
    EXPECT_EQ (tooltips.count ("Tempo. Drag to set it, or click the knob in time to tap in a tempo."), 1u);
}

TEST (EditorSettings, MappingWindowsOpenOnceEach)
{
    SettingsWindow s;
    for (const char* item : { "MIDI CC Mappings...", "OSC Mapping...", "MIDI CC Mappings...", "OSC Mapping..." })
        s.pick (item);
    ToolWindowTest::pumpPending();
    EXPECT_EQ (ToolWindowTest::countDesktopWindows<ModelessToolWindow> ("MIDI CC Mappings"), 1);
    EXPECT_EQ (ToolWindowTest::countDesktopWindows<ModelessToolWindow> ("OSC Mapping"), 1);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)))
            EXPECT_EQ (w->isResizable(), w->getName() == "OSC Mapping") << w->getName();

    // They go with the window.
    s.window.editor = nullptr;
    ToolWindowTest::pumpPending();
    EXPECT_EQ (ToolWindowTest::countDesktopWindows<ModelessToolWindow>(), 0);
}

// The picture is the window in the built-in look (a skin in use is put back at once), 34 pixels
// taller, every skinnable control outlined in its kind's colour, nothing on value rings, the
// keyboard, linear sliders or controls on panels not showing.
TEST (EditorSettings, TheLayoutPictureOutlinesTheSkinnableControls)
{
    SettingsWindow s;
    const auto skinFolder = s.library.root.getChildFile ("Skins/Red");
    skinFolder.createDirectory();
    const auto made = TestSupport::runProcess ({ "convert", "-size", "40x20", "xc:#ff0000",
                                                 "PNG32:" + skinFolder.getChildFile ("dropdown.png").getFullPathName() });
    ASSERT_EQ (made.exitCode, 0) << made.output;
    ASSERT_TRUE (skinFolder.getChildFile ("skin.json").replaceWithText (R"({ "controls": { "dropdown": { "normal": "dropdown.png" } } })"));
    s.pick ("Red");
    auto& editor = *s.window.editor;
    auto* look = dynamic_cast<VeskLookAndFeel*> (&editor.getLookAndFeel());
    ASSERT_NE (look, nullptr);
    ASSERT_NE (look->getSkin(), nullptr);

    // The base to compare with: the same window in the built-in look, without outlines.
    const auto skin = look->getSkin();
    look->setSkin (nullptr);
    const auto plain = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    look->setSkin (skin);

    s.pick ("Export Skin Template...");
    s.seam.answerAlert (s.seam.alerts.size() - 1, 1);
    ASSERT_EQ (s.seam.lastAlert().request.title, "Skin template created") << s.seam.lastAlert().request.message;
    EXPECT_EQ (look->getSkin(), skin);

    const auto layout = s.library.root.getChildFile ("Skins/My Skin/layout.png");
    const auto identified = TestSupport::runProcess ({ "identify", "-format", "%w %h", layout.getFullPathName() });
    EXPECT_EQ (identified.output.trim(), juce::String (editor.getWidth()) + " " + juce::String (editor.getHeight() + 34));
    const auto picture = juce::ImageFileFormat::loadFrom (layout);
    ASSERT_TRUE (picture.isValid());

    // The caption strip, right of where its text ends.
    EXPECT_EQ (picture.getPixelAt (picture.getWidth() - 2, editor.getHeight() + 1), juce::Colour (0xff1a1d24));
    EXPECT_EQ (picture.getPixelAt (picture.getWidth() - 2, editor.getHeight() + 33), juce::Colour (0xff1a1d24));

    // An outlined control: its left edge in the kind's colour, halfway down.
    struct Outlined { const char* label; juce::Component* control; juce::uint32 colour; };
    const auto& w = s.window;
    auto* accentButton = w.first<juce::Button> ([] (juce::Button& b)
    {
        return b.getProperties()["skinStyle"].toString().isEmpty() && b.isColourSpecified (VeskLookAndFeel::accentColourId)
               && b.isVisible() && dynamic_cast<SquareCheckboxButton*> (&b) == nullptr;
    });
    const Outlined outlined[] {
        { "combo", w.boundAs<juce::ComboBox> ("generativeKeyRoot"), 0xff35c9e8 },
        { "tab", w.first<FolderTabButton>(), 0xff9a8cff },
        { "checkbox", w.first<SquareCheckboxButton>(), 0xffff7ab8 },
        { "accent-colour button", accentButton, 0xffff7ab8 },
        { "button style", w.button ("+ Part"), 0xffffb54a },
        { "gain knob", w.first<CircularHitTestSlider>(), 0xff5ee08a },
        { "rotary knob", w.slider ("glideTimeMs"), 0xff5ee08a },
    };
    for (const auto& o : outlined)
    {
        ASSERT_NE (o.control, nullptr) << o.label;
        ASSERT_TRUE (shownIn (editor, *o.control)) << o.label;
        const auto r = inEditor (editor, *o.control);
        EXPECT_EQ (picture.getPixelAt (r.getX(), r.getCentreY()).getARGB(), o.colour) << o.label;
    }

    // Not outlined: the picture shows there what the plain window shows.
    auto* hiddenBox = w.boundAs<juce::ComboBox> ("generativeMidiNoteLengthQuantize");
    std::vector<std::pair<const char*, juce::Component*>> untouched {
        { "value ring", w.first<AutomationChanceRingSlider> ([&] (auto& r) { return shownIn (editor, r); }) },
        { "envelope arc", w.first<ArcSlider>() },
        { "keyboard", w.first<juce::MidiKeyboardComponent>() },
    };
    for (auto& [label, control] : untouched)
    {
        ASSERT_NE (control, nullptr) << label;
        const auto r = inEditor (editor, *control);
        EXPECT_EQ (picture.getPixelAt (r.getCentreX(), r.getBottom() - 1), plain.getPixelAt (r.getCentreX(), r.getBottom() - 1))
            << label;
    }
    ASSERT_NE (hiddenBox, nullptr);
    EXPECT_FALSE (shownIn (editor, *hiddenBox));
    if (! shownIn (editor, *hiddenBox))
        for (int x : { 0, 3 })
        {
            const auto r = inEditor (editor, *hiddenBox);
            EXPECT_NE (picture.getPixelAt (r.getX() + x, r.getCentreY()).getARGB(), 0xff35c9e8u);
        }

    // The built-in look in the picture; the skin in the window right after.
    auto* keyBox = w.boundAs<juce::ComboBox> ("generativeKeyRoot");
    const auto inside = inEditor (editor, *keyBox).getCentre().translated (-keyBox->getWidth() / 4, 0);
    EXPECT_EQ (picture.getPixelAt (inside.x, inside.y), plain.getPixelAt (inside.x, inside.y));
    const auto now = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (now.getPixelAt (inside.x, inside.y), juce::Colour (0xffff0000));
}

// In the desktop program's window the item opens the dialog on that window's device manager; the
// dialog goes with the editor, before the processor and the device manager do.
TEST (EditorSettings, AudioMidiSettingsGoWithTheEditor)
{
    SettingsWindow s (true);
    auto devices = std::make_unique<juce::AudioDeviceManager>();
    juce::DocumentWindow programWindow ("VESK Sampler", juce::Colours::black, 0);
    setStandaloneDeviceFinder ([&] (juce::Component& top) -> juce::AudioDeviceManager*
    {
        return &top == &programWindow ? devices.get() : nullptr;
    });
    programWindow.setContentNonOwned (s.window.editor.get(), true);

    // Each choice opens one (a real menu can't be used while the first is modal).
    s.pick ("Audio/MIDI Settings...");
    s.pick ("Audio/MIDI Settings...");
    std::vector<juce::Component::SafePointer<juce::Component>> dialogs;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == "Audio/MIDI Settings")
        {
            dialogs.emplace_back (w);
            EXPECT_NE (dynamic_cast<AudioMidiSettingsContent*> (w->getContentComponent()), nullptr);
        }
    ASSERT_EQ (dialogs.size(), 2u);

    programWindow.clearContentComponent();
    s.window.editor = nullptr;
    for (auto& dialog : dialogs)
        EXPECT_EQ (dialog, nullptr);
    s.window.processor = nullptr;
    devices = nullptr;
    setStandaloneDeviceFinder ({});
    ToolWindowTest::pumpPending();
}
