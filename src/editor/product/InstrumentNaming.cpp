#include "InstrumentNaming.h"

#include "OwningAlertWindow.h"

namespace
{
constexpr int rowHeight = 46, labelHeight = 18, formWidth = 420;
}

InstrumentAboutForm::InstrumentAboutForm()
{
    const juce::StringArray hints { "e.g. an upright piano with felt", "e.g. ribbon mic -> tape machine -> computer",
                                    "e.g. the living room", "e.g. October 2026", "e.g. recorded with the lid closed" };
    for (int i = 0; i < fieldNames().size(); ++i)
    {
        auto* label = labels.add (std::make_unique<juce::Label> (juce::String(), fieldNames()[i]));
        addAndMakeVisible (label);
        auto* field = fields.add (std::make_unique<juce::TextEditor> (fieldNames()[i]));
        field->setComponentID (fieldNames()[i]);
        field->setTextToShowWhenEmpty (hints[i], juce::Colours::grey);
        addAndMakeVisible (field);
    }
    setSize (formWidth, rowHeight * fieldNames().size());
}

const juce::StringArray& InstrumentAboutForm::fieldNames()
{
    static const juce::StringArray names { "Instrument", "Signal chain", "Recorded at", "When", "Anything else" };
    return names;
}

juce::TextEditor* InstrumentAboutForm::getField (const juce::String& name)
{
    for (auto* field : fields)
        if (field->getComponentID() == name)
            return field;
    return nullptr;
}

InstrumentAboutFields InstrumentAboutForm::getFields() const
{
    return { fields[0]->getText(), fields[1]->getText(), fields[2]->getText(), fields[3]->getText(), fields[4]->getText() };
}

void InstrumentAboutForm::resized()
{
    auto area = getLocalBounds();
    for (int i = 0; i < fields.size(); ++i)
    {
        auto row = area.removeFromTop (rowHeight);
        labels[i]->setBounds (row.removeFromTop (labelHeight));
        fields[i]->setBounds (row.reduced (0, 2));
    }
}

ConvertSamplesOption::ConvertSamplesOption()
    : toggle ("Convert the samples to 16-bit / 44.1 kHz (for games on older devices)")
{
    addAndMakeVisible (toggle);
    setSize (formWidth, 28);
}

void ConvertSamplesOption::resized()
{
    toggle.setBounds (getLocalBounds());
}

void handleNameInstrumentResult (int result, juce::AlertWindow& window, const NameInstrumentContinuation& continuation)
{
    const auto* nameField = window.getTextEditor ("instrumentName");
    const auto name = nameField != nullptr ? nameField->getText() : juce::String();

    juce::String aboutText;
    bool convertSamples = false;
    for (int i = 0; i < window.getNumCustomComponents(); ++i)
    {
        auto* component = window.getCustomComponent (i);
        if (auto* form = dynamic_cast<InstrumentAboutForm*> (component))
            aboutText = buildInstrumentAboutText (form->getFields());
        else if (auto* option = dynamic_cast<ConvertSamplesOption*> (component))
            convertSamples = option->shouldConvert();
    }

    if (result != 0 && continuation)
        continuation (name, aboutText, convertSamples);
}

juce::Component::SafePointer<juce::AlertWindow> showNameInstrumentDialog (vesk::DialogSeam& seam, juce::Component* editor,
                                                                          const juce::String& title,
                                                                          const juce::String& message,
                                                                          NameInstrumentContinuation continuation)
{
    vesk::AlertRequest request;
    request.title = title;
    request.message = message;
    request.buttons = { vesk::returnButton ("Save", 1), vesk::escapeButton ("Cancel", 0) };
    request.associatedComponent = editor;

    auto alert = std::make_unique<OwningAlertWindow> (request);
    alert->addTextEditor ("instrumentName", {}, "Name");
    alert->addOwnedComponent (std::make_unique<InstrumentAboutForm>());
    alert->addOwnedComponent (std::make_unique<ConvertSamplesOption>());

    juce::Component::SafePointer<juce::AlertWindow> window (alert.get());
    return seam.showAlert (std::move (alert), request, [window, continuation = std::move (continuation)] (int result)
    {
        if (auto* shown = window.getComponent())
            handleNameInstrumentResult (result, *shown, continuation);
    });
}
