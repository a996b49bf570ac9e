/*
 * Runs the chain from the logo button's menu to the About box and on to the credits window. Menu
 * and alert answer later through callbacks, which whileAlive wraps so that they reach the flow
 * only if it still exists. closeAll deletes whichever windows are still open.
 */
#include "ProductMenuFlow.h"

#include "BuildInfo.h"
#include "OwningAlertWindow.h"
#include "VstLogoPanel.h"
#include "editor/tools/ModalDialogWindow.h"

#include "ui/look/Palette.h"

#include "VeskResources.h"

namespace
{
// A dismissed menu answers 0, so item ids start at 1.
constexpr int aboutItemId = 1;
constexpr int creditsResult = 1;

// Calls `call` on the flow only while it still exists.
template <typename Call>
auto whileAlive (const std::shared_ptr<ProductMenuFlow*>& alive, Call call)
{
    // Holds only a weak reference: the flow owns the one lasting shared pointer, so lock fails
    // once the flow is destroyed. A shared copy here would keep the pointer's storage alive and
    // leave it pointing at a deleted flow.
    return [weak = std::weak_ptr<ProductMenuFlow*> (alive), call] (int result)
    {
        if (auto flow = weak.lock())
            call (**flow, result);
    };
}
} // namespace

juce::PopupMenu makeProductMenu()
{
    juce::PopupMenu menu;
    menu.addItem (aboutItemId, "About VESK Sampler...");
    return menu;
}

juce::String getAboutMessage (const juce::String& buildLine)
{
    return juce::String ("VESK Sampler") + "\nVersion " + BuildInfo::version() + "\n" + buildLine + "\n\n"
         + "A multi-sampling engine paired with a Generative Engine that composes and plays its own background "
           "music from a Template."
         + "\n\n" + "VST is a registered trademark of Steinberg Media Technologies GmbH.";
}

juce::String embeddedText (const char* resourceName)
{
    int size = 0;
    // The lookup fills in the size, which is passed on because embedded data is read by length,
    // not up to a terminating zero.
    if (const auto* data = VeskResources::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return juce::String::fromUTF8 (data, size);
    return {};
}

juce::String instrumentCreditsText()
{
    return embeddedText ("InstrumentCredits_txt");
}

std::unique_ptr<juce::TextEditor> makeInstrumentCreditsView (const juce::String& text)
{
    auto view = std::make_unique<juce::TextEditor>();
    // Without word wrap, columns lined up with spaces in the monospaced text stay aligned, and
    // long lines scroll sideways.
    view->setMultiLine (true, false);
    view->setReadOnly (true);
    view->setCaretVisible (false);
    view->setScrollbarsShown (true);
    // Must come before setText: a text editor's font applies to text added afterwards.
    view->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.5f, juce::Font::plain));
    view->setText (text, juce::dontSendNotification);
    view->setSize (680, 480);
    return view;
}

ProductMenuFlow::ProductMenuFlow (vesk::DialogSeam& s, juce::Component& e)
    : seam (s), editor (&e), alive (std::make_shared<ProductMenuFlow*> (this))
{
}

ProductMenuFlow::~ProductMenuFlow()
{
    closeAll();
}

void ProductMenuFlow::showVeskMenu (juce::Component& logoButton)
{
    seam.showMenu (makeProductMenu(), juce::PopupMenu::Options().withTargetComponent (&logoButton),
                   whileAlive (alive, [] (ProductMenuFlow& flow, int result) { flow.handleProductMenuResult (result); }));
}

void ProductMenuFlow::handleProductMenuResult (int result)
{
    if (result == aboutItemId)
        showAboutDialog();
}

void ProductMenuFlow::showAboutDialog()
{
    vesk::AlertRequest request;
    request.message = getAboutMessage (getBuildInfoText());
    // "Credits" has no shortcut key. OK answers 0, the same as a dismissal, so only a click on
    // "Credits" gives another result.
    request.buttons = { { "Credits", creditsResult, {}, {} }, vesk::returnButton ("OK", 0) };
    request.associatedComponent = editor.getComponent();

    auto box = std::make_unique<OwningAlertWindow> (request);
    box->addOwnedComponent (std::make_unique<VstLogoPanel>());
    aboutBox = seam.showAlert (std::move (box), request,
                               whileAlive (alive, [] (ProductMenuFlow& flow, int result)
                               {
                                   // Forgotten first, as the answered box deletes itself and
                                   // closeAll must not reach for it again.
                                   flow.aboutBox = nullptr;
                                   if (result != 0 && flow.editor != nullptr)
                                       flow.showInstrumentCreditsWindow();
                               }));
}

void ProductMenuFlow::showInstrumentCreditsWindow()
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Instrument Credits";
    options.dialogBackgroundColour = Palette::window;
    // The launch options take ownership of the view, hence the release.
    options.content.setOwned (makeInstrumentCreditsView (instrumentCreditsText()).release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    creditsWindow = ModalDialogWindow::launch (options);
}

void ProductMenuFlow::closeAll()
{
    // A dismissed alert would be deleted later, on the message loop; it goes now, with the editor
    // it is placed over still there.
    juce::Component::SafePointer<juce::AlertWindow> box (aboutBox);
    seam.dismissAlert (aboutBox);
    delete box.getComponent();
    // The safe pointers turn null when their windows are deleted, so the destructor can run this
    // again after the editor has.
    delete creditsWindow.getComponent();
}
