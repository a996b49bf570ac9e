#include "processor/VeskSamplerAudioProcessor.h"

#include "common/JsonValues.h"
#include "common/RegularFile.h"
#include "common/SafeXml.h"
#include "engine/TemplateContainer.h"
#include "library/VeskLibrary.h"
#include "processor/HostTransport.h"
#include "processor/PartSync.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"

// The host state chunk: the parameter tree with the playing template (in its locked container
// form), its name and file, the mute and solo sets, the channels' instrument files, the recent
// lists and a few options, wrapped in the framework's binary XML form ("VC2!", length, text, 0).

namespace
{
juce::String joinIndices (const std::array<RelaxedAtomic<bool>, GenerativeEngine::flagCount>& flags, int partCount)
{
    juce::StringArray indices;
    for (int i = 0; i < GenerativeEngine::flagCount && i < partCount; ++i)
        if (flags[(size_t) i])
            indices.add (juce::String (i));
    return indices.joinIntoString (",");
}

std::vector<int> splitIndices (const juce::String& text)
{
    std::vector<int> indices;
    for (const auto& token : juce::StringArray::fromTokens (text, ",", {}))
        if (token.trim().isNotEmpty())
            indices.push_back (token.trim().getIntValue());
    return indices;
}

// The template a chunk carries, read in memory: the locked container, or else the plain JSON.
// Relative paths inside it resolve against the temporary folder, as they would for the file the
// chunk's bytes used to be written to.
std::optional<GenerativeTemplate> readStoredTemplate (const juce::XmlElement& xml)
{
    std::optional<juce::String> text;
    if (xml.hasAttribute ("generativeTemplateLocked"))
    {
        juce::MemoryBlock bytes;
        if (! bytes.fromBase64Encoding (xml.getStringAttribute ("generativeTemplateLocked")))
            return std::nullopt;
        text = TemplateContainer::unlock (bytes);
    }
    else if (xml.hasAttribute ("generativeTemplateJson"))
        text = xml.getStringAttribute ("generativeTemplateJson");

    if (! text.has_value())
        return std::nullopt;

    juce::String error;
    return GenerativeTemplate::fromJsonText (*text, juce::File::getSpecialLocation (juce::File::tempDirectory), {}, error);
}

// The stored file when it is still there to be read, else the library's copy of the template under
// its name. A FIFO or a device is no template: reset or save would later open it.
juce::File currentFileAfterRestore (const juce::String& storedPath, const juce::String& templateName)
{
    if (juce::File::isAbsolutePath (storedPath) && RegularFile::isReadable (juce::File (storedPath), RegularFile::textCap))
        return juce::File (storedPath);

    const auto templates = VeskLibrary::templatesFolder();
    if (templateName.isEmpty() || templates == juce::File())
        return {};
    const auto inLibrary = templates.getChildFile (templateName).getChildFile (templateName + ".vtp");
    return RegularFile::isReadable (inLibrary, RegularFile::textCap) ? inLibrary : juce::File();
}

// The tree with every parameter value that is not a finite number set to the parameter's
// default: the framework would pass it on to the parameter as it is.
juce::ValueTree withFiniteParameterValues (juce::ValueTree tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        auto* parameter = parameters.getParameter (child.getProperty ("id").toString());
        if (parameter == nullptr || ! child.hasProperty ("value"))
            continue;
        const auto& range = parameter->getNormalisableRange();
        const auto value = (double) child.getProperty ("value");
        const auto fallback = (double) parameter->convertFrom0to1 (parameter->getDefaultValue());
        if (! std::isfinite (value))
            child.setProperty ("value", JsonValues::finiteOr (value, fallback, (double) range.start, (double) range.end), nullptr);
    }
    return tree;
}
} // namespace

void VeskSamplerAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes the parameter values into the tree under the tree's own lock.
    const auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    for (int channel = 1; channel <= 16; ++channel)
    {
        const auto& path = session->getChannelInstrumentPaths()[(size_t) channel];
        if (path.isNotEmpty() && juce::File (path).exists())
            xml->setAttribute ("instrumentPath" + juce::String (channel), path);
    }
    xml->setAttribute ("recentTemplates", session->getRecentTemplates().joinIntoString ("\n"));
    xml->setAttribute ("recentInstruments", session->getRecentInstruments().joinIntoString ("\n"));
    xml->setAttribute ("tempoBlink", tempoBlink.load() ? "1" : "0");
    xml->setAttribute ("templateFade", (double) templateFadeSeconds.load());
    xml->setAttribute ("useTemplateTempo", transport->getUseTemplateTempo() ? "1" : "0");
    xml->setAttribute ("tempoAtChoice", transport->getTempoAtChoice());

    // What the parameters say is in the saved template whether or not a block has copied it into
    // the parts: a host that suspends processing, or a standalone without a device, saves its
    // last edits too.
    auto snapshot = partSync->templateWithParameters();
    session->toSavedForm (snapshot);
    const auto locked = TemplateContainer::lock (GenerativeTemplate::toJsonString (snapshot));
    xml->setAttribute ("generativeTemplateLocked", locked.toBase64Encoding());
    xml->removeAttribute ("generativeTemplateJson");
    xml->setAttribute ("generativeTemplateName", snapshot.name);

    if (const auto current = session->getCurrentFile(); current != juce::File())
        xml->setAttribute ("currentTemplateFile", current.getFullPathName());

    const auto partCount = (int) snapshot.parts.size();
    xml->setAttribute ("mutedParts", joinIndices (engine.partMuted, partCount));
    xml->setAttribute ("soloedParts", joinIndices (engine.partSoloed, partCount));

    copyXmlToBinary (*xml, destData);
}

void VeskSamplerAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The chunk comes from a project file anyone can send: its text is checked before it is parsed.
    const auto xml = SafeXml::fromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    parameters.replaceState (withFiniteParameterValues (juce::ValueTree::fromXml (*xml), parameters));
    sampler.supersedeLoads(); // loads under way were for the parts this state replaces

    tempoBlink.store (xml->getBoolAttribute ("tempoBlink", true));
    templateFadeSeconds.store (JsonValues::finiteOr (xml->getDoubleAttribute ("templateFade", 1.0), 1.0f, 0.0f, 10.0f));
    transport->setTempoAtChoice (JsonValues::finiteOr (xml->getDoubleAttribute ("tempoAtChoice", 0.0), 0.0));
    transport->setUseTemplateTempo (xml->getBoolAttribute ("useTemplateTempo", false));

    bool templateLoaded = false;
    if (auto restoredTemplate = readStoredTemplate (*xml))
    {
        const EngineEditScope scope (*this);
        engine.installTemplate (std::move (*restoredTemplate));
        ++templateGeneration;
        templateLoaded = true;

        if (xml->hasAttribute ("generativeTemplateName"))
            engine.setTemplateName (xml->getStringAttribute ("generativeTemplateName"));

        session->setCurrentFile (currentFileAfterRestore (xml->getStringAttribute ("currentTemplateFile"),
                                                          engine.getTemplateName()));

        pushSelectedPartToParameters();
        syncGlobalParametersFromTemplate();

        // Channels no part plays lose what the previous template had put on them.
        for (int channel = (int) engine.tmpl->parts.size() + 1; channel <= 16; ++channel)
        {
            sampler.clearChannel (channel);
            session->setChannelInstrumentPath (channel, {});
        }

        prepareChannelStrips();
        reloadPartInstruments();

        for (const auto i : splitIndices (xml->getStringAttribute ("mutedParts")))
            if (i >= 0 && i < GenerativeEngine::flagCount)
            {
                engine.partMuted[(size_t) i] = true;
                engine.partSoloed[(size_t) i] = false;
            }
        for (const auto i : splitIndices (xml->getStringAttribute ("soloedParts")))
            if (i >= 0 && i < GenerativeEngine::flagCount)
            {
                engine.partSoloed[(size_t) i] = true;
                engine.partMuted[(size_t) i] = false;
            }
    }

    if (! templateLoaded)
    {
        for (int channel = 1; channel <= 16; ++channel)
        {
            const auto path = xml->getStringAttribute ("instrumentPath" + juce::String (channel));
            if (! juce::File::isAbsolutePath (path))
                continue;
            const juce::File file (path);

            if (file.isDirectory())
            {
                juce::StringArray leftOut, corrected;
                juce::String error;
                if (sampler.loadFolderForChannel (channel, file, leftOut, corrected, error))
                    session->setChannelInstrumentPath (channel, path);
                continue;
            }
            if (! file.existsAsFile())
                continue;
            // A host restores the same state again and again (undo, reopening a project); the
            // instrument a channel already holds, decoded as it would be now, stays as it is.
            if (sampler.isSameInstrumentLoaded (channel, file))
            {
                session->setChannelInstrumentPath (channel, path);
                continue;
            }
            juce::String error;
            if (sampler.loadInstrumentForChannel (channel, file, error))
                session->setChannelInstrumentPath (channel, path);
        }
    }

    if (xml->hasAttribute ("recentTemplates"))
        session->setRecentTemplates (juce::StringArray::fromLines (xml->getStringAttribute ("recentTemplates")));
    if (xml->hasAttribute ("recentInstruments"))
        session->setRecentInstruments (juce::StringArray::fromLines (xml->getStringAttribute ("recentInstruments")));

    commitEdit();
    undoHistory->clear();
}
