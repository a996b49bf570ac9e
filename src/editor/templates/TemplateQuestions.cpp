/*
 * Composes the alerts that ask about a template and hands each window to the dialog seam, which
 * reports the pressed button's result later. The plain question passes that number straight on.
 * The save question first copies what it needs from the engine's template, fills its custom parts
 * from the copies, and reads the answers back from those parts when the alert closes. The window
 * does not own the parts, so the closing callback holds them and detaches them before it calls the
 * caller.
 */
#include "editor/templates/TemplateQuestions.h"

#include "editor/templates/AlertButtonHighlighter.h"
#include "editor/templates/GameAudioQuestion.h"
#include "editor/templates/MoodChecklist.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <memory>

namespace TemplateQuestions
{
AlertPointer askTemplateType (vesk::DialogSeam& seam, juce::Component* associated, const juce::String& title,
                              const juce::String& question, bool coreNow, std::function<void (int)> done)
{
    vesk::AlertRequest request;
    request.title = title;
    request.icon = juce::MessageBoxIconType::QuestionIcon;
    request.associatedComponent = associated;
    // coreNow only moves the "(now)" mark between the labels. The results stay 1 and 2, and Return
    // stays on the sampler in both cases.
    request.buttons = { vesk::returnButton (coreNow ? "VESK Sampler template" : "VESK Sampler template (now)", 1),
                        { coreNow ? "VESK Core template (now)" : "VESK Core template", 2 },
                        vesk::escapeButton ("Cancel", 0) };

    auto alert = vesk::makeAlertWindow (request);
    alert->addTextBlock (question);
    alert->addTextBlock ("A VESK Core template is music for a video game and uses named states and OSC. "
                         "VESK Core templates cannot be played in VESK Player.");
    AlertButtonHighlighter::attach (*alert);
    // The window is moved into the seam here, so the local alert must not be used afterwards. An
    // empty done is accepted and the result dropped.
    return seam.showAlert (std::move (alert), request, [done = std::move (done)] (int result)
    {
        if (done)
            done (result);
    });
}

AlertPointer showMoodsDialog (vesk::DialogSeam& seam, juce::Component* associated, VeskSamplerAudioProcessor& processor,
                              const juce::String& title, const juce::String& message, const std::vector<Button>& buttons,
                              MoodsDone done, bool askGameAudio)
{
    std::vector<juce::String> moods, stateNames;
    bool coreKind = false;
    juce::String currentState;
    // With no template loaded the moods and states stay empty, and the game-audio question starts
    // from false.
    if (const auto& t = processor.getEngine().tmpl; t.has_value())
    {
        for (const auto& m : t->moods)
            moods.push_back (m);
        const auto current = processor.getCurrentStateName();
        for (const auto& s : t->states)
        {
            stateNames.push_back (s.name);
            // Set only when the processor's state is among the template's own; a name that matches
            // none leaves it empty.
            if (s.name == current)
                currentState = current;
        }
        // Having a single state is enough to count as the core kind, even when the gameAudio flag
        // is off.
        coreKind = t->gameAudio || ! t->states.empty();
    }

    // The callback holds the parts, so they outlive the window until it has read them.
    auto checklist = std::make_shared<MoodChecklist> (moods);
    auto picker = std::make_shared<StateSavePicker> (stateNames, currentState);
    // Null when the question is not asked; the layout and the callback below both test for that.
    auto gameAudio = askGameAudio ? std::make_shared<GameAudioQuestion> (coreKind) : nullptr;

    vesk::AlertRequest request;
    request.title = title;
    request.message = message;
    request.associatedComponent = associated;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // The last position is tested before the first, so a lone button answers to Escape. With
        // three buttons the first gets Return, the second no key and the third Escape.
        const auto last = i + 1 == buttons.size();
        if (last)
            request.buttons.push_back (vesk::escapeButton (buttons[i].text, buttons[i].result));
        else if (i == 0)
            request.buttons.push_back (vesk::returnButton (buttons[i].text, buttons[i].result));
        else
            request.buttons.push_back ({ buttons[i].text, buttons[i].result });
    }

    // The order of the calls below is the order from top to bottom in the window.
    auto alert = vesk::makeAlertWindow (request);
    if (gameAudio != nullptr)
        alert->addCustomComponent (gameAudio.get());
    alert->addCustomComponent (picker.get());
    alert->addTextBlock ("Select Moods (optional)?");
    alert->addCustomComponent (checklist.get());
    AlertButtonHighlighter::attach (*alert);

    return seam.showAlert (std::move (alert), request,
                           [done = std::move (done), checklist, picker, gameAudio] (int result)
    {
        // The answers are copied out whatever the result, so a cancelled dialog reports its
        // selections too and the caller has to look at result first.
        auto choice = picker->getChoice();
        // Written only when the question was shown; otherwise the field keeps the value that came
        // with the picker's choice.
        if (gameAudio != nullptr)
            choice.gameAudioAnswer = gameAudio->coreToggle.getToggleState() ? 1 : 0;
        auto selected = checklist->getSelectedMoods();
        // Out of the window before the callback lets them go, so it keeps no pointer to them.
        for (juce::Component* part : { (juce::Component*) checklist.get(), (juce::Component*) picker.get(),
                                       (juce::Component*) gameAudio.get() })
            if (part != nullptr)
                if (auto* window = dynamic_cast<juce::AlertWindow*> (part->getParentComponent()))
                    for (int i = window->getNumCustomComponents(); --i >= 0;)
                        if (window->getCustomComponent (i) == part)
                            window->removeCustomComponent (i);
        // Runs last, when the parts are detached, and receives values only, so nothing it keeps
        // refers to the window.
        if (done)
            done (result, std::move (selected), choice);
    });
}
} // namespace TemplateQuestions
