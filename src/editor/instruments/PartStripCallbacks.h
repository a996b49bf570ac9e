#pragma once

#include "editor/DialogSeam.h"

class PartRangeStrip;
class VeskSamplerAudioProcessor;

// What the part range strip's callbacks need of the editor.
struct PartStripHost
{
    virtual ~PartStripHost() = default;
    virtual void updateInstrumentStatusLabel() = 0;
    // Switches to the tab of the part's kind and refreshes the tab buttons.
    virtual void showPartViewOf (int partIndex) = 0;
    virtual void buildPartActionsMenu (juce::PopupMenu& menu) = 0;
    virtual void handlePartActionsResult (int result) = 0;
};

// The strip's four callbacks: a chosen part refreshes the status and shows its kind's tab; a move
// of a range or an octave refreshes the status; a right click opens the part actions menu at the
// mouse while the template has parts, answered only while the strip still exists.
void installPartStripCallbacks (PartRangeStrip& strip, VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam,
                                PartStripHost& host);
