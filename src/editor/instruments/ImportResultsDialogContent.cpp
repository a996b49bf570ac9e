#include "editor/instruments/ImportResultsDialogContent.h"

#include "processor/VeskSamplerAudioProcessor.h"

ImportResultsDialogContent::ImportResultsDialogContent (VeskSamplerAudioProcessor& p) : processor (p)
{
    cancelImportButton.onClick = [this] { if (onCancelImport) onCancelImport(); };
    saveButton.onClick = [this] { if (onSave) onSave (saveButton); };
    addAndMakeVisible (cancelImportButton);
    addAndMakeVisible (saveButton);
    setSize (760, 520);
}

ImportResultsDialogContent::~ImportResultsDialogContent()
{
    processor.stopPreview();
    processor.getTestVoice().setMode (0);
}

void ImportResultsDialogContent::rebuildRows() {}
