// ICC four-character signatures ('RGB ', 'Lab ', 'desc', ...) as 32-bit numbers, the first
// character in the most significant byte: the one encoding shared by profiles, profile tags and
// patch data sets.
#pragma once

#include <cstdint>

constexpr std::uint32_t iccSignature(const char (&s)[5])
{
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16)
         | (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}
