/*
 * Accepts or undoes a choice in the meter list. checkMeterChange either records the new id as the
 * last accepted one or puts that one back in both list and parameter, then shows a warning, which
 * closeAll removes.
 */
#include "MeterCheckFlow.h"

#include "MeterCheck.h"

#include "processor/ParameterIds.h"
#include "processor/VeskSamplerAudioProcessor.h"

namespace
{
juce::RangedAudioParameter* meterParameter (VeskSamplerAudioProcessor& processor)
{
    return processor.parameters.getParameter (ParamIds::meter);
}
} // namespace

MeterCheckFlow::MeterCheckFlow (vesk::DialogSeam& s, VeskSamplerAudioProcessor& p, Host& h)
    : seam (s), processor (p), host (h)
{
    // The parameter counts from 0 and the list from 1: 4/4 is value 2 and id 3.
    if (auto* parameter = meterParameter (processor))
        lastAcceptedId = juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())) + 1;
}

MeterCheckFlow::~MeterCheckFlow()
{
    closeAll();
}

void MeterCheckFlow::checkMeterChange()
{
    const auto id = host.getSelectedMeterId();
    if (wholeBeatsPerMeasure (id) == 0)
        return;

    const auto& engine = processor.getEngine();
    // With no template loaded there is nothing to conflict with, so the meter is accepted.
    const auto conflict = engine.tmpl.has_value() ? findMeterConflict (id, engine.tmpl->keyScaleChanges) : std::nullopt;
    if (! conflict.has_value())
    {
        lastAcceptedId = id;
        return;
    }

    // Selected quietly, so that putting the old meter back doesn't start another check.
    host.selectMeterIdQuietly (lastAcceptedId);
    if (auto* parameter = meterParameter (processor))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (lastAcceptedId - 1)));

    vesk::AlertRequest request;
    request.title = "Can't change the meter";
    request.message = meterRefusedMessage (id);
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.buttons = { vesk::returnButton ("OK", 0) };
    request.associatedComponent = host.getWarningParent();
    // One warning at a time: a newer refusal replaces one still open.
    closeAll();
    warning = seam.showAlert (vesk::makeAlertWindow (request), request, nullptr);
}

void MeterCheckFlow::closeAll()
{
    // This copy still leads to the window whatever dismissAlert does to the member. It is null
    // once the window is gone, and deleting null does nothing.
    juce::Component::SafePointer<juce::AlertWindow> open (warning);
    seam.dismissAlert (warning);
    delete open.getComponent();
}
