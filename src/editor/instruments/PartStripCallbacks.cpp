/*
 * Connects the part range strip to the editor: each callback passes the strip's event on to the
 * host, which does the visible work.
 */
#include "editor/instruments/PartStripCallbacks.h"

#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/widgets/PartRangeStrip.h"

void installPartStripCallbacks (PartRangeStrip& strip, VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam,
                                PartStripHost& host)
{
    // The processor, seam and host are captured by reference and must outlive the strip's
    // callbacks.
    strip.onPartSelected = [&processor, &host]
    {
        host.updateInstrumentStatusLabel();
        host.showPartViewOf (processor.getSelectedPartIndex());
    };

    strip.onOctaveShifted = strip.onRangeChanged = [&host] { host.updateInstrumentStatusLabel(); };

    strip.onRightClick = [&strip, &processor, &seam, &host]
    {
        if (processor.getPartCount() < 1)
            return;

        juce::PopupMenu menu;
        host.buildPartActionsMenu (menu);
        // The menu answers later, when the strip may be gone; the SafePointer is then null and the
        // result is dropped.
        seam.showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                       [shownOn = juce::Component::SafePointer<PartRangeStrip> (&strip), &host] (int result)
        {
            if (shownOn != nullptr)
                host.handlePartActionsResult (result);
        });
    };
}
