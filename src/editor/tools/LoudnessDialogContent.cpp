/*
 * Lets the user set the template's gain by slider, or have it measured and set automatically. The
 * processor holds the real gain: the slider writes to it, and a 100 ms timer copies outside
 * changes back. The measure button hands a snapshot of the template to a background fitter; the
 * same timer then polls it and passes the finished result to showMeasured(), which applies it. The
 * measuring flag decides which of the two jobs the timer does, and while it is set the slider and
 * undo keys are blocked.
 */
#include "editor/tools/LoudnessDialogContent.h"

#include "editor/EditorHelpers.h"
#include "editor/tools/LenientNumbers.h"
#include "processor/UndoHistory.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace
{
// Used for the button and for the message that asks the user to press it again, so the two cannot
// drift apart.
const juce::String measureText = "Set gain for -21 LUFS";
// Begins with the percent sign because it is joined directly to the number, as in "Measuring...
// 42%".
const juce::String measuringTail = "%  The template is being played silently in the background; the music you hear is not interrupted.";

// One decimal place, without a minus sign on a value that rounds to zero.
juce::String oneDecimal (double x)
{
    // A value such as -0.04 rounds to negative zero, which compares equal to 0.0 and is replaced
    // by a plain zero. -21.34 becomes -213 tenths and so "-21.3".
    const auto tenths = std::round (x * 10.0);
    return juce::String (tenths == 0.0 ? 0.0 : tenths / 10.0, 1);
}

struct ChartRow
{
    const char* left;
    const char* right;
    bool highlighted;
};

const ChartRow chartRows[] {
    { "Spotify, YouTube (streamed songs)", "about -14 LUFS", false },
    { "Apple Music", "about -16 LUFS", false },
    { "TV and radio broadcast", "about -23 LUFS", false },
    { "Film and streamed drama (dialogue)", "about -27 LUFS", false },
    { "VESK templates: background music", "-21 LUFS", true },
};

// The next height of a column: what is asked, or what is left of the area.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (std::min (height, area.getHeight()));
}
} // namespace

LoudnessDialogContent::LoudnessDialogContent (VeskSamplerAudioProcessor& p) : LoudnessDialogContent (p, Measuring {}) {}

// The second argument sets the seconds and passes given to the fitter; the public form above uses
// its defaults.
LoudnessDialogContent::LoudnessDialogContent (VeskSamplerAudioProcessor& p, Measuring m)
    : processor (p), measuringLength (m)
{
    explanationLabel.setText ("Gain is how loud this whole template plays. Loudness is measured in LUFS, the unit streaming "
                              "services use. Headroom is how far the loudest peak stays below the 0 dBFS ceiling: raising "
                              "the gain makes the music louder and uses up headroom. \"Set gain for -21 LUFS\" measures "
                              "the template by playing it silently in the background (the music you hear is not "
                              "interrupted) and sets the gain for you, keeping at least 3 dB of headroom.",
                              juce::dontSendNotification);
    explanationLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    explanationLabel.setColour (juce::Label::textColourId, Palette::dimText);
    explanationLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (explanationLabel);

    gainLabel.setText ("Gain", juce::dontSendNotification);
    gainLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    gainLabel.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (gainLabel);

    gainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 86, 22);
    gainSlider.setRange (-24.0, 24.0, 0.1);
    gainSlider.setNumDecimalPlacesToDisplay (1);
    gainSlider.setDoubleClickReturnValue (true, 0.0);
    gainSlider.textFromValueFunction = [] (double value) { return gainText (value); };
    gainSlider.valueFromTextFunction = [] (const juce::String& text) { return gainFromText (text); };
    // Set without notification, so opening the dialog does not write to the template. The text is
    // refreshed because the text functions were only just installed.
    gainSlider.setValue (templateGain(), juce::dontSendNotification);
    gainSlider.updateText();
    // A drag writes each step to the processor at once, so it is heard immediately, but the gain
    // from before the drag is kept and the whole drag becomes one undo entry.
    gainSlider.onDragStart = [this] { gainAtDragStart = templateGain(); };
    gainSlider.onValueChange = [this] { processor.setTemplateGainDb ((float) gainSlider.getValue()); };
    gainSlider.onDragEnd = [this]
    {
        if (gainSlider.pressed)
            pushUndo (gainAtDragStart, templateGain(), "Template Gain");
    };
    addAndMakeVisible (gainSlider);

    measureButton.setButtonText (measureText);
    measureButton.onClick = [this] { measureClicked(); };
    addAndMakeVisible (measureButton);

    // The percentage is already part of the result text. The bar starts hidden and appears only
    // during a measurement.
    progressBar.setPercentageDisplay (false);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff4c8dff));
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff12161a));
    addChildComponent (progressBar);

    resultLabel.setFont (juce::Font (13.0f, juce::Font::plain));
    resultLabel.setColour (juce::Label::textColourId, Palette::text);
    resultLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (resultLabel);

    // Named after the members, for accessibility tools and the tests that look for them.
    const std::pair<juce::Component*, const char*> ids[] {
        { &explanationLabel, "explanationLabel" }, { &gainLabel, "gainLabel" },     { &gainSlider, "gainSlider" },
        { &measureButton, "measureButton" },       { &progressBar, "progressBar" }, { &resultLabel, "resultLabel" },
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);

    // Placed after the children are set up, since setting the size runs resized(), which lays them
    // out and sets chartArea for paint().
    setSize (520, 470);
    setWantsKeyboardFocus (true);
    startTimer (100);
}

// The flag goes up before the base class handles the press, so it is already set when the drag
// begins.
void LoudnessDialogContent::GainSlider::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    juce::Slider::mouseDown (e);
}

// The order matters: the base class reports the end of the drag from within its mouseUp, and
// onDragEnd pushes the undo entry only while pressed is still true. Clearing it first would lose
// that entry.
void LoudnessDialogContent::GainSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    pressed = false;
}

// The timer goes first so that it cannot poll the fitter again, then the background work is
// stopped before the members are destroyed.
LoudnessDialogContent::~LoudnessDialogContent()
{
    stopTimer();
    fitter.stop();
}

// Read from the engine each time instead of being cached, so undo and template changes are seen.
// Without a template it is 0 dB.
float LoudnessDialogContent::templateGain() const
{
    const auto& engine = processor.getEngine();
    return engine.tmpl.has_value() ? (float) engine.tmpl->loudnessTrimDb : 0.0f;
}

juce::String LoudnessDialogContent::gainText (double dB)
{
    const auto text = oneDecimal (dB);
    return (text.getDoubleValue() > 0.0 ? "+" : "") + text + " dB";
}

double LoudnessDialogContent::gainFromText (const juce::String& text)
{
    // A leading "+" is a sign the reader takes; " dB" after the number is ignored with the rest.
    return readLenientDecimal (text);
}

// Headroom is the distance below 0 dBFS, so a peak of -4.2 gives "4.2 dB of headroom"; a peak
// above the ceiling gives a negative number.
juce::String LoudnessDialogContent::formatHeadroom (double peakDbfs)
{
    return oneDecimal (-peakDbfs) + " dB of headroom";
}

// Expects the new gain to be set already, as both callers do. Differences under half of the
// slider's 0.1 step add no entry.
void LoudnessDialogContent::pushUndo (float oldGain, float newGain, const juce::String& name)
{
    if (std::abs (oldGain - newGain) < 0.05f)
        return;
    // The undo actions refer to the processor and not to this dialog, because the history can
    // outlive the dialog.
    auto& p = processor;
    processor.getUndoHistory().perform (name, [&p, oldGain] { p.setTemplateGainDb (oldGain); },
                                        [&p, newGain] { p.setTemplateGainDb (newGain); });
}

// Shared by cancelling and finishing. It leaves the result text alone, so callers write their own
// message afterwards.
void LoudnessDialogContent::finishMeasuring()
{
    measuring = false;
    progressBar.setVisible (false);
    gainSlider.setEnabled (true);
    measureButton.setButtonText (measureText);
}

// One button both starts and cancels. Cancelling has no gain to restore, because the gain is
// changed only in showMeasured().
void LoudnessDialogContent::measureClicked()
{
    if (measuring)
    {
        fitter.stop();
        finishMeasuring();
        resultLabel.setText ("Cancelled. The gain was not changed.", juce::dontSendNotification);
        return;
    }

    // The old gain is kept for the undo entry, and the generation lets showMeasured() notice that
    // another template has taken this one's place.
    gainBeforeMeasuring = templateGain();
    generationAtMeasuring = processor.getTemplateGeneration();
    const auto snapshot = processor.snapshotTemplate();
    if (! fitter.isThreadRunning())
        fitter.start (snapshot, measuringLength.seconds, measuringLength.passes);

    measuring = true;
    progress = 0.0;
    progressBar.setVisible (true);
    gainSlider.setEnabled (false);
    measureButton.setButtonText ("Cancel");
    resultLabel.setText ("Measuring... 0" + measuringTail, juce::dontSendNotification);
}

// Runs for as long as the dialog exists, not only during a measurement.
void LoudnessDialogContent::timerCallback()
{
    if (! measuring)
    {
        const auto gain = templateGain();
        // Follows changes made elsewhere, such as an undo, but not while the user holds the
        // slider, which would pull it out of their hand. The tolerance absorbs the float to double
        // difference, and the silent update keeps the value from being written back.
        if (! gainSlider.pressed && ! gainSlider.isMouseButtonDown() && std::abs (gainSlider.getValue() - gain) > 0.001)
            gainSlider.setValue (gain, juce::dontSendNotification);
        return;
    }

    // The progress bar draws from this variable, so it is updated before the finished check.
    progress = fitter.getProgress();
    if (! fitter.isFinished())
    {
        resultLabel.setText ("Measuring... " + juce::String (juce::roundToInt (progress * 100.0)) + measuringTail,
                             juce::dontSendNotification);
        return;
    }
    showMeasured();
}

void LoudnessDialogContent::showMeasured()
{
    const auto result = fitter.getResult();
    // Done before any of the checks below, so each way out leaves the slider and button usable
    // again.
    finishMeasuring();

    if (! result.ok)
    {
        resultLabel.setText (result.error.isNotEmpty() ? result.error : juce::String ("The measurement did not finish."),
                             juce::dontSendNotification);
        return;
    }

    // The measurement took minutes; the template it measured may have been replaced meanwhile.
    if (processor.getTemplateGeneration() != generationAtMeasuring)
    {
        gainSlider.setValue (templateGain(), juce::dontSendNotification);
        resultLabel.setText ("Another template was opened, made or reset while the old one was being measured, so the "
                             "gain was not changed. Press \"" + measureText + "\" again to measure the template that is "
                             "open now.",
                             juce::dontSendNotification);
        return;
    }

    // The gain is read back after setting it, so the undo entry and the slider hold what the
    // processor kept and not merely what was suggested.
    processor.setTemplateGainDb ((float) result.suggestedTrimDb);
    pushUndo (gainBeforeMeasuring, templateGain(), "Set Gain for -21 LUFS");
    gainSlider.setValue (templateGain(), juce::dontSendNotification);

    juce::String text;
    text << "Measured " << oneDecimal (result.integratedLufs) << " LUFS, loudest peak " << oneDecimal (result.peakDb)
         << " dBFS (" << formatHeadroom (result.peakDb) << ") at the Player's default volume.\n"
         << "Gain set to " << oneDecimal (result.suggestedTrimDb) << " dB: about " << oneDecimal (result.predictedLufs)
         << " LUFS with " << formatHeadroom (result.predictedPeakDb) << ".";
    if (result.peakLimited)
        text << "\nA little under -21 LUFS, so that at least 3 dB of headroom stays.";
    text << "\nUndo (" << shortcutKeyName() << "+Z) puts the old gain back.";
    resultLabel.setText (text, juce::dontSendNotification);
}

// Handles Z with the command modifier, plus shift for redo, and leaves other keys to the parent.
// The key code is put in upper case so that either case matches.
bool LoudnessDialogContent::keyPressed (const juce::KeyPress& key)
{
    if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) != 'Z'
        || ! key.getModifiers().isCommandDown())
        return false;

    // Reports the key as handled but does nothing, so an undo cannot change the template in the
    // middle of a measurement.
    if (measuring)
        return true;
    if (key.getModifiers().isShiftDown())
        processor.getUndoHistory().redo();
    else
        processor.getUndoHistory().undo();
    return true;
}

// Takes the keyboard focus once the dialog is on screen, so that the undo keys reach keyPressed().
// The call is postponed until the hierarchy change is over, and the safe pointer covers a dialog
// deleted before then.
void LoudnessDialogContent::parentHierarchyChanged()
{
    if (! isShowing())
        return;
    juce::Component::SafePointer<LoudnessDialogContent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->grabKeyboardFocus();
    });
}

void LoudnessDialogContent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
    g.setColour (Palette::nearBlack);
    g.fillRoundedRectangle (chartArea.toFloat(), 5.0f);

    auto inner = juce::Rectangle<int> (chartArea.getX() + 12, chartArea.getY() + 8, std::max (0, chartArea.getWidth() - 24),
                                       std::max (0, chartArea.getHeight() - 16));
    g.setColour (Palette::dimText);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("WHERE -21 LUFS SITS", takeTop (inner, 16), juce::Justification::centredLeft);
    takeTop (inner, 2);

    // Keeps 144 pixels of the chart for the right column: a chart 484 wide gives the left one 340.
    // In a very narrow chart this is negative, so the widths below are held at zero or more.
    const auto leftWidth = std::min (inner.getWidth(), chartArea.getWidth() - 144);
    for (const auto& row : chartRows)
    {
        const auto line = takeTop (inner, 19);
        g.setFont (juce::Font (13.0f, row.highlighted ? juce::Font::bold : juce::Font::plain));
        g.setColour (row.highlighted ? Palette::blueAccent : Palette::text);
        g.drawText (row.left, line.withWidth (std::max (0, leftWidth)), juce::Justification::centredLeft);
        g.drawText (row.right, line.withX (line.getX() + leftWidth + 12).withWidth (std::max (0, inner.getWidth() - leftWidth)),
                    juce::Justification::centredRight);
    }

    // The note takes what the rows leave. In a chart 158 high, 142 are inside the margins and 16 +
    // 2 + 5 * 19 are used, so it gets 29 of the 30 asked for.
    g.setFont (juce::Font (11.5f, juce::Font::plain));
    g.setColour (Palette::dimText);
    g.drawFittedText ("Quieter than a streamed song so it sits under game sound and dialogue, louder than a film mix so "
                      "it is easy to hear.",
                      takeTop (inner, 30), juce::Justification::topLeft, 2);
}

// Cuts the column from top to bottom, with the result text taking the rest. At 520 x 470 the area
// is 442 high and the fixed parts use 376, which leaves 66. In a smaller window takeTop() shrinks
// the lower parts to nothing instead of letting them overlap.
void LoudnessDialogContent::resized()
{
    auto area = juce::Rectangle<int> (18, 14, std::max (0, getWidth() - 36), std::max (0, getHeight() - 28));
    explanationLabel.setBounds (takeTop (area, 86));
    takeTop (area, 8);
    chartArea = takeTop (area, 158);
    takeTop (area, 14);
    auto gainRow = takeTop (area, 30);
    gainLabel.setBounds (gainRow.removeFromLeft (std::min (gainRow.getWidth(), 46)));
    gainSlider.setBounds (gainRow);
    takeTop (area, 12);
    measureButton.setBounds (takeTop (area, 32).withWidth (std::min (230, area.getWidth())));
    takeTop (area, 10);
    // This space stays reserved while the bar is hidden, so the result text does not jump when a
    // measurement starts.
    progressBar.setBounds (takeTop (area, 18));
    takeTop (area, 8);
    resultLabel.setBounds (area);
}
