/*
 * Edits the part list under an edit scope, preloads templates, and keeps a capped diagnostic log.
 * Edits that remove, duplicate, move or reorder parts report through countLayoutChange, which
 * raises partLayoutGeneration when the list really changed. The preloader works on a cache owned
 * here and sends its lines and problems back through hooks. createPartCollaborators must run
 * first, and itself needs the session and partSync to exist.
 */
#include "processor/VeskSamplerAudioProcessor.h"

#include "processor/HeapTrimmer.h"
#include "processor/NamedStates.h"
#include "processor/ParameterIds.h"
#include "processor/PartListOperations.h"
#include "processor/PartSync.h"
#include "processor/TemplatePreloadCache.h"
#include "processor/TemplatePreloader.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"

// The part list operations, each opening the edit scope and forwarding to PartListOperations,
// and the template preload with its diagnostic lines.

void VeskSamplerAudioProcessor::createPartCollaborators()
{
    // The cache is built before the preloader, which is handed a reference to it below.
    preloadCache = std::make_unique<TemplatePreloadCache>();
    heapTrimmer = std::make_unique<HeapTrimmer>();

    TemplatePreloader::Hooks preloadHooks;
    preloadHooks.log = [this] (const juce::String& line, bool clearFirst) { appendDiagnosticLine (line, clearFirst); };
    // Preload problems share the field that OSC messages use, so clearOscStatus wipes them too,
    // and a later message may replace them.
    preloadHooks.reportProblem = [this] (const juce::String& problem) { lastOscProblem = problem; };
    preloadHooks.millisecondsNow = [] { return juce::Time::getMillisecondCounterHiRes(); };
    preloader = std::make_unique<TemplatePreloader> (sampler, *preloadCache, lifetime, std::move (preloadHooks));

    PartListOperations::Hooks hooks;
    hooks.selectedPartIndex = [this] { return getSelectedPartIndex(); };
    // This is the raw parameter value, next to the index from getSelectedPartIndex above; the
    // operations get both.
    hooks.selectedPartValue = [this] { return partSync->parameterValue (ParamIds::selectedPart); };
    hooks.selectPart = [this] (int index) { selectPart (index); };
    hooks.clearUndoHistory = [this] { undoHistory->clear(); };
    // The argument maps old part indices to new ones, so ramps in the named states can follow
    // their parts when the list is reordered.
    hooks.renumberRamps = [this] (const std::vector<int>& newIndexOfOld) { namedStates->renumberRampParts (newIndexOfOld); };
    // The lock is the one partSync itself holds, not a new one, so both sides exclude each other
    // when they take it.
    partList = std::make_unique<PartListOperations> (engine, sampler, *session, partSync->getPartSyncLock(), std::move (hooks));
}

// Raises the generation only for a real change and passes the result through, so it can wrap a
// return value. A refused edit leaves the number as it was.
bool VeskSamplerAudioProcessor::countLayoutChange (bool changed)
{
    if (changed)
        ++partLayoutGeneration;
    return changed;
}

bool VeskSamplerAudioProcessor::addPart()
{
    const EngineEditScope scope (*this);
    return partList->addPart (false);
}

bool VeskSamplerAudioProcessor::addDrumPart()
{
    const EngineEditScope scope (*this);
    return partList->addPart (true);
}

bool VeskSamplerAudioProcessor::removePart (int partNumber)
{
    const EngineEditScope scope (*this);
    // The return value is worked out before the scope closes, so the generation goes up while the
    // edit is still open.
    return countLayoutChange (partList->removePart (partNumber));
}

bool VeskSamplerAudioProcessor::duplicatePart (int partNumber)
{
    const EngineEditScope scope (*this);
    return countLayoutChange (partList->duplicatePart (partNumber));
}

bool VeskSamplerAudioProcessor::movePart (int from, int to)
{
    const EngineEditScope scope (*this);
    return countLayoutChange (partList->movePart (from, to));
}

bool VeskSamplerAudioProcessor::applyPartOrder (const std::vector<int>& order)
{
    const EngineEditScope scope (*this);
    return countLayoutChange (partList->applyPartOrder (order));
}

bool VeskSamplerAudioProcessor::loadInstrumentPathOnChannel (const juce::String& path, int channel)
{
    // Unlike the part edits around it, this opens no edit scope of its own.
    return partList->loadInstrumentPathOnChannel (path, channel);
}

// The rules and the drum settings are read by the block as it plays, so they too change with
// processing suspended.
bool VeskSamplerAudioProcessor::setPartRules (int partIndex, const PartRules& rules)
{
    const EngineEditScope scope (*this);
    return partList->setPartRules (partIndex, rules);
}

void VeskSamplerAudioProcessor::setPartDrumSettings (int partIndex, int steps, int resolution, float swing, int swingUnit)
{
    const EngineEditScope scope (*this);
    partList->setPartDrumSettings (partIndex, steps, resolution, swing, swingUnit);
}

void VeskSamplerAudioProcessor::setPartDrumLanes (int partIndex, std::vector<DrumLane>&& lanes)
{
    const EngineEditScope scope (*this);
    partList->setPartDrumLanes (partIndex, std::move (lanes));
}

//==================================================================================================
juce::String VeskSamplerAudioProcessor::preloadTemplate (const juce::File& templateFile, std::function<void (float)> onProgress,
                                                         std::function<void()> onDone)
{
    return preloader->preloadTemplate (templateFile, std::move (onProgress), std::move (onDone));
}

bool VeskSamplerAudioProcessor::forgetPreloadedTemplate (const juce::File& templateFile)
{
    const auto removed = preloader->forgetPreloadedTemplate (templateFile);
    // Trimming is requested only when something was removed; a template that was not preloaded
    // costs no trim.
    if (removed)
        heapTrimmer->request();
    return removed;
}

void VeskSamplerAudioProcessor::forgetAllPreloadedTemplates()
{
    preloader->forgetAll();
    heapTrimmer->request();
}

bool VeskSamplerAudioProcessor::isTemplatePreloading (const juce::File& templateFile) const
{
    // Preloads are looked up by full path, the same key waitForTemplatePreload uses for its
    // waiters.
    return preloader->isPreloading (templateFile.getFullPathName());
}

bool VeskSamplerAudioProcessor::waitForTemplatePreload (const juce::File& templateFile, std::function<void()> done)
{
    // The result has to be checked: it is the preloader's answer to whether the waiter was added.
    return preloader->addWaiter (templateFile.getFullPathName(), std::move (done));
}

void VeskSamplerAudioProcessor::appendDiagnosticLine (const juce::String& line, bool clearFirst)
{
    // Written before the lock is taken, so the logger does not hold up readers of the list. Lines
    // the full list drops below still reach the logger.
    juce::Logger::writeToLog (line);
    const juce::ScopedLock lock (diagnosticLock);
    // Clearing comes before the size test, so a line that starts a new log gets in even when the
    // old one was full.
    if (clearFirst)
        diagnosticLog.clear();
    // A full list keeps its earliest lines and drops new ones until a call with clearFirst empties
    // it.
    if (diagnosticLog.size() < maxDiagnosticLines)
        diagnosticLog.add (line);
}

juce::StringArray VeskSamplerAudioProcessor::getDiagnosticLog() const
{
    const juce::ScopedLock lock (diagnosticLock);
    // Returns a copy made while the lock is still held, so the caller can read it while other
    // lines are being added.
    return diagnosticLog;
}
