/*
 * Puts the template's findings on screen as a summary line above a read-only report. The
 * constructor, the one-second timer and the Check again button go through buildReport, which
 * fetches the findings and turns them into text with two static functions that depend on their
 * arguments alone. Copying takes both texts from the controls, so the clipboard gets what is shown
 * and not the result of a new check.
 */
#include "editor/tools/CheckTemplateDialogContent.h"

#include "processor/TemplateCheck.h"
#include "ui/look/Palette.h"

namespace
{
juce::String counted (int n, const char* one, const char* many)
{
    return juce::String (n) + (n == 1 ? one : many);
}

// The report's background: the window's colour, a little darker.
juce::Colour reportBackground()
{
    // The cast drops the fraction: a channel of 100 becomes 76.92 and then 76. Alpha is passed on
    // unscaled.
    const auto darker = [] (juce::uint8 c) { return (juce::uint8) ((float) c * 0.7692308f); };
    const auto w = Palette::window;
    return juce::Colour (darker (w.getRed()), darker (w.getGreen()), darker (w.getBlue()), w.getAlpha());
}
} // namespace

CheckTemplateDialogContent::CheckTemplateDialogContent (VeskSamplerAudioProcessor& p) : processor (p)
{
    summaryLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    summaryLabel.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (summaryLabel);

    reportBox.setMultiLine (true, true);
    reportBox.setReadOnly (true);
    reportBox.setScrollbarsShown (true);
    reportBox.setCaretVisible (false);
    reportBox.setFont (juce::Font (13.0f, juce::Font::plain));
    reportBox.setColour (juce::TextEditor::backgroundColourId, reportBackground());
    reportBox.setColour (juce::TextEditor::textColourId, Palette::text);
    reportBox.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (reportBox);

    checkAgainButton.onClick = [this] { buildReport(); };
    copyReportButton.onClick = [this] { copyReport(); };
    addAndMakeVisible (checkAgainButton);
    addAndMakeVisible (copyReportButton);

    // Named after the members, for accessibility tools and the tests that look for them.
    const std::pair<juce::Component*, const char*> ids[] {
        { &summaryLabel, "summaryLabel" },
        { &reportBox, "reportBox" },
        { &checkAgainButton, "checkAgainButton" },
        { &copyReportButton, "copyReportButton" },
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);

    // Filled here so that the window doesn't stay empty until the first tick, a second later.
    buildReport();
    setSize (700, 460);
    startTimer (1000);
}

CheckTemplateDialogContent::~CheckTemplateDialogContent()
{
    stopTimer();
}

juce::String CheckTemplateDialogContent::summaryFor (const std::vector<TemplateCheckItem>& findings, bool hasParts)
{
    // Tested before the findings: an empty list from a template without parts would otherwise read
    // as a clean result.
    if (! hasParts)
        return "There are no parts to check.";
    if (findings.empty())
        return "Nothing found. Every value is inside its knob's range and every part has an instrument.";

    // A finding is either a problem or a note, so the notes are the remainder: 3 findings with 1
    // problem give "1 problem and 2 notes found."
    const auto problems = (int) std::count_if (findings.begin(), findings.end(), [] (const auto& f) { return f.problem; });
    const auto notes = (int) findings.size() - problems;
    return counted (problems, " problem", " problems") + " and " + counted (notes, " note", " notes") + " found.";
}

juce::String CheckTemplateDialogContent::reportFor (const std::vector<TemplateCheckItem>& findings)
{
    juce::String text;
    for (const auto& f : findings)
        text << (f.problem ? "PROBLEM  " : "Note  ") << f.where << ": " << f.text << "\n\n";
    // Drops the blank line after the last finding; no findings give an empty text.
    return text.trimEnd();
}

void CheckTemplateDialogContent::buildReport()
{
    const auto findings = processor.checkTemplate();
    summaryLabel.setText (summaryFor (findings, processor.getPartCount() > 0), juce::dontSendNotification);

    const auto report = reportFor (findings);
    // The summary is already set by now, so it stays current even when the report is left alone.
    if (report == reportBox.getText())
        return;
    reportBox.setText (report, false);
    reportBox.setCaretPosition (0);
}

void CheckTemplateDialogContent::copyReport()
{
    juce::SystemClipboard::copyTextToClipboard (summaryLabel.getText() + "\n\n" + reportBox.getText());
}

void CheckTemplateDialogContent::timerCallback()
{
    buildReport();
}

void CheckTemplateDialogContent::resized()
{
    // At 700 x 460 the area is 668 x 432, which leaves the report 360 high. The limits keep sizes
    // from going negative in a tiny window, where the report shrinks to nothing first.
    auto area = juce::Rectangle<int> (16, 14, std::max (0, getWidth() - 32), std::max (0, getHeight() - 28));
    summaryLabel.setBounds (area.removeFromTop (std::min (area.getHeight(), 26)));
    area.removeFromTop (std::min (area.getHeight(), 8));
    auto bottom = area.removeFromBottom (std::min (area.getHeight(), 30));
    area.removeFromBottom (std::min (area.getHeight(), 8));
    reportBox.setBounds (area);
    checkAgainButton.setBounds (bottom.removeFromLeft (std::min (bottom.getWidth(), 120)));
    bottom.removeFromLeft (std::min (bottom.getWidth(), 8));
    copyReportButton.setBounds (bottom.removeFromLeft (std::min (bottom.getWidth(), 120)));
}
