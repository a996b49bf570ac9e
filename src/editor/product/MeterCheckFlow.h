#pragma once

#include "editor/DialogSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VeskSamplerAudioProcessor;

// The meter list's change check: a meter with fewer beats than a key/scale change of the template
// uses is refused, the list and the "generativeMeter" parameter go back to the last accepted meter,
// and a warning says why.
//
// The last accepted meter is kept here rather than read back from the template: the audio thread
// moves the template's meter from the parameter every block, so by the time the check runs the
// template may already hold the refused meter.
class MeterCheckFlow
{
public:
    // What the check needs of the editor: its meter list.
    struct Host
    {
        virtual ~Host() = default;
        virtual int getSelectedMeterId() = 0;
        // Selects without a change notification.
        virtual void selectMeterIdQuietly (int id) = 0;
        // The window the warning is placed over (may be null).
        virtual juce::Component* getWarningParent() = 0;
    };

    // Starts from the meter the parameter holds now.
    MeterCheckFlow (vesk::DialogSeam& seam, VeskSamplerAudioProcessor& processor, Host& host);
    ~MeterCheckFlow();

    // The meter list's change callback, run after the list's attachment passed the choice on.
    void checkMeterChange();

    int getLastAcceptedMeterId() const noexcept { return lastAcceptedId; }

    // Closes a warning still open.
    void closeAll();

private:
    vesk::DialogSeam& seam;
    VeskSamplerAudioProcessor& processor;
    Host& host;
    int lastAcceptedId = 3;
    juce::Component::SafePointer<juce::AlertWindow> warning;

    JUCE_DECLARE_NON_COPYABLE (MeterCheckFlow)
};
