#pragma once

#include "editor/DialogSeam.h"
#include "editor/tools/ModelessToolWindow.h"

#include <functional>

class ArrangementGridContent;
class VeskSamplerAudioProcessor;

// The editor's tool windows kept one of a kind: each opener brings the window `window` points to
// to the front when it is open, else opens a new one and keeps it in `window`. The windows own
// their contents; the editor deletes those still open when it goes. centreAround is the component
// the new window is centred on; null centres it on the active window (or the screen).
namespace ToolWindows
{
// "Loudness", with a LoudnessDialogContent; nothing while the template has no parts.
void showLoudnessWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                         juce::Component::SafePointer<ModelessToolWindow>& window);

// "Check Template", with a CheckTemplateDialogContent, resizable; an open one checks again as it
// comes to the front. Nothing while the template has no parts.
void showCheckTemplateWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                              juce::Component::SafePointer<ModelessToolWindow>& window);
// "OSC Mapping", with an OscMappingContent whose save dialog and delayed calls use the seam,
// resizable.
void showOscMappingWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                           juce::Component::SafePointer<ModelessToolWindow>& window,
                           vesk::DialogSeam& seam = vesk::realDialogSeam());

// "MIDI CC Mappings", with a CcMappingsListContent sized by its rows when it opens.
void showCcMappingsWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                           juce::Component::SafePointer<ModelessToolWindow>& window);

// "Arrangement Grid", with an ArrangementGridContent whose menus use the seam and whose callbacks
// `wire` installs, resizable from 640 x 300 to 2400 x 900. Nothing while the template has no parts.
void showArrangementGridWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround,
                                juce::Component::SafePointer<ModelessToolWindow>& window, vesk::DialogSeam& seam,
                                const std::function<void (ArrangementGridContent&)>& wire);
} // namespace ToolWindows
