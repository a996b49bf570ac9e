#pragma once

#include "editor/DialogSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The product menu of the header's logo button: one item that opens the About box, whose
// "Credits" button opens the read-only "Instrument Credits" window.

// The menu: item 1, "About VESK Sampler...".
juce::PopupMenu makeProductMenu();

// The About box's message: name, version, build line, description and trademark notice.
juce::String getAboutMessage (const juce::String& buildLine);

// The embedded credits text; empty when the resource is missing.
juce::String instrumentCreditsText();

// The embedded resource of that name (as juce_add_binary_data names it) as UTF-8 text; empty when
// there is none.
juce::String embeddedText (const char* resourceName);

// The credits window's content: read-only, monospaced, no word wrap, 680 x 480.
std::unique_ptr<juce::TextEditor> makeInstrumentCreditsView (const juce::String& text);

// Runs the menu, the About box and the credits window for one editor. Each of them deletes itself
// when dismissed; the flow keeps safe pointers to the About box and credits window so that
// `closeAll` (run by the editor's destructor, and by this flow's) closes what is still open
// before the editor goes, after which nothing of theirs runs.
class ProductMenuFlow
{
public:
    // `editor` is the window the About box is placed over.
    ProductMenuFlow (vesk::DialogSeam& seam, juce::Component& editor);
    ~ProductMenuFlow();

    // The logo button's click: the menu, shown at the button.
    void showVeskMenu (juce::Component& logoButton);
    // 1 opens the About box; anything else (0: dismissed) nothing.
    void handleProductMenuResult (int result);
    void showAboutDialog();
    void showInstrumentCreditsWindow();

    void closeAll();

    juce::AlertWindow* getAboutBox() const noexcept          { return aboutBox.getComponent(); }
    juce::DialogWindow* getCreditsWindow() const noexcept    { return creditsWindow.getComponent(); }

private:
    vesk::DialogSeam& seam;
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::AlertWindow> aboutBox;
    juce::Component::SafePointer<juce::DialogWindow> creditsWindow;
    // Callbacks that outlive the flow (a menu or alert answered after it went) find this gone.
    std::shared_ptr<ProductMenuFlow*> alive;

    JUCE_DECLARE_NON_COPYABLE (ProductMenuFlow)
};
