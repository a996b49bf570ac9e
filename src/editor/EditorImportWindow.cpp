// Keeping the auto-map results window in front of the window it belongs to.

#include "editor/VeskSamplerAudioProcessorEditor.h"

void VeskSamplerAudioProcessorEditor::keepImportWindowInFront()
{
    if (auto* window = importResultsWindow.getComponent())
        vesk::keepAboveWhileOurs (*window, dialogSeam.foregroundOwner());
}
