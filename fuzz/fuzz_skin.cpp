// Feeds arbitrary bytes to the skin reader three ways: as skin.json text to the reader, as
// skin.json in a scratch skin folder beside two small PNGs ("a.png", "b@2x.png") for the seeds to
// name, and as a PNG to the picture loader.
#include "common/OutsideText.h"
#include "ui/skins/Skin.h"

#include "FuzzSupport.h"
#include "FuzzTarget.h"

namespace
{
void writePng (const juce::File& file, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    file.replaceWithData (out.getData(), out.getDataSize());
}

const juce::File& skinFolder()
{
    static const juce::File folder = [] {
        const auto f = FuzzSupport::folder ("vesk-fuzz-skin-").getChildFile ("Fuzz Skin");
        f.createDirectory();
        writePng (f.getChildFile ("a.png"), 4);
        writePng (f.getChildFile ("b@2x.png"), 8);
        return f;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The reader is handed text as the program reads skin.json: valid UTF-8 only.
    juce::String error;
    if (const auto text = OutsideText::decode (data, size))
        juce::ignoreUnused (parseSkinJson (*text, error));

    const auto& folder = skinFolder();
    folder.getChildFile ("skin.json").replaceWithData (data, size);
    juce::ignoreUnused (Skin::loadFromFolder (folder, error));

    const auto png = folder.getChildFile ("fuzz.png");
    png.replaceWithData (data, size);
    juce::StringArray warnings;
    juce::ignoreUnused (loadSkinPng (png, warnings));
    return 0;
}
