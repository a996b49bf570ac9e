#pragma once

#include "InstrumentAboutText.h"

#include "editor/AlertToggle.h"
#include "editor/DialogSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

// The naming alert of an instrument saved into the library: its name, an optional form saying where
// and how it was recorded, and whether to convert its samples; and the handler of its answer.

// The form's five rows, in order: "Instrument", "Signal chain", "Recorded at", "When",
// "Anything else", each a caption beside a field with an example as its hint. Return and Escape
// in a field reach the alert, so they press its buttons; the signal chain wraps over lines but
// Return never starts a new one.
class InstrumentAboutForm : public juce::Component
{
public:
    InstrumentAboutForm();
    ~InstrumentAboutForm() override;

    static const juce::StringArray& fieldNames();

    // The field of that name (its component ID), or null.
    juce::TextEditor* getField (const juce::String& name);
    juce::Label* getCaption (const juce::String& name);

    InstrumentAboutFields getFields() const;

    // Captions in a column of up to 104 pixels, the fields beside them; rows of 34 pixels (the
    // signal chain 62) from y = 2, each clipped to what is left of the height less 4.
    void resized() override;

    static constexpr int formWidth = 460, formHeight = 208;

private:
    juce::OwnedArray<juce::Label> captions;
    juce::OwnedArray<juce::TextEditor> fields;
    std::map<juce::TextEditor*, juce::Label*> captionOfField;
};

// One toggle, off at start: convert the instrument's samples to 16-bit / 44.1 kHz; below it a
// note on what that changes.
class ConvertSamplesOption : public juce::Component
{
public:
    ConvertSamplesOption();
    ~ConvertSamplesOption() override;

    juce::ToggleButton& getToggle() noexcept { return toggle; }
    juce::Label& getNote() noexcept { return note; }
    bool isSelected() const { return toggle.getToggleState(); }

    // The toggle takes the top (up to 24 pixels), a gap of up to 2, the note the rest.
    void resized() override;

    static constexpr int optionWidth = 460, optionHeight = 81;

private:
    AlertToggle toggle;
    juce::Label note;
};

using NameInstrumentContinuation = std::function<void (const juce::String& name, const juce::String& aboutText,
                                                       bool convertSamples)>;

// The alert's answer, while the window still exists (it is deleted after): the name as typed in the
// "instrumentName" field, the about text of its InstrumentAboutForm and the choice of its
// ConvertSamplesOption go to the continuation when the user confirmed (result not 0); a cancel
// calls nothing.
void handleNameInstrumentResult (int result, juce::AlertWindow& window, const NameInstrumentContinuation& continuation);

// The alert, with a question icon: the name field holding the proposed name, the form, the
// option, "Save" (1, Return) and "Cancel" (0, Escape), placed over `editor` (null: none); it
// deletes itself when answered. The pointer lets an owner close it first.
juce::Component::SafePointer<juce::AlertWindow> showNameInstrumentDialog (vesk::DialogSeam& seam, juce::Component* editor,
                                                                          const juce::String& title,
                                                                          const juce::String& message,
                                                                          NameInstrumentContinuation continuation,
                                                                          const juce::String& proposedName = {});

// The question asked before an instrument is saved into the library.
inline const char* const instrumentNameQuestion = "What would you like to call the instrument?";
