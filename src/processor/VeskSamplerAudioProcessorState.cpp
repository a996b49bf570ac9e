#include "processor/VeskSamplerAudioProcessor.h"

#include "engine/TemplateContainer.h"
#include "processor/HostTransport.h"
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

    const auto snapshot = snapshotTemplate();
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
    // The framework's reader checks the magic and the length field and ignores anything else.
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    parameters.replaceState (juce::ValueTree::fromXml (*xml));

    tempoBlink.store (xml->getBoolAttribute ("tempoBlink", true));
    templateFadeSeconds.store ((float) juce::jlimit (0.0, 10.0, xml->getDoubleAttribute ("templateFade", 1.0)));
    transport->setTempoAtChoice (xml->getDoubleAttribute ("tempoAtChoice", 0.0));
    transport->setUseTemplateTempo (xml->getBoolAttribute ("useTemplateTempo", false));

    bool templateLoaded = false;
    if (xml->hasAttribute ("generativeTemplateLocked") || xml->hasAttribute ("generativeTemplateJson"))
    {
        juce::MemoryBlock bytes;
        if (xml->hasAttribute ("generativeTemplateLocked"))
            bytes.fromBase64Encoding (xml->getStringAttribute ("generativeTemplateLocked"));
        else
        {
            const auto text = xml->getStringAttribute ("generativeTemplateJson").replace ("\r\n", "\n").replace ("\n", "\r\n");
            bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        // The engine reads templates from files, as it reads them everywhere else.
        const auto file = juce::File::createTempFile ("veskSessionTemplate");
        juce::String error;
        if (file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            const EngineEditScope scope (*this);
            templateLoaded = engine.loadTemplate (file, error);
            if (templateLoaded)
            {
                if (xml->hasAttribute ("generativeTemplateName"))
                    engine.setTemplateName (xml->getStringAttribute ("generativeTemplateName"));

                session->setCurrentFile ({});
                const auto current = xml->getStringAttribute ("currentTemplateFile");
                if (juce::File::isAbsolutePath (current) && juce::File (current).existsAsFile())
                    session->setCurrentFile (juce::File (current));

                pushSelectedPartToParameters();
                syncGlobalParametersFromTemplate();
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
        }
        file.deleteFile();
    }

    if (! templateLoaded)
    {
        for (int channel = 1; channel <= 16; ++channel)
        {
            const auto path = xml->getStringAttribute ("instrumentPath" + juce::String (channel));
            if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
                continue;
            // A host restores the same state again and again (undo, reopening a project); the
            // instrument a channel already holds, decoded as it would be now, stays as it is.
            if (sampler.isSameInstrumentLoaded (channel, juce::File (path)))
            {
                session->setChannelInstrumentPath (channel, path);
                continue;
            }
            juce::String error;
            if (sampler.loadInstrumentForChannel (channel, juce::File (path), error))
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
