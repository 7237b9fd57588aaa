#pragma once

#include <cstddef>
#include <string_view>

namespace gini {

// The characters that set the direction of the text after them: the embeddings and overrides
// (U+202A to U+202E), the isolates (U+2066 to U+2069) and the marks LRM, RLM and ALM. One left
// open in a series' name runs on past the name, so "NAME 0.184" shows as "NAME 481.0"; no output
// meant for a reader shows them as they are.
constexpr bool IsDirectionControl(char32_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The length in bytes of the direction control that UTF-8 text starts with, or 0.
constexpr std::size_t DirectionControlLength(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '\xD8' && text[1] == '\x9C')
        return 2;
    if (text.size() < 3 || text[0] != '\xE2')
        return 0;
    const char32_t c
        = 0x2000 + ((static_cast<unsigned char>(text[1]) & 0x3f) << 6) + (static_cast<unsigned char>(text[2]) & 0x3f);
    return (text[1] == '\x80' || text[1] == '\x81') && IsDirectionControl(c) ? 3 : 0;
}

} // namespace gini
