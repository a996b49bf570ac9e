#pragma once

#include "engine/GenerativePart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VeskSamplerAudioProcessor;

namespace vesk::rules
{
// What the drum chooser and the Euclidean editor need of the drum pattern panel that opens them.
// The panel implements it; the call-outs hold it only while the panel lives (the panel dismisses
// the boxes it launched in its destructor).
class DrumCallOutHost
{
public:
    virtual ~DrumCallOutHost() = default;

    virtual VeskSamplerAudioProcessor& drumProcessor() = 0;
    // The selected part's index, or -1 when it is not a Drum part.
    virtual int drumPartIndex() const = 0;
    // The one path by which a lane edit reaches the part: one "Drum Pattern" undo step, nothing when
    // the edit changes nothing.
    virtual void editLanes (const std::function<void (std::vector<DrumLane>&)>& edit) = 0;
    // The drum's name on a key: the kit's sound name on the part's channel, else the usual short name.
    virtual juce::String laneName (int key) const = 0;
    // The lane shown in the first row of the grid (the panel's scroll offset).
    virtual int firstShownLane() const = 0;
};

// Both launchers put the box on the desktop, modal, deleted when dismissed. Each box is a heap object
// of its own, so its opener deletes it at once in its destructor (`delete box.getComponent()`): a
// dismissed box would go later, on the message loop, and its content still reaches the processor.

// Launch the drum chooser: lane -1 adds a drum, a lane index replaces that lane's drum.
juce::Component::SafePointer<juce::CallOutBox> launchDrumChooser (DrumCallOutHost& host, int laneIndex,
                                                                  juce::Rectangle<int> screenArea);

// Launch the Euclidean editor for a lane of the selected Drum part, pointing at the anchor.
juce::Component::SafePointer<juce::CallOutBox> launchEuclideanEditor (DrumCallOutHost& host, int laneIndex,
                                                                      juce::Component& anchor);
} // namespace vesk::rules
