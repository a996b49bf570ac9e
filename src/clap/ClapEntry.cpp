// The module's entry: the plug-in factory with its one descriptor. Each instance's processor is
// made by the same function the framework's other wrappers call.
#include "clap/ClapInterface.h"
#include "clap/ClapPlugin.h"

#include <cstring>

namespace
{
// The null ends the list: CLAP passes no count, so a host reads on until it meets it.
const char* const features[] { "instrument", "sampler", "synthesizer", "stereo", nullptr };

const clap_plugin_descriptor descriptor {
    { 1, 2, 10 },
    "com.vesk.sampler",
    "VESK Sampler",
    "VESK",
    "",
    "",
    "",
    VESK_PLUGIN_VERSION,
    "A sampler instrument joined to a generative music engine",
    features,
};

// The count and the index check below must agree: with a count of 1, index 0 gives the descriptor
// and index 1 gives null.
const clap_plugin_factory factory {
    [] (const clap_plugin_factory*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory*, uint32_t index) -> const clap_plugin_descriptor*
    {
        return index == 0 ? &descriptor : nullptr;
    },
    [] (const clap_plugin_factory*, const clap_host* host, const char* id) -> const clap_plugin*
    {
        // The null tests come first because strcmp must not get a null id. A host reporting CLAP
        // 0.x is turned away.
        if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0 || host->clap_version.major < 1)
            return nullptr;
        auto* plugin = new ClapPlugin (host, &descriptor, [] { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); });
        // Nothing here deletes the object; under CLAP the host ends it through the returned
        // struct's destroy call.
        return plugin->plugin();
    },
};
} // namespace

// Hosts look this symbol up by name, so it needs C linkage and default visibility.
extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry clap_entry {
    { 1, 2, 10 },
    [] (const char*) { return true; },
    [] () {},
    [] (const char* id) -> const void*
    {
        return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    },
};
