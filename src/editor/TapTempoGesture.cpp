/*
 * Feeds taps to a tempo estimator and writes its result to the parameter within one open gesture,
 * which the idle check or the destructor closes.
 */
#include "editor/TapTempoGesture.h"

TapTempoGesture::TapTempoGesture (juce::RangedAudioParameter* t, std::function<bool()> following,
                                  std::function<double()> nowMilliseconds)
    : tempo (t), followingHost (std::move (following)), now (std::move (nowMilliseconds)) {}

TapTempoGesture::~TapTempoGesture()
{
    if (gestureOpen)
        end();
}

bool TapTempoGesture::isTap (const juce::MouseEvent& release)
{
    return ! release.mods.isRightButtonDown() && ! release.mods.isPopupMenu()
           && ! release.mouseWasDraggedSinceMouseDown() && release.getDistanceFromDragStart() == 0;
}

void TapTempoGesture::tap()
{
    if (tempo == nullptr || (followingHost && followingHost()))
        return;

    const auto ms = now();
    const auto& range = tempo->getNormalisableRange();
    const auto bpm = taps.tap (ms / 1000.0, (double) range.start, (double) range.end);
    // Stored before the tempo check, so a tap that gives no tempo still restarts the idle wait.
    lastTapMs = (juce::uint32) (juce::int64) ms;
    if (bpm <= 0.0)
        return;

    if (! gestureOpen)
    {
        tempo->beginChangeGesture();
        gestureOpen = true;
    }
    tempo->setValueNotifyingHost (tempo->convertTo0to1 ((float) bpm));
}

void TapTempoGesture::endIfIdle()
{
    // Unsigned subtraction survives the 32-bit wrap: a last tap at 4294967000 and a clock now at
    // 704 give 1000 ms, so the gesture stays open.
    if (gestureOpen && (juce::uint32) ((juce::uint32) (juce::int64) now() - lastTapMs) > gestureEndMs)
        end();
}

void TapTempoGesture::end()
{
    if (tempo != nullptr)
        tempo->endChangeGesture();
    gestureOpen = false;
}
