#pragma once

#include "InstrumentAboutText.h"

#include "editor/DialogSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The naming alert of an instrument saved into the library: its name, an optional form saying where
// and how it was recorded, and whether to convert its samples; and the handler of its answer.

// The form's five fields, in order: "Instrument", "Signal chain", "Recorded at", "When",
// "Anything else", each under its label with an example as its hint.
class InstrumentAboutForm : public juce::Component
{
public:
    InstrumentAboutForm();

    static const juce::StringArray& fieldNames();

    // The field of that name (its component ID), or null.
    juce::TextEditor* getField (const juce::String& name);

    InstrumentAboutFields getFields() const;

    void resized() override;

private:
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::TextEditor> fields;
};

// One toggle: convert the instrument's samples to 16-bit / 44.1 kHz.
class ConvertSamplesOption : public juce::Component
{
public:
    ConvertSamplesOption();

    juce::ToggleButton& getToggle() noexcept { return toggle; }
    bool shouldConvert() const { return toggle.getToggleState(); }

    void resized() override;

private:
    juce::ToggleButton toggle;
};

using NameInstrumentContinuation = std::function<void (const juce::String& name, const juce::String& aboutText,
                                                       bool convertSamples)>;

// The alert's answer, while the window still exists (it is deleted after): the name as typed in the
// "instrumentName" field, the about text of its InstrumentAboutForm and the choice of its
// ConvertSamplesOption go to the continuation when the user confirmed (result not 0); a cancel
// calls nothing.
void handleNameInstrumentResult (int result, juce::AlertWindow& window, const NameInstrumentContinuation& continuation);

// The alert: the name field, the form, the option, "Save" (1, Return) and "Cancel" (0, Escape),
// placed over `editor`; it deletes itself when answered. The pointer lets an owner close it first.
juce::Component::SafePointer<juce::AlertWindow> showNameInstrumentDialog (vesk::DialogSeam& seam, juce::Component* editor,
                                                                          const juce::String& title,
                                                                          const juce::String& message,
                                                                          NameInstrumentContinuation continuation);
