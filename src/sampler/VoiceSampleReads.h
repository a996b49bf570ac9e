#pragma once

#include <cstdint>

/*  The voices' reads of their sounds' audio: 16-bit or packed 24-bit little-endian samples, as
    whole numbers (for loops that convert many at once) or as floats of full scale 1.
*/
namespace VoiceSampleReads
{
template <bool is24Bit>
inline std::int32_t readWhole (const std::uint8_t* data, int index) noexcept
{
    if constexpr (is24Bit)
    {
        const auto* p = data + 3 * index;
        return (std::int32_t) ((std::uint32_t) p[0] << 8 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 24) >> 8;
    }
    else
    {
        const auto* p = data + 2 * index;
        return (std::int16_t) (std::uint16_t) (p[0] | (p[1] << 8));
    }
}

template <bool is24Bit>
constexpr float fullScale = is24Bit ? 1.0f / 8388608.0f : 1.0f / 32768.0f;

template <bool is24Bit>
inline float readSample (const std::uint8_t* data, int index) noexcept
{
    return (float) readWhole<is24Bit> (data, index) * fullScale<is24Bit>;
}
} // namespace VoiceSampleReads
