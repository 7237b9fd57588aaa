/*
 * Builds a page of text lines in memory, printing at a row and column cursor. Lines are created on
 * demand and padded with spaces when the cursor is past their end. Print advances the cursor by
 * the item's length, PrintZone moves it on to the next zone boundary, and EndLine moves it to the
 * next row.
 */
#include "textpage.h"

namespace gini {

void TextPage::Clear()
{
    m_lines.clear();
    m_row = 0;
    m_column = 0;
}

std::string& TextPage::currentLine()
{
    if (m_lines.size() <= m_row)
        m_lines.resize(m_row + 1);
    return m_lines[m_row];
}

void TextPage::Print(std::string_view item)
{
    std::string& line = currentLine();
    if (line.size() < m_column)
        line.resize(m_column, ' ');
    // Overwrites what lies under the cursor rather than inserting.
    line.replace(m_column, item.size(), item);
    m_column += item.size();
}

void TextPage::PrintZone(std::string_view item)
{
    const std::size_t start = m_column;
    Print(item);
    // Rounds up to a multiple of ZoneWidth: with a width of 14, an item ending at column 17 leaves
    // the cursor at 28.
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
    currentLine();
    ++m_row;
    m_column = 0;
}

std::string TextPage::NumberItem(long long number)
{
    std::string digits = std::to_string(number);
    // A negative number gets no leading blank; its minus sign takes that place.
    if (number < 0)
        return digits + ' ';
    return ' ' + digits + ' ';
}

} // namespace gini
