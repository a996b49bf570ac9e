#pragma once

#include "editor/DialogSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// An alert built from a request that also owns the custom components it shows below its message
// (the framework's alert only points at them), so they go with the window whenever it is deleted.
class OwningAlertWindow : public juce::AlertWindow
{
public:
    explicit OwningAlertWindow (const vesk::AlertRequest& request);
    ~OwningAlertWindow() override;

    template <typename Type>
    Type& addOwnedComponent (std::unique_ptr<Type> component)
    {
        auto& added = *component;
        addCustomComponent (component.get());
        owned.push_back (std::move (component));
        return added;
    }

private:
    std::vector<std::unique_ptr<juce::Component>> owned;
};
