/*
 * Turns the state of the selected part into the texts, colours and positions its status display
 * uses. InstrumentStatusValues::read takes what is needed from the processor,
 * composeInstrumentStatus words it from that snapshot alone, and applyInstrumentStatus puts the
 * result on the labels. The info icon is measured from the label's current text and bounds, so it
 * has to be placed after both are set. The other functions word the About window and the recent
 * instruments and work out the on-screen keyboard's channels; none of them keeps state between
 * calls.
 */
#include "editor/instruments/InstrumentTexts.h"

#include "engine/GenerativeTemplate.h"
#include "processor/ParameterIds.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "sampler/InstrumentContainer.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

juce::String instrumentNoteName (int note)
{
    if (! juce::isPositiveAndNotGreaterThan (note, 127))
        return {};
    // Note 61 gives pitch class 61 % 12 = 1 and octave 61 / 12 - 1 = 4; note 0 lies in octave -1.
    return TemplateNames::pitchClasses()[note % 12] + juce::String (note / 12 - 1);
}

//==================================================================================================
InstrumentStatusValues InstrumentStatusValues::read (VeskSamplerAudioProcessor& processor)
{
    // The missing paths are indexed by channel, so a channel outside the sampler's slots leaves
    // missingPath empty instead of reading past them.
    InstrumentStatusValues values;
    const auto channel = processor.getSelectedPartChannel();
    const auto& sampler = processor.getSampler();
    values.hasInstrument = sampler.hasChannelInstrument (channel);
    values.instrumentName = sampler.getChannelName (channel);
    if (juce::isPositiveAndBelow (channel, SamplerEngine::numChannelSlots))
        values.missingPath = processor.getTemplateSession().getMissingInstrumentPaths()[(size_t) channel];

    const auto index = processor.getSelectedPartIndex();
    values.hasParts = processor.getPartCount() > 0;
    values.isMidiPart = processor.isMidiPart (index);
    // For any other part these fields keep their empty and zero defaults, and the status is worded
    // from the pitch parameters below.
    if (values.isMidiPart)
    {
        values.midiFilePath = processor.getPartClamped (index).importedMidi.getFullPathName();
        processor.getMidiPartNoteRange (index, values.midiLow, values.midiHigh);
    }

    values.pitchLow = processor.parameters.getRawParameterValue (ParamIds::pitchRangeLow)->load();
    values.pitchHigh = processor.parameters.getRawParameterValue (ParamIds::pitchRangeHigh)->load();
    return values;
}

namespace
{
// The text after the last path separator of either kind.
juce::String lastPathElement (const juce::String& path)
{
    // lastIndexOfChar gives -1 for an absent separator, so a path with neither kind is cut at 0
    // and comes back whole.
    const auto cut = std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (cut + 1);
}

// Cuts at the last dot alone: "Soft.Keys.vin" becomes "Soft.Keys", and a name without a dot is
// returned unchanged.
juce::String withoutExtension (const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot < 0 ? fileName : fileName.substring (0, dot);
}

juce::String rangeText (int low, int high)
{
    return ", Range: " + instrumentNoteName (low) + "-" + instrumentNoteName (high);
}
} // namespace

InstrumentStatus composeInstrumentStatus (const InstrumentStatusValues& values)
{
    InstrumentStatus shown;
    shown.colour = Palette::dimText;

    // A loaded instrument takes precedence over a missing path, so the alert colour appears just
    // when the channel holds none.
    if (values.hasInstrument)
    {
        shown.status = "Instrument: " + values.instrumentName;
    }
    else if (values.missingPath.isNotEmpty())
    {
        shown.status = "Instrument not found: " + lastPathElement (values.missingPath);
        shown.colour = instrumentAlertColour;
    }
    else
    {
        shown.status = "No instrument loaded";
    }

    if (values.hasParts && values.isMidiPart)
    {
        // Low and high both at 0 are the defaults and show no range; a file spanning 0 to 40 still
        // shows one, because its high note passes the test.
        if (values.midiLow >= 1 || values.midiHigh >= 1)
            shown.status << rangeText (values.midiLow, values.midiHigh);

        shown.midiFileText = values.midiFilePath.isEmpty() ? juce::String ("No MIDI file loaded")
                                                           : "MIDI File: " + lastPathElement (values.midiFilePath);
    }
    else
    {
        // Reached for a template without parts too. The casts drop a fraction, so 60.9 reads as
        // note 60, and midiFileText stays empty.
        shown.status << rangeText ((int) values.pitchLow, (int) values.pitchHigh);
    }

    return shown;
}

juce::String instrumentLoadingText (const juce::String& path)
{
    return "Loading " + withoutExtension (lastPathElement (path)) + "...";
}

void applyInstrumentStatus (juce::Label& statusLabel, juce::Label& midiFileLabel, const InstrumentStatus& status)
{
    statusLabel.setColour (juce::Label::textColourId, status.colour);
    statusLabel.setText (status.status, juce::dontSendNotification);
    // Set even when empty, so that the text of a MIDI part selected earlier does not linger in the
    // hidden label.
    midiFileLabel.setText (status.midiFileText, juce::dontSendNotification);
    midiFileLabel.setVisible (status.midiFileText.isNotEmpty());
}

juce::Rectangle<int> instrumentInfoIconBounds (juce::Rectangle<int> labelBounds, int textWidth)
{
    constexpr int size = 15;
    // For a label from x = 0 to 200 and a text 81 wide this is 100 + 41 + 6 = 147. A text 180 wide
    // would give 196, so the limit of 200 - 15 = 185 applies and the icon stays inside the label.
    const auto left = std::min (labelBounds.getCentreX() + (textWidth + 1) / 2 + 6, labelBounds.getRight() - size);
    return { left, labelBounds.getCentreY() - 7, size, size };
}

// The label's bounds are relative to its parent, so the button must share that parent for the
// position to fit.
void positionInstrumentInfoIcon (juce::Component& infoButton, const juce::Label& statusLabel, bool hasInstrument)
{
    if (! hasInstrument)
    {
        infoButton.setVisible (false);
        return;
    }

    // getLabelFont takes a non-const Label, hence the cast; here the label is just asked about its
    // font.
    const auto font = statusLabel.getLookAndFeel().getLabelFont (const_cast<juce::Label&> (statusLabel));
    const auto width = (int) std::ceil (font.getStringWidthFloat (statusLabel.getText()));
    infoButton.setBounds (instrumentInfoIconBounds (statusLabel.getBounds(), width));
    infoButton.setVisible (true);
}

//==================================================================================================
juce::String instrumentAboutText (const juce::String& name, const juce::String& about,
                                  const SamplerEngine::InstrumentStats& stats)
{
    juce::String text = name + "\n\n";
    // Notes made of nothing but white space count as none and get the standard sentence.
    const auto notes = about.trim();
    text << (notes.isNotEmpty() ? notes : juce::String ("The maker of this instrument has not written anything about it."))
         << "\n\n";

    // Without samples the text ends after the notes, since there is nothing to give statistics of.
    if (stats.sampleCount < 1)
        return text;

    // Pads each label to 20 characters so that the values start in the same column; the longest, "
    // Velocity layers:", has 18.
    const auto line = [&text] (const char* label, const juce::String& value)
    {
        text << juce::String (label).paddedRight (' ', 20) << value << "\n";
    };
    // A negative root means no note was found; instrumentNoteName would turn it into an empty
    // text.
    const auto root = [] (int note) { return note < 0 ? juce::String ("no note") : instrumentNoteName (note); };

    text << "VESK Stats:\n";
    line ("  Samples:", juce::String (stats.sampleCount) + (stats.sampleCount == 1 ? " sample" : " samples") + ", from "
                            + root (stats.lowestRoot) + " to " + root (stats.highestRoot));
    line ("  Velocity layers:", juce::String (std::max (1, stats.velocityLayers)));
    line ("  Channels:", stats.maxChannels > 1 ? "stereo" : "mono");

    if (stats.maxSampleRate > 0.0)
    {
        const auto kHz = stats.maxSampleRate / 1000.0;
        // A whole number of kHz is shown without decimals: 48000 reads "48 kHz", while 44100 gives
        // 44.1 and reads "44.1 kHz". The tolerance absorbs rounding in the division.
        const auto whole = std::abs (kHz - std::round (kHz)) < 1e-9;
        line ("  Sample rate:", (whole ? juce::String ((juce::int64) std::llround (kHz)) : juce::String (kHz, 1)) + " kHz");
    }

    line ("  Loops:", stats.hasLoops ? "yes" : "none (every note rings out and stops)");
    line ("  Round robins:", stats.hasRoundRobins ? "yes" : "none");

    if (stats.longestSeconds > 0.0)
        line ("  Longest sample:", juce::String (stats.longestSeconds, 1) + " seconds");

    return text;
}

//==================================================================================================
juce::String recentInstrumentLabel (const juce::String& path)
{
    // A path from a host's state may be anything: it becomes a juce::File only when absolute, and
    // readName opens only a regular file (links followed), never a FIFO or a device.
    if (juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);
        // A container whose stored name is empty falls through to the label made from its path.
        if (file.hasFileExtension (".vin"))
            if (auto stored = InstrumentContainer::readName (file); stored.isNotEmpty())
                return stored;
    }

    const auto fileName = lastPathElement (path);
    const auto stem = withoutExtension (fileName);
    // For "Keys/Piano/instrument.x" the file name has 12 characters; dropping 13 takes the
    // separator too and leaves "Keys/Piano", so the label is "Piano".
    if (stem.equalsIgnoreCase ("instrument"))
        return lastPathElement (path.dropLastCharacters (fileName.length() + 1));
    return stem;
}

//==================================================================================================
KeyboardTarget keyboardTargetFor (int partChannel, int toneMode)
{
    // The clamp keeps the shift below within bits 0 to 15, whatever channel is passed in.
    const auto channel = juce::jlimit (1, 16, partChannel);
    KeyboardTarget target;
    target.midiChannel = toneMode != 0 ? 16 : channel;
    // Channel 3 with test tones gives bit 2 plus bit 15, 4 + 32768 = 32772; without them it gives
    // 4. For channel 16 both terms are the same bit.
    target.channelsToDisplay = (1 << (channel - 1)) | (toneMode != 0 ? 1 << 15 : 0);
    return target;
}

void syncKeyboardToSelectedPart (juce::MidiKeyboardComponent& keyboard, const KeyboardTarget& target)
{
    // The framework's keyboard releases the keys it holds when its channel changes.
    keyboard.setMidiChannel (target.midiChannel);
    // The mask selects the channels whose sounding notes are drawn; the channel the keys play on
    // is set separately above.
    keyboard.setMidiChannelsToDisplay (target.channelsToDisplay);
}
