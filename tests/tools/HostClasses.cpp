// A host's own library of classes that happen to have the plug-in's class names, as a host's
// libraries do (a digital audio workstation's undo history, its mixer's channel strip). The
// layouts are the host's, not the plug-in's, and every function the plug-in might reach by name
// says which one it was and ends the process: a plug-in whose calls bind to the host's symbols
// instead of its own fails loudly and at once, instead of corrupting memory and crashing
// somewhere later. The test hosts that link this library load the plug-in modules as usual.
#include <cstdio>
#include <cstdlib>

namespace juce
{
class AudioProcessor;
namespace dsp { struct ProcessSpec; }
} // namespace juce

namespace
{
[[noreturn]] void reachedFromThePlugIn (const char* function)
{
    std::fprintf (stderr, "the plug-in called the host's own %s\n", function);
    std::fflush (stderr);
    std::abort();
}
} // namespace

class UndoHistory
{
public:
    explicit UndoHistory (juce::AudioProcessor&);
    virtual ~UndoHistory();
    virtual void clear();

private:
    short depth = 0;
};

UndoHistory::UndoHistory (juce::AudioProcessor&) { reachedFromThePlugIn ("UndoHistory::UndoHistory"); }
UndoHistory::~UndoHistory() { reachedFromThePlugIn ("UndoHistory::~UndoHistory"); }
void UndoHistory::clear() { reachedFromThePlugIn ("UndoHistory::clear"); }

class ChannelStrip
{
public:
    void prepare (const juce::dsp::ProcessSpec&);
    int process (float* const* channels, int numChannels, int numSamples);
    bool skipIfSilent (int numSamples);

private:
    double gain = 1.0;
};

void ChannelStrip::prepare (const juce::dsp::ProcessSpec&) { reachedFromThePlugIn ("ChannelStrip::prepare"); }
int ChannelStrip::process (float* const*, int, int) { reachedFromThePlugIn ("ChannelStrip::process"); }
bool ChannelStrip::skipIfSilent (int) { reachedFromThePlugIn ("ChannelStrip::skipIfSilent"); }

class SamplerVoice
{
public:
    SamplerVoice();
    virtual ~SamplerVoice();

private:
    char note = 0;
};

SamplerVoice::SamplerVoice() { reachedFromThePlugIn ("SamplerVoice::SamplerVoice"); }
SamplerVoice::~SamplerVoice() { reachedFromThePlugIn ("SamplerVoice::~SamplerVoice"); }

class GenerativeEngine
{
public:
    GenerativeEngine();
    void clearTemplate();
    void reset();

private:
    long seed = 0;
};

GenerativeEngine::GenerativeEngine() { reachedFromThePlugIn ("GenerativeEngine::GenerativeEngine"); }
void GenerativeEngine::clearTemplate() { reachedFromThePlugIn ("GenerativeEngine::clearTemplate"); }
void GenerativeEngine::reset() { reachedFromThePlugIn ("GenerativeEngine::reset"); }
