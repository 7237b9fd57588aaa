/*
 * Keeps the statistics of open series in a map by series number. When a series' last year arrives,
 * the given summarise function turns it into text, which is appended to a temporary file made on
 * first need, or kept in memory when the file cannot be made or written. Done records say where
 * each text lies. WriteAll sorts these records by series, reads the texts back, and interleaves
 * the series still open, summed up from the years they have.
 */
#include "summaryhold.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace gini {

SummaryHold::SummaryHold(Summarise summarise)
    : m_summarise(std::move(summarise))
{
}

SummaryHold::~SummaryHold()
{
    if (m_file)
        std::fclose(m_file);
}

void SummaryHold::Keep(int seriesNo) { m_open.try_emplace(seriesNo); }

void SummaryHold::Year(const ReportYear& year)
{
    // The name and first month are taken from a series' first year only.
    const auto [series, first] = m_open.try_emplace(year.seriesNo);
    if (first) {
        series->second.name = year.series;
        series->second.firstMonth = year.firstMonth;
    }
    series->second.Add(year);
    if (!year.last)
        return;
    // A series is summed up once and then dropped; a later year with the same number would open a
    // fresh entry.
    std::string text = m_summarise(std::move(series->second));
    m_open.erase(series);
    setAside(year.seriesNo, std::move(text));
}

void SummaryHold::setAside(int seriesNo, std::string text)
{
    // tmpfile is tried only once; after it fails, every text stays in memory.
    if (!m_file && !m_fileFailed) {
        m_file = std::tmpfile();
        m_fileFailed = m_file == nullptr;
    }
    if (m_file && std::fwrite(text.data(), 1, text.size(), m_file) == text.size()) {
        Done* const last = m_done.empty() ? nullptr : &m_done.back();
        // A record is extended only when both the series number and the file position continue it:
        // series 4 at offset 0 with 300 bytes, then series 5 with 200, gives one record {4, 2, 0,
        // 500}.
        if (last && last->offset >= 0 && last->seriesNo + last->count == seriesNo
            && last->offset + static_cast<long>(last->size) == m_fileSize) {
            ++last->count;
            last->size += text.size();
        } else {
            m_done.push_back({ seriesNo, 1, m_fileSize, text.size(), 0 });
        }
        m_fileSize += static_cast<long>(text.size());
        return;
    }
    // Memory, then, rather than losing a summary.
    m_done.push_back({ seriesNo, 1, -1, text.size(), m_inMemory.size() });
    m_inMemory.push_back(std::move(text));
}

bool SummaryHold::WriteAll(BlockOutput& out, std::string& error)
{
    constexpr const char* unreadable = "the summaries set aside in a temporary file cannot be read back";
    // Sorting by first number puts the records in series order; a run covers consecutive numbers,
    // so no open series falls inside one.
    std::sort(m_done.begin(), m_done.end(), [](const Done& a, const Done& b) { return a.seriesNo < b.seriesNo; });
    // Written text may still sit in the stdio buffer; flushing before seeking back also brings a
    // failed write to light.
    if (m_file && std::fflush(m_file) != 0) {
        error = "the summaries set aside in a temporary file cannot be written";
        return false;
    }
    std::string text;
    auto open = m_open.begin();
    // Open series, those whose last year never came, are summed up here from the years seen so
    // far, each one written just before the first record with a higher number.
    const auto writeOpenBefore = [&](int seriesNo) {
        for (; open != m_open.end() && open->first < seriesNo; ++open)
            out.Append(m_summarise(std::move(open->second)));
    };
    for (const Done& done : m_done) {
        writeOpenBefore(done.seriesNo);
        if (done.offset < 0) {
            out.Append(m_inMemory[done.inMemory]);
            continue;
        }
        if (std::fseek(m_file, done.offset, SEEK_SET) != 0) {
            error = unreadable;
            return false;
        }
        for (std::size_t left = done.size; left > 0;) {
            text.resize(std::min<std::size_t>(left, std::size_t { 1 } << 16));
            if (std::fread(text.data(), 1, text.size(), m_file) != text.size()) {
                error = unreadable;
                return false;
            }
            out.Append(text);
            left -= text.size();
        }
    }
    // Then every open series numbered after the last record.
    writeOpenBefore(std::numeric_limits<int>::max());
    return true;
}

} // namespace gini
