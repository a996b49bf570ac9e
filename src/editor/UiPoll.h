#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the part row and the key/scale summary are built from; a change of any field rebuilds
// the part selector and the panels.
struct PartListSignature
{
    int selectedPart = -1;
    int partCount = -1;
    juce::uint64 partNameHash = 0;
    juce::uint64 muteSoloBits = 0;
    int keyScaleChangeCount = -1;
    int scheduleEndMode = -1;
    bool scheduleEnabled = false;
    bool innerLoopEnabled = false;

    bool operator== (const PartListSignature& o) const noexcept
    {
        return selectedPart == o.selectedPart && partCount == o.partCount && partNameHash == o.partNameHash
               && muteSoloBits == o.muteSoloBits && keyScaleChangeCount == o.keyScaleChangeCount
               && scheduleEndMode == o.scheduleEndMode && scheduleEnabled == o.scheduleEnabled
               && innerLoopEnabled == o.innerLoopEnabled;
    }
    bool operator!= (const PartListSignature& o) const noexcept { return ! (*this == o); }

    // The names' hash: h = 31 h + the name's 64-bit hash, wrapping.
    void addPartName (const juce::String& name) noexcept;
    // Bits 2i and 2i + 1 are part i's mute and solo flags; parts 16 and above add nothing.
    void addMuteSolo (int partIndex, bool muted, bool soloed) noexcept;
};

/*  The window's 250 ms poll: everything that changes behind the editor's back (playback started
    elsewhere, the DAW's tempo and meter, the key the arrangement moves to, parts renamed, muted or
    soloed by OSC or undo, MIDI learn, non-finite audio) reaches the screen here. Each pass compares
    what it reads with what it showed last and touches a control only when something changed, so
    an idle window repaints nothing.

    The host reads the processor and the controls into a Reading and carries out the writes.
*/
class UiPoll
{
public:
    // The seven meters of the meter box, item i + 1 for entry i.
    static int meterItemFor (int numerator, int denominator) noexcept; // 0 when not in the table

    struct Reading
    {
        // Tabs and parts.
        bool arrangeView = false;
        int partView = 0;
        int selectedPartView = 0; // the tab of the selected part's kind
        PartListSignature signature;
        // Transport.
        bool playing = false;
        // Tempo: the host's while following, else the parameter's (none without the parameter).
        bool followingHostTempo = false;
        double hostTempo = 120.0;
        std::optional<double> tempoParameter;
        double tempoKnobValue = 0.0;
        // Meter.
        bool followingHostMeter = false;
        int hostNumerator = 4, hostDenominator = 4;
        std::optional<int> meterParameter;
        int meterBoxId = 0;
        // Key and scale: the engine's, the parameters' and the box's.
        int engineKey = 0, engineMode = 0;
        bool keyScheduleOn = false;
        std::optional<int> keyRootParameter, keyModeParameter;
        int scaleBoxId = 0;
        // Labels.
        juce::String nonFiniteReport, nonFiniteShown;
        bool nonFiniteVisible = false;
        bool learnActive = false;
        juce::String learnTarget, learnTargetName; // the name is empty when no parameter has the ID
        juce::String bannerText;
        bool bannerVisible = false;
    };

    class Host
    {
    public:
        virtual ~Host() = default;
        virtual Reading pollRead() = 0;

        // Run every pass; each decides for itself whether there is anything to do.
        virtual void pollImportWindow() = 0;
        virtual void pollScrollWheel() = 0;
        virtual void pollKeyboardFocus() = 0;
        virtual void pollWindowTitle() = 0;
        virtual void pollTapGesture() = 0;

        // Run only on a change.
        virtual void pollShowPartView (int view) = 0;
        virtual void pollRebuildPartRow() = 0;
        virtual void pollShowPlaying (bool playing) = 0;
        virtual void pollShowTempo (double bpm) = 0;
        virtual void pollShowTempoFollowing (bool following) = 0;
        virtual void pollSelectMeterItem (int id) = 0;
        virtual void pollShowMeterFollowing (bool following) = 0;
        virtual void pollSetKeyRootParameter (int root) = 0;
        virtual void pollSetKeyModeParameter (int mode) = 0;
        virtual void pollSelectScaleItem (int id) = 0;
        virtual void pollShowNonFinite (const juce::String& text, bool visible) = 0;
        virtual void pollShowLearnBanner (const juce::String& text, bool visible) = 0;
    };

    explicit UiPoll (Host& pollHost) : host (pollHost) {}

    // One pass of the 13 steps.
    void run();

    // The writes of the last pass that ran only on a change (0 for an idle pass).
    int changesInLastPass() const noexcept { return changes; }

    static juce::String learnBannerText (const juce::String& target, const juce::String& targetName);

    // Texts of the tempo knob and meter box while the DAW leads them, and the box's own.
    static const char* const followingTempoTooltip;
    static const char* const followingMeterTooltip;
    static const char* const meterTooltip;

private:
    Host& host;
    PartListSignature lastSignature;
    bool passedBefore = false;
    int lastPlayingState = -1;
    bool wasFollowingHostTempo = false, wasFollowingHostMeter = false;
    int lastScaleMode = -1;
    int changes = 0;

    JUCE_DECLARE_NON_COPYABLE (UiPoll)
};
