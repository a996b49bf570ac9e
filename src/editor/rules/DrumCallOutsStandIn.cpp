#include "editor/rules/DrumCallOuts.h"

// Until the drum chooser and the Euclidean editor are built, their launchers open nothing.
namespace vesk::rules
{
juce::Component::SafePointer<juce::CallOutBox> launchDrumChooser (DrumCallOutHost&, int, juce::Rectangle<int>)
{
    return nullptr;
}

juce::Component::SafePointer<juce::CallOutBox> launchEuclideanEditor (DrumCallOutHost&, int, juce::Component&)
{
    return nullptr;
}
} // namespace vesk::rules
