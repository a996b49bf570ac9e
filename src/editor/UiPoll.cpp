#include "editor/UiPoll.h"

#include <cmath>

const char* const UiPoll::followingTempoTooltip = "Following the DAW's tempo";
const char* const UiPoll::followingMeterTooltip = "Following the DAW's time signature";
const char* const UiPoll::meterTooltip = "Meter - sets the generative engine's own rhythm and the metronome's click";

void PartListSignature::addPartName (const juce::String& name) noexcept
{
    partNameHash = partNameHash * 31u + (juce::uint64) name.hashCode64();
}

void PartListSignature::addMuteSolo (int partIndex, bool muted, bool soloed) noexcept
{
    if (partIndex < 0 || partIndex >= 16)
        return;
    if (muted)
        muteSoloBits |= juce::uint64 (1) << (2 * partIndex);
    if (soloed)
        muteSoloBits |= juce::uint64 (1) << (2 * partIndex + 1);
}

int UiPoll::meterItemFor (int numerator, int denominator) noexcept
{
    static constexpr int meters[][2] = { { 2, 4 }, { 3, 4 }, { 4, 4 }, { 5, 8 }, { 6, 8 }, { 7, 8 }, { 9, 8 } };
    for (int i = 0; i < 7; ++i)
        if (meters[i][0] == numerator && meters[i][1] == denominator)
            return i + 1;
    return 0;
}

juce::String UiPoll::learnBannerText (const juce::String& target, const juce::String& targetName)
{
    if (target.isEmpty())
        return "MIDI Learn: click a control, then move it on your hardware";
    return "MIDI Learn: move a control on your hardware now to bind " + (targetName.isNotEmpty() ? targetName : target);
}

void UiPoll::run()
{
    changes = 0;
    const auto changed = [this] { ++changes; };

    // 1, 2
    host.pollImportWindow();
    host.pollScrollWheel();

    auto r = host.pollRead();
    const auto& signature = r.signature;

    // 3: the tab jumps once per change of selection; the signature is stored in step 5. The window
    // opened on the selected part's tab, so the first pass keeps whatever tab shows by then: one the
    // user chose before it (on a busy machine the first pass comes late) stays.
    if (! r.arrangeView && signature.partCount > 0 && passedBefore && signature.selectedPart != lastSignature.selectedPart
        && r.selectedPartView != r.partView)
    {
        host.pollShowPartView (r.selectedPartView);
        changed();
    }

    passedBefore = true;

    // 4
    host.pollKeyboardFocus();

    // 5
    if (signature != lastSignature)
    {
        lastSignature = signature;
        host.pollRebuildPartRow();
        changed();
    }

    // 6
    if (const auto p = r.playing ? 1 : 0; p != lastPlayingState)
    {
        lastPlayingState = p;
        host.pollShowPlaying (p != 0);
        changed();
    }

    // 7, 8
    host.pollWindowTitle();
    host.pollTapGesture();

    // 9: the knob shows the host's tempo (the parameter keeps its own) while the DAW leads it.
    const auto showTempo = [&] (double bpm)
    {
        if (std::isfinite (bpm) && ! juce::approximatelyEqual (bpm, r.tempoKnobValue))
        {
            host.pollShowTempo (bpm);
            changed();
        }
    };
    if (r.followingHostTempo)
        showTempo (r.hostTempo);
    else if (wasFollowingHostTempo && r.tempoParameter.has_value())
        showTempo (*r.tempoParameter);
    if (r.followingHostTempo != wasFollowingHostTempo)
    {
        host.pollShowTempoFollowing (r.followingHostTempo);
        wasFollowingHostTempo = r.followingHostTempo;
        changed();
    }

    // 10: a host meter outside the table leaves the box as it is.
    const auto selectMeter = [&] (int id)
    {
        if (id > 0 && id != r.meterBoxId)
        {
            host.pollSelectMeterItem (id);
            changed();
        }
    };
    if (r.followingHostMeter)
        selectMeter (meterItemFor (r.hostNumerator, r.hostDenominator));
    else if (wasFollowingHostMeter && r.meterParameter.has_value())
        selectMeter (*r.meterParameter + 1);
    if (r.followingHostMeter != wasFollowingHostMeter)
    {
        host.pollShowMeterFollowing (r.followingHostMeter);
        wasFollowingHostMeter = r.followingHostMeter;
        changed();
    }

    // 11: the parameters follow the engine's key only while the key/scale schedule owns it; with
    // the schedule off the engine takes the parameters at its next block, so a key just chosen
    // must not be copied back from the engine before then.
    if (r.keyScheduleOn)
    {
        if (r.keyRootParameter.has_value() && *r.keyRootParameter != r.engineKey)
        {
            host.pollSetKeyRootParameter (r.engineKey);
            changed();
        }
        if (r.keyModeParameter.has_value() && *r.keyModeParameter != r.engineMode)
        {
            host.pollSetKeyModeParameter (r.engineMode);
            r.keyModeParameter = r.engineMode;
            changed();
        }
    }
    if (r.keyModeParameter.has_value())
    {
        const auto k = *r.keyModeParameter;
        if (r.scaleBoxId != k + 1)
        {
            host.pollSelectScaleItem (k + 1);
            changed();
        }
        lastScaleMode = k;
    }

    // 12
    const auto nonFiniteVisible = r.nonFiniteReport.isNotEmpty();
    if (r.nonFiniteReport != r.nonFiniteShown || nonFiniteVisible != r.nonFiniteVisible)
    {
        host.pollShowNonFinite (r.nonFiniteReport, nonFiniteVisible);
        changed();
    }

    // 13
    const auto bannerText = r.learnActive ? learnBannerText (r.learnTarget, r.learnTargetName) : r.bannerText;
    if (r.learnActive != r.bannerVisible || bannerText != r.bannerText)
    {
        host.pollShowLearnBanner (bannerText, r.learnActive);
        changed();
    }
}
