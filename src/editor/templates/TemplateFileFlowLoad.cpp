/*
 * Takes a template file from the chooser or the menu to an open template and then settles the
 * tempo. loadTemplateFile() decides whether the load can happen at once or must wait in the fade
 * waiter; both ways end in loadTemplateNow(), which opens the file, reports problems and refreshes
 * the window. The tempo question comes after a successful open, because it compares the DAW with
 * the tempo the template brought in.
 */
#include "editor/templates/TemplateFileFlow.h"

#include "editor/EditorHelpers.h"
#include "editor/LoadReports.h"
#include "library/VeskLibrary.h"
#include "processor/HostTransport.h"
#include "processor/ParameterIds.h"
#include "processor/TemplatePreloadCache.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <cmath>
#include <sstream>

void TemplateFileFlow::chooseGenerativeTemplate()
{
    if (! host.requireVeskLibrary())
        return;

    confirmDiscardUnsavedChangesThen ([weak = Weak (this)]
    {
        // The action may run from an alert's answer, so the flow can be gone by now, and again by
        // the time the chooser answers.
        if (weak == nullptr)
            return;
        const auto texts = chooserTexts (ChooserKind::templateOpen);
        vesk::ChooserRequest request;
        request.title = texts.title;
        request.patterns = texts.patterns;
        request.startFile = VeskLibrary::hasValidRoot() ? VeskLibrary::templatesFolder() : juce::File();
        request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        weak->seam.launchChooser (weak->fileChooser, request, [weak] (const juce::Array<juce::File>& results)
        {
            // Cancelling gives an empty list, and a typed name may not exist; neither starts a
            // load.
            if (weak != nullptr && ! results.isEmpty() && results[0].existsAsFile())
                weak->loadTemplateFile (results[0], true);
        });
    });
}

// Without preloadFirst the file is opened on the spot, with no fade. With it, the open still
// happens at once if the preload reports an error or there is nothing to wait for.
void TemplateFileFlow::loadTemplateFile (const juce::File& file, bool preloadFirst)
{
    if (! file.existsAsFile())
        return;
    if (! preloadFirst)
    {
        loadTemplateNow (file);
        return;
    }

    const auto& cache = processor.getTemplatePreloadCache();
    // Looked up before preloadTemplate() is called, which may add the file. Only an entry that
    // wasn't there before is forgotten after the load; one that was there stays.
    bool wasCached = false;
    for (int i = 0; i < cache.size() && ! wasCached; ++i)
        wasCached = cache[i].name.equalsIgnoreCase (file.getFullPathName());

    // Without playback there is nothing to fade, and 0 makes the waiter skip the fade.
    const auto fade = processor.isPlaying() ? processor.getTemplateFadeSeconds() : 0.0f;
    if (processor.preloadTemplate (file, {}, {}).isNotEmpty())
    {
        loadTemplateNow (file);   // the open reports what is wrong
        return;
    }

    // While the waiter runs, even a file that is ready goes through start(), which replaces the
    // waiting change. Loading it directly would let the older change run afterwards and take its
    // place.
    if (fade <= 0.0f && ! processor.isTemplatePreloading (file) && ! templateFadeWaiter.isTimerRunning())
    {
        loadTemplateNow (file);
        if (! wasCached)
            processor.forgetPreloadedTemplate (file);
        return;
    }

    // Set before the title update so that the host can show what is coming. The waiter's finished
    // callback clears it.
    pendingTemplateName = file.getFileNameWithoutExtension();
    host.updateWindowTitle();
    templateFadeWaiter.start (file, [weak = Weak (this), file]
    {
        if (weak != nullptr)
            weak->loadTemplateNow (file);
    }, fade, ! wasCached);
}

void TemplateFileFlow::loadTemplateNow (const juce::File& file)
{
    // Checked again because the file can disappear during the wait.
    if (! file.existsAsFile())
        return;

    juce::String error;
    if (processor.openTemplateFile (file, error, true))
    {
        const auto& session = processor.getTemplateSession();
        host.reportSkippedAutoMapFiles (session.getSkippedAutoMapFiles());
        if (const auto report = LoadReports::missingInstruments (session.getMissingInstrumentReport()))
            showAlert (*report, {});
        host.clearMidiKeyTaken();
        processor.commitEdit();
        askTempoChoiceIfNeeded();
    }
    else
    {
        showWarning ("Couldn't load template", error);
    }

    // These run after a failed open too, so the window matches whatever the processor holds.
    host.updateInstrumentStatusLabel();
    host.updateWindowTitle();
    showPartZero();
}

void TemplateFileFlow::askTempoChoiceIfNeeded()
{
    auto& transport = processor.getHostTransport();
    if (! transport.isHostTempoValid())
        return;

    const auto daw = transport.getLastHostTempo();
    const auto tpl = (double) processor.parameters.getRawParameterValue (ParamIds::tempo)->load();
    // Less than half a BPM apart counts as equal: 120 against 120.4 follows the DAW without
    // asking, 120 against 120.5 asks.
    if (std::abs (daw - tpl) < 0.5)
    {
        transport.setTempoAtChoice (daw);
        transport.setUseTemplateTempo (false);
        return;
    }

    const auto d = formatBpm (daw), t = formatBpm (tpl);
    showAlert ({ "Which tempo?",
                 "This template is at " + t + " and your DAW is at " + d + ".\n\nFollow the DAW and VESK plays at " + d
                     + ", in step with your session. Use the template's tempo and VESK plays at " + t
                     + ", the way the template was made, but no longer in step with the DAW. If you then change the "
                       "DAW's tempo, VESK follows it again. (VESK cannot change the DAW's own tempo.) You can also "
                       "change this in Settings > Follow DAW Tempo.",
                 juce::MessageBoxIconType::QuestionIcon,
                 { vesk::returnButton ("Follow the DAW (" + d + ")", 1), { "Use the template's (" + t + ")", 2 },
                   vesk::escapeButton ("Cancel", 0) } },
               [this] (int result)
    {
        // The DAW's tempo is read again, since it may have changed while the alert was open.
        // Cancel gives 0 and so follows the DAW, as button 1 does.
        auto& tr = processor.getHostTransport();
        tr.setTempoAtChoice (tr.getLastHostTempo());
        tr.setUseTemplateTempo (result == 2);
    });
}

// 128.5 is half a beat from a whole number and is shown with one decimal, "128.5 BPM". A whole 120
// goes through the stream, which adds no decimals, and gives "120 BPM".
juce::String TemplateFileFlow::formatBpm (double bpm)
{
    if (std::abs (bpm - std::round (bpm)) >= 0.05)
        return juce::String (bpm, 1) + " BPM";
    std::ostringstream out;
    out << bpm;
    return juce::String (out.str()) + " BPM";
}
