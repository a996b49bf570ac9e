#pragma once

#include "editor/DialogSeam.h"

#include <algorithm>
#include <memory>
#include <vector>

// The alerts a flow has shown through the seam: its owner dismisses the ones still open when it
// goes, so no alert outlives the flow that answers it. A dismissed alert's answer is 0.
class FlowAlerts
{
public:
    explicit FlowAlerts (vesk::DialogSeam& dialogSeam) : seam (dialogSeam) {}
    ~FlowAlerts() { dismissAll(); }

    void show (const vesk::AlertRequest& request, vesk::DialogSeam::ResultDone done)
    {
        open.erase (std::remove_if (open.begin(), open.end(), [] (const auto& a) { return a == nullptr; }), open.end());
        open.push_back (seam.showAlert (vesk::makeAlertWindow (request), request, std::move (done)));
    }

    // A one-button alert whose answer does nothing.
    void tell (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
               juce::Component* associated)
    {
        vesk::AlertRequest request;
        request.icon = icon;
        request.title = title;
        request.message = message;
        request.associatedComponent = associated;
        request.buttons = { vesk::returnButton ("OK", 1) };
        show (request, {});
    }

    void dismissAll()
    {
        for (auto& alert : open)
            if (alert != nullptr)
                seam.dismissAlert (alert);
        open.clear();
    }

private:
    vesk::DialogSeam& seam;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> open;

    JUCE_DECLARE_NON_COPYABLE (FlowAlerts)
};
