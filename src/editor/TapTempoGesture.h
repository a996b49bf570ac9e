#pragma once

#include "ui/widgets/TapTempo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  Tapping the tempo knob: each click is a tap, and a run of taps sets the tempo parameter inside
    one change gesture, so that the host and the undo history see the run as one move. The gesture
    opens with the first tap that gives a tempo and ends on the first idle check more than 2.6 s
    after the last tap, or when this goes (a window closed mid-run leaves no gesture open).

    The clock is given (milliseconds), so tests set the times of the taps. Message thread only.
*/
class TapTempoGesture
{
public:
    static constexpr juce::uint32 gestureEndMs = 2600;

    // tempo may be null (taps then do nothing); followingHost says whether the host leads the tempo.
    TapTempoGesture (juce::RangedAudioParameter* tempo, std::function<bool()> followingHost,
                     std::function<double()> nowMilliseconds);
    ~TapTempoGesture();

    // A release on the knob: a tap unless the right button is involved or the mouse moved
    // between press and release (a drag sets the tempo the normal way).
    static bool isTap (const juce::MouseEvent& release);

    // One tap: nothing while the host leads or without the parameter.
    void tap();

    // Ends the gesture once the last tap is more than 2.6 s old.
    void endIfIdle();

    bool isGestureOpen() const noexcept { return gestureOpen; }

private:
    void end();

    juce::RangedAudioParameter* tempo;
    std::function<bool()> followingHost;
    std::function<double()> now;
    TapTempo taps;
    bool gestureOpen = false;
    juce::uint32 lastTapMs = 0;

    JUCE_DECLARE_NON_COPYABLE (TapTempoGesture)
};
