#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gini {

// A page of fixed-pitch text with the print operations the report screens are written in.
// The window paints it and the batch report writes it out, so both show the same characters.
class TextPage {
public:
    // Print zones begin every 14 columns: columns 1, 15, 29, ... counted from 1.
    static constexpr std::size_t ZoneWidth = 14;

    // Erases everything; the next item goes to the top-left corner.
    void Clear();
    // Writes the item; the next one follows directly after it.
    void Print(std::string_view item);
    // Writes the item, then moves to the start of the next print zone on the line.
    void PrintZone(std::string_view item);
    // Writes the item, then moves to the start of the next line.
    void PrintLine(std::string_view item);
    // Moves to the start of the next line; on its own it leaves an empty line.
    void EndLine();

    // A whole number as a print item: a blank in place of a plus sign, a minus when negative,
    // and one blank after it, so 3 prints as " 3 ".
    static std::string NumberItem(long long number);

    // The lines printed since the last Clear, blanks kept; a line ended but not yet printed on
    // is not counted.
    std::vector<std::string> Lines() const;

    // The same lines as one text, each ended by a line feed but for a line printed on and not
    // yet ended: what the batch report writes out.
    std::string_view Text() const { return m_text; }

private:
    // The page is written only ever forwards, so it is kept as one text.
    std::string m_text;
    std::size_t m_lineStart = 0; // where the current line begins in m_text, once begun
    bool m_lineBegun = false;
    std::size_t m_column = 0;
};

} // namespace gini
