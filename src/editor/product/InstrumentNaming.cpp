/*
 * Builds the alert that asks for an instrument's name and turns its answer into at most one call
 * of a continuation. showNameInstrumentDialog assembles the window and passes it to the dialog
 * seam; the answer comes back through handleNameInstrumentResult, which looks up the text field by
 * name and the two custom components by type. Inside the form a row is known by its index, from
 * outside by its component ID, and both come from fieldNames. The hints, the taller second row and
 * getFields all depend on that order.
 */
#include "InstrumentNaming.h"

#include "OwningAlertWindow.h"

namespace
{
const juce::Colour hintColour { 0xff808080 };
// topGap is kept free at the bottom as well. Four rows of 34 and one of 62 make 198, and with both
// gaps 202, which fits the form's 208; a taller or additional row needs formHeight to grow too.
constexpr int captionColumn = 104, rowHeight = 34, signalChainHeight = 62, topGap = 2;
} // namespace

InstrumentAboutForm::InstrumentAboutForm()
{
    // Matched to fieldNames by index, so a row added or moved there needs the same change here.
    const juce::StringArray hints { "e.g. 1973 Fender Rhodes Stage Piano", "e.g. Rhodes -> Teac Model 10 -> Pro Tools",
                                    "e.g. Orvandel Studios", "e.g. October 2026",
                                    "e.g. tuning, who played it, microphones, quirks" };
    for (int i = 0; i < fieldNames().size(); ++i)
    {
        // The arrays own the captions and fields; addAndMakeVisible only makes them children of
        // the form.
        auto* caption = captions.add (std::make_unique<juce::Label> (juce::String(), fieldNames()[i]));
        caption->setFont (juce::Font (14.0f, juce::Font::bold));
        caption->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (caption);

        auto* field = fields.add (std::make_unique<juce::TextEditor> (fieldNames()[i]));
        field->setComponentID (fieldNames()[i]);
        field->setFont (juce::Font (14.0f));
        field->setTextToShowWhenEmpty (hints[i], hintColour);
        if (i == 1)
        {
            field->setMultiLine (true, true);
            field->setReturnKeyStartsNewLine (false);
        }
        field->setEscapeAndReturnKeysConsumed (false);
        addAndMakeVisible (field);
        captionOfField[field] = caption;
    }
    // Comes last because the size change runs resized, which places the rows found in the arrays.
    // Set earlier, it would lay out none and leave them without bounds.
    setSize (formWidth, formHeight);
}

InstrumentAboutForm::~InstrumentAboutForm() = default;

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

juce::Label* InstrumentAboutForm::getCaption (const juce::String& name)
{
    auto* field = getField (name);
    // The index operator would insert a null entry for an unknown key, but the constructor
    // registers each field it creates, and a name with no field is turned away first.
    return field != nullptr ? captionOfField[field] : nullptr;
}

InstrumentAboutFields InstrumentAboutForm::getFields() const
{
    // Filled by position, so the members of InstrumentAboutFields must stay in the order of
    // fieldNames. The texts go out as typed, untrimmed.
    return { fields[0]->getText(), fields[1]->getText(), fields[2]->getText(), fields[3]->getText(), fields[4]->getText() };
}

void InstrumentAboutForm::resized()
{
    // In a form narrower than 104 pixels the captions take the whole width and the fields get
    // none.
    const auto columnWidth = juce::jmin (getWidth(), captionColumn);
    const auto usable = juce::Rectangle<int> (0, topGap, getWidth(), juce::jmax (0, getHeight() - 2 * topGap));
    auto top = topGap;
    for (int i = 0; i < fields.size(); ++i)
    {
        const auto height = i == 1 ? signalChainHeight : rowHeight;
        // At a height of 80 the usable part runs from y = 2 to 78: the second row starts at 36 and
        // is cut from 62 pixels to 42.
        auto row = juce::Rectangle<int> (0, top, getWidth(), height).getIntersection (usable);
        top += height;
        // A row wholly past the end gets zero height at the bottom edge instead of an empty
        // rectangle at an unrelated place. At height 80 the third row would start at 98 and lands
        // at 78. top has already moved on, so top - height is this row's own start.
        if (row.isEmpty())
            row = { 0, juce::jmin (top - height, usable.getBottom()), getWidth(), 0 };

        captions[i]->setBounds (row.withWidth (columnWidth));
        // Leaves 3 pixels free above and below the field; the lower limit keeps a row cut to under
        // 6 pixels from giving a negative height.
        fields[i]->setBounds (columnWidth, row.getY() + 3, getWidth() - columnWidth, juce::jmax (0, row.getHeight() - 6));
    }
}

ConvertSamplesOption::ConvertSamplesOption()
    : toggle ("Convert the samples to 16-bit / 44.1 kHz (for games on older devices)")
{
    addAndMakeVisible (toggle);

    note.setText ("Off keeps your samples exactly as you recorded them. Samples above 16-bit / 44.1 kHz use more "
                  "memory, so a game that uses this instrument may not run on an older device unless they are "
                  "converted. Only the saved copy is converted; your original files are not touched.",
                  juce::dontSendNotification);
    note.setFont (juce::Font (12.5f));
    note.setColour (juce::Label::textColourId, hintColour);
    note.setJustificationType (juce::Justification::topLeft);
    // A label may squeeze its text sideways to make it fit; a minimum scale of 1 rules that out,
    // so the note wraps at its normal width.
    note.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (note);

    setSize (optionWidth, optionHeight);
}

ConvertSamplesOption::~ConvertSamplesOption() = default;

void ConvertSamplesOption::resized()
{
    auto area = getLocalBounds();
    toggle.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 24)));
    area.removeFromTop (juce::jmin (area.getHeight(), 2));
    // At the default height of 81 the note gets 81 - 24 - 2 = 55 pixels.
    note.setBounds (area);
}

void handleNameInstrumentResult (int result, juce::AlertWindow& window, const NameInstrumentContinuation& continuation)
{
    const auto* nameField = window.getTextEditor ("instrumentName");
    // Without such a field the name is empty. An empty name is passed on like any other, so the
    // continuation has to deal with it.
    const auto name = nameField != nullptr ? nameField->getText() : juce::String();

    juce::String aboutText;
    bool convertSamples = false;
    for (int i = 0; i < window.getNumCustomComponents(); ++i)
    {
        // The window hands out plain components, so each is recognised by its type, and the order
        // in which they were added doesn't matter.
        auto* component = window.getCustomComponent (i);
        if (auto* form = dynamic_cast<InstrumentAboutForm*> (component))
            aboutText = buildInstrumentAboutText (form->getFields());
        else if (auto* option = dynamic_cast<ConvertSamplesOption*> (component))
            convertSamples = option->isSelected();
    }

    if (result != 0 && continuation)
        continuation (name, aboutText, convertSamples);
}

juce::Component::SafePointer<juce::AlertWindow> showNameInstrumentDialog (vesk::DialogSeam& seam, juce::Component* editor,
                                                                          const juce::String& title,
                                                                          const juce::String& message,
                                                                          NameInstrumentContinuation continuation,
                                                                          const juce::String& proposedName)
{
    vesk::AlertRequest request;
    request.title = title;
    request.message = message;
    request.icon = juce::MessageBoxIconType::QuestionIcon;
    request.buttons = { vesk::returnButton ("Save", 1), vesk::escapeButton ("Cancel", 0) };
    request.associatedComponent = editor;

    auto alert = std::make_unique<OwningAlertWindow> (request);
    // handleNameInstrumentResult finds the field by this same name; the two must change together.
    alert->addTextEditor ("instrumentName", proposedName);
    alert->addTextBlock ("About this instrument (all optional):");
    alert->addOwnedComponent (std::make_unique<InstrumentAboutForm>());
    alert->addOwnedComponent (std::make_unique<ConvertSamplesOption>());

    // Taken before the alert is moved into the seam, after which `alert` is empty. If the window
    // is gone when the callback runs, this is null and the continuation isn't called.
    juce::Component::SafePointer<juce::AlertWindow> window (alert.get());
    return seam.showAlert (std::move (alert), request, [window, continuation = std::move (continuation)] (int result)
    {
        if (auto* shown = window.getComponent())
            handleNameInstrumentResult (result, *shown, continuation);
    });
}
