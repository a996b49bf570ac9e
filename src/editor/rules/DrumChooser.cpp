/*
 * Offers the drums of a Drum part in a list and turns the pick into a lane edit. The launcher
 * copies the part's lanes and channel under the part lock, builds the rows from that copy and
 * hands them to the list component with a callback. A click on a row sounds its drum through the
 * processor's keyboard state, while the row selection decides whether the action button is
 * enabled. Pressing that button runs the callback, which checks the part again and edits through
 * the host. One audition note at most is held, and its key is kept in auditionKey until the
 * note-off goes out.
 */
#include "editor/rules/DrumCallOuts.h"

#include "editor/callouts/OwningCallOutBox.h"
#include "editor/rules/DrumNames.h"
#include "editor/rules/HeldDrumPart.h"
#include "ui/look/Palette.h"

#include "processor/VeskSamplerAudioProcessor.h"

#include <algorithm>

namespace vesk::rules
{
namespace
{
// A list of drums to add to a Drum part or to give a lane. A click plays the drum on the part's
// channel for a moment; the drum being replaced and those other lanes use can be heard but not
// chosen.
class DrumChooser final : public juce::Component, public juce::ListBoxModel, public juce::Timer
{
public:
    struct Entry
    {
        int key = 0;
        juce::String name;
        bool inPattern = false; // another lane of the part already uses this key
    };

    DrumChooser (VeskSamplerAudioProcessor& p, int midiChannel, std::vector<Entry> drumEntries, int drumBeingReplaced,
                 const juce::String& title, std::function<void (int)> chosen)
        : processor (p), channel (midiChannel), entries (std::move (drumEntries)), currentKey (drumBeingReplaced),
          onChoose (std::move (chosen))
    {
        list.setModel (this);
        list.setRowHeight (22);
        list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff15161b));
        addAndMakeVisible (list);

        hint.setFont (juce::Font (12.0f));
        hint.setColour (juce::Label::textColourId, Palette::text);
        addAndMakeVisible (hint);

        actionButton.setButtonText (title);
        actionButton.setEnabled (false);
        actionButton.onClick = [this] { chooseSelected(); };
        addAndMakeVisible (actionButton);

        closeButton.onClick = [this]
        {
            stopAudition();
            dismiss();
        };
        addAndMakeVisible (closeButton);

        setSize (250, 340);

        // Comes after setSize, which lays the list out, because scrolling to a row depends on the
        // list's height. The row is scrolled to but not selected, so the action button stays
        // disabled until the user picks another one.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].key == currentKey)
                list.scrollToEnsureRowIsOnscreen ((int) i);
    }

    ~DrumChooser() override
    {
        // The keyboard state belongs to the processor and outlives this box. The timer dies with
        // the component, so without this a note still sounding would get no note-off.
        stopAudition();
        // The list is a member and is destroyed after this body has run; clearing the model keeps
        // it from calling back into a chooser that is partly gone.
        list.setModel (nullptr);
    }

    void resized() override
    {
        auto inner = getLocalBounds().reduced (8);
        hint.setBounds (inner.removeFromTop (20));
        auto buttons = inner.removeFromBottom (28);
        const auto width = buttons.getWidth();
        // The two buttons share the width around a gap of 6. In the 250 wide box 234 remain after
        // the margins, so the first gets 117 - 3 = 114 and the other the 114 left over. The clamps
        // keep the width from going negative in a very narrow box.
        actionButton.setBounds (buttons.removeFromLeft (std::max (0, std::min (width, width / 2 - 3))));
        buttons.removeFromLeft (6);
        closeButton.setBounds (buttons);
        inner.removeFromBottom (6);
        list.setBounds (inner);
    }

    int getNumRows() override { return (int) entries.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // A ListBox may also ask for rows past the end of the model when it fills its empty space.
        if (! isEntry (row))
            return;

        if (selected)
            g.fillAll (juce::Colour (0xff2b4f8f));

        const auto& entry = entries[(size_t) row];
        const auto marked = entry.key == currentKey || entry.inPattern;
        g.setColour (marked ? Palette::text.withAlpha ((juce::uint8) 115) : Palette::text);
        g.setFont (juce::Font (14.0f));
        g.drawText (getNameForRow (row), 8, 0, width - 12, height, juce::Justification::centredLeft, true);
    }

    // The row's text, as drawn and as a screen reader says it.
    juce::String getNameForRow (int row) override
    {
        if (! isEntry (row))
            return {};
        const auto& entry = entries[(size_t) row];
        return entry.name + (entry.key == currentKey ? "  (this drum)" : entry.inPattern ? "  (in the pattern)" : "");
    }

    void listBoxItemClicked (int row, const juce::MouseEvent&) override { audition (row); }

    // When the selection is cleared the row is -1, which isChoosable rejects, so the button is
    // disabled then too.
    void selectedRowsChanged (int lastRowSelected) override { actionButton.setEnabled (isChoosable (lastRowSelected)); }

    void timerCallback() override { stopAudition(); }

    void audition (int row)
    {
        if (! isEntry (row))
            return;

        // auditionKey remembers a single note. Starting another before ending the last would
        // overwrite the key its note-off needs and leave it hanging. It also makes a second click
        // on the same row strike the drum again.
        stopAudition();
        auditionKey = entries[(size_t) row].key;
        processor.keyboardState.noteOn (channel, auditionKey, 0.85f);
        // The note ends after 1.2 seconds; timerCallback stops the timer as well, so it fires once
        // per audition.
        startTimer (1200);
    }

    // Can be called at any time and repeatedly: auditionKey is -1 while nothing sounds, and then
    // no note-off is sent. The Close button, a choice, the timer and the destructor all rely on
    // that.
    void stopAudition()
    {
        stopTimer();
        if (auditionKey >= 0)
            processor.keyboardState.noteOff (channel, auditionKey, 0.0f);
        auditionKey = -1;
    }

private:
    bool isEntry (int row) const { return juce::isPositiveAndBelow (row, (int) entries.size()); }

    bool isChoosable (int row) const
    {
        return isEntry (row) && ! entries[(size_t) row].inPattern && entries[(size_t) row].key != currentKey;
    }

    void chooseSelected()
    {
        const auto row = list.getSelectedRow();
        if (! isChoosable (row))
            return;

        stopAudition();
        if (onChoose)
            onChoose (entries[(size_t) row].key);
        // Comes last, since it ends the box that holds this component, and the callback above is
        // one of its members.
        dismiss();
    }

    void dismiss() { OwningCallOutBox::dismissHolding (*this); }

    VeskSamplerAudioProcessor& processor;
    const int channel;
    const std::vector<Entry> entries;
    const int currentKey;
    const std::function<void (int)> onChoose;
    int auditionKey = -1;

    juce::ListBox list;
    juce::Label hint { {}, "Click a drum to hear it." };
    juce::TextButton actionButton, closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumChooser)
};

// The drums a chooser offers: the kit's named drums in 35..84, or every key there when the kit
// names none of them.
std::vector<DrumChooser::Entry> chooserEntries (DrumCallOutHost& host, int channel, const std::vector<DrumLane>& lanes,
                                                int currentKey)
{
    auto& p = host.drumProcessor();
    // Decides between the two kinds of list. The search stops at the first named key, as one name
    // is enough to hide the unnamed keys below.
    bool kitHasNames = false;
    for (int key = firstNamedDrumKey; key <= lastNamedDrumKey && ! kitHasNames; ++key)
        kitHasNames = p.soundNameForKey (channel, key).isNotEmpty();

    std::vector<DrumChooser::Entry> entries;
    for (int key = firstNamedDrumKey; key <= lastNamedDrumKey; ++key)
    {
        if (kitHasNames && p.soundNameForKey (channel, key).isEmpty())
            continue;
        // The drum being replaced is not flagged as used by another lane. With lanes on 36 and 38
        // and 36 being replaced, 36 reads "(this drum)", 38 reads "(in the pattern)" and 42 can be
        // chosen.
        const auto used = std::any_of (lanes.begin(), lanes.end(), [key] (const DrumLane& l) { return l.key == key; });
        entries.push_back ({ key, host.laneName (key), used && key != currentKey });
    }
    return entries;
}
} // namespace

juce::Component::SafePointer<juce::CallOutBox> launchDrumChooser (DrumCallOutHost& host, int laneIndex,
                                                                  juce::Rectangle<int> screenArea)
{
    const HeldDrumPart part (host);
    if (part.index < 0)
        return {};

    auto& p = host.drumProcessor();
    std::vector<DrumLane> lanes;
    // Copied inside a short lock, so that building the rows and the component works on stable
    // values without holding it.
    int channel = 1;
    {
        const juce::ScopedLock lock (p.getPartSyncLock());
        const auto& drumPart = p.getPartClamped (part.index);
        lanes = drumPart.drumLanes;
        channel = drumPart.midiChannel;
    }

    const auto currentKey = HeldDrumPart::keyOfLane (host, part.index, laneIndex);
    auto entries = chooserEntries (host, channel, lanes, currentKey);

    // The choice lands only on the part the chooser opened for. A replace whose lane is gone or
    // holds another drum by then adds; a key some other lane has by then is not used twice.
    auto onChoose = [&host, part, laneIndex, currentKey] (int key)
    {
        if (! part.isStillSelected (host))
            return;

        host.editLanes ([laneIndex, currentKey, key] (std::vector<DrumLane>& edited)
        {
            // Index and key must both match. If the chooser opened for lane 2 on key 38 and lane 2
            // now holds 42, this is false and the choice is added as a new lane.
            const auto replaces = currentKey >= 0 && juce::isPositiveAndBelow (laneIndex, (int) edited.size())
                               && edited[(size_t) laneIndex].key == currentKey;
            for (size_t i = 0; i < edited.size(); ++i)
                if (edited[i].key == key && ! (replaces && (int) i == laneIndex))
                    return;

            if (replaces)
            {
                edited[(size_t) laneIndex].key = key;
            }
            else
            {
                // The limit matters for adding alone; a replacement leaves the lane count as it
                // was.
                if ((int) edited.size() >= GenerativePart::maxDrumLanes)
                    return;
                DrumLane lane;
                lane.key = key;
                edited.push_back (lane);
            }

            // Puts the lanes in ascending key order, so a lane's index can change here: replacing
            // 36 by 40 in 36, 38, 42 gives 38, 40, 42.
            std::stable_sort (edited.begin(), edited.end(), [] (const DrumLane& a, const DrumLane& b) { return a.key < b.key; });
        });
    };

    auto chooser = std::make_unique<DrumChooser> (p, channel, std::move (entries), currentKey,
                                                  laneIndex < 0 ? "Add" : "Replace", std::move (onChoose));
    return OwningCallOutBox::launch (std::move (chooser), screenArea, nullptr);
}
} // namespace vesk::rules
