#include "textpage.h"

#include <algorithm>

namespace gini {

void TextPage::Clear()
{
    m_text.clear(); // keeps its memory: the batch report prints three pages a year
    m_lineBegun = false;
    m_column = 0;
}

void TextPage::Print(std::string_view item)
{
    if (!m_lineBegun) {
        m_lineStart = m_text.size();
        m_lineBegun = true;
    }
    // Printing only moves forwards: the position is at the line's end, or past it after a move
    // to the next print zone.
    const std::size_t length = m_text.size() - m_lineStart;
    m_text.append(m_column - length, ' ');
    m_text.append(item);
    m_column += item.size();
}

void TextPage::PrintZone(std::string_view item)
{
    const std::size_t start = m_column;
    Print(item);
    std::size_t next = (m_column + ZoneWidth - 1) / ZoneWidth * ZoneWidth;
    if (next == start) // an empty item still moves on by a zone
        next += ZoneWidth;
    m_column = next;
}

void TextPage::PrintLine(std::string_view item)
{
    Print(item);
    EndLine();
}

void TextPage::EndLine()
{
    m_text += '\n';
    m_lineBegun = false;
    m_column = 0;
}

std::vector<std::string> TextPage::Lines() const
{
    std::vector<std::string> lines;
    std::size_t first = 0;
    for (std::size_t feed; (feed = m_text.find('\n', first)) != std::string::npos; first = feed + 1)
        lines.emplace_back(m_text, first, feed - first);
    if (m_lineBegun)
        lines.emplace_back(m_text, first);
    return lines;
}

std::string TextPage::NumberItem(long long number)
{
    std::string digits = std::to_string(number);
    if (number < 0)
        return digits + ' ';
    return ' ' + digits + ' ';
}

} // namespace gini
