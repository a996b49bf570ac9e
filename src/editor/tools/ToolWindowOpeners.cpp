/*
 * Opens each tool window at most once per SafePointer that the caller keeps. An opener first
 * checks its conditions, then tries to raise the kept window, and only then creates content and
 * hands it to the shared launch function. Closing needs no bookkeeping here: the SafePointer turns
 * null when its window is deleted, so the next call opens a new one.
 */
#include "editor/tools/ToolWindowOpeners.h"

#include "editor/tools/ArrangementGridContent.h"
#include "editor/tools/CheckTemplateDialogContent.h"
#include "editor/tools/CcMappingsListContent.h"
#include "editor/tools/LoudnessDialogContent.h"
#include "editor/tools/OscMappingContent.h"
#include "ui/look/Palette.h"

namespace ToolWindows
{
namespace
{
const juce::Colour externalControlBackground { 0xff1a1a1a };

// What differs between the windows at launch; the other options are the same for all of them and
// set in launch.
struct WindowShape
{
    const char* title;
    juce::Colour background;
    bool resizable;
};

bool hasParts (const VeskSamplerAudioProcessor& processor)
{
    return processor.getPartCount() > 0;
}

// Brings the kept window to the front; false when there is none.
bool frontKept (juce::Component::SafePointer<ModelessToolWindow>& window)
{
    // Null both before the first opening and after the window was deleted.
    if (auto* open = window.getComponent())
    {
        open->toFront (true);
        return true;
    }
    return false;
}

void launch (juce::Component* content, const WindowShape& shape, juce::Component* centreAround,
             juce::Component::SafePointer<ModelessToolWindow>& window)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = shape.title;
    options.dialogBackgroundColour = shape.background;
    // The window takes ownership, so content must come from new and must not be deleted by the
    // caller.
    options.content.setOwned (content);
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = shape.resizable;
    options.useBottomRightCornerResizer = false;
    // Stored for the next call; without it each call would open another window.
    window = ModelessToolWindow::launch (options);
}
} // namespace

void showLoudnessWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                         juce::Component::SafePointer<ModelessToolWindow>& window)
{
    // The parts are checked first, so with an empty template even an open window is not raised.
    // The content is created after both checks, so an early return leaves nothing to delete.
    if (! hasParts (processor) || frontKept (window))
        return;
    launch (new LoudnessDialogContent (processor), { "Loudness", Palette::window, false }, centreAround, window);
}

void showCheckTemplateWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                              juce::Component::SafePointer<ModelessToolWindow>& window)
{
    if (! hasParts (processor))
        return;
    // The report is rebuilt before the window is raised, so it comes forward with current results.
    // The kept pointer knows only a general window, hence the cast to reach the report's content.
    if (auto* open = window.getComponent())
        if (auto* content = dynamic_cast<CheckTemplateDialogContent*> (open->getContentComponent()))
            content->buildReport();
    if (frontKept (window))
        return;

    launch (new CheckTemplateDialogContent (processor), { "Check Template", Palette::window, true }, centreAround, window);
    // Limits belong to the window, not the content, so they can be set only after the launch. The
    // pointer is tested again in case it holds no window.
    if (auto* opened = window.getComponent())
        opened->setResizeLimits (460, 260, 1600, 1000);
}

void showOscMappingWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                           juce::Component::SafePointer<ModelessToolWindow>& window, vesk::DialogSeam& seam)
{
    // No check for parts here: this window opens for an empty template too.
    if (frontKept (window))
        return;
    launch (new OscMappingContent (processor, seam), { "OSC Mapping", externalControlBackground, true }, centreAround, window);
}

void showCcMappingsWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                           juce::Component::SafePointer<ModelessToolWindow>& window)
{
    if (frontKept (window))
        return;
    // Not resizable, unlike the OSC window, though both share the same background colour.
    launch (new CcMappingsListContent (processor), { "MIDI CC Mappings", externalControlBackground, false }, centreAround,
            window);
}

void showArrangementGridWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                                juce::Component::SafePointer<ModelessToolWindow>& window, vesk::DialogSeam& seam,
                                const std::function<void (ArrangementGridContent&)>& wire)
{
    if (! hasParts (processor) || frontKept (window))
        return;
    auto* grid = new ArrangementGridContent (processor, seam);
    // The callbacks are installed before the launch, so the grid is never on screen without them.
    // An empty function is skipped, since calling it would throw.
    if (wire)
        wire (*grid);
    launch (grid, { "Arrangement Grid", Palette::window, true }, centreAround, window);
    if (auto* opened = window.getComponent())
        opened->setResizeLimits (640, 300, 2400, 900);
}
} // namespace ToolWindows
