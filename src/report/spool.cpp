/*
 * Routes each series' output either straight to the report or through a BlockOutput whose sink
 * appends to one shared temporary file, recording a Block of series, offset and size for every
 * write. For hands out the outputs, End writes a series' closing text and flushes its output, and
 * Finish closes the rest and then copyOut replays the recorded blocks into the report, series by
 * series. The report, the temporary file and the block list are shared by every series' output.
 * Finish has to come after the last For and End.
 */
#include "spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gini {

Spool::Spool(BlockOutput& report)
    : m_report(report)
{
}

Spool::~Spool()
{
    // The series' outputs write into the file only when flushed, which Finish does; nothing is
    // written here.
    m_series.clear();
    if (m_file)
        std::fclose(m_file);
}

BlockOutput* Spool::For(int no, std::string& error)
{
    const auto [it, added] = m_series.try_emplace(no);
    // A series already asked for keeps its output; a null entry marks the one series that goes
    // straight to the report.
    if (!added)
        return it->second ? it->second.get() : &m_report;
    // Nothing before it is still open or held: it goes straight out.
    if (m_series.size() == 1 && m_blocks.empty())
        return &m_report;
    // The temporary file is made once, for the first held series, and every later held series
    // shares it; on failure the new entry is removed, so a later call tries again.
    if (!m_file && !(m_file = std::tmpfile())) {
        m_series.erase(it);
        error = std::string("cannot make a temporary file for the series after the first: ") + std::strerror(errno);
        return nullptr;
    }
    it->second = std::make_unique<BlockOutput>(
        [this, no](const char* data, std::size_t size, std::string& failure) {
            errno = 0;
            if (std::fwrite(data, 1, size, m_file) != size) {
                failure = std::string("cannot write the temporary file of the series: ")
                    + std::strerror(errno ? errno : EIO);
                return false;
            }
            // Consecutive writes of the same series extend one block: series 2 writing 8192 and
            // then 100 bytes from offset 0 leaves the single block {2, 0, 8292}.
            if (!m_blocks.empty() && m_blocks.back().series == no)
                m_blocks.back().size += size;
            else
                m_blocks.push_back({ no, m_written, size });
            m_written += size;
            return true;
        },
        SeriesBlock);
    return it->second.get();
}

bool Spool::End(int no, const std::function<void(int no, BlockOutput&)>& finish, std::string& error)
{
    const auto found = m_series.find(no);
    if (found == m_series.end())
        return true;
    BlockOutput& to = found->second ? *found->second : m_report;
    if (finish)
        finish(no, to);
    // Only a held output needs Finish, which pushes its buffered rest through the sink into the
    // file; the straight series already writes into the report.
    const bool held = !found->second || found->second->Finish(error);
    m_series.erase(found);
    return held;
}

bool Spool::Finish(const std::function<void(int no, BlockOutput&)>& finish, std::string& error)
{
    bool held = true;
    for (auto& [no, output] : m_series) {
        BlockOutput& to = output ? *output : m_report;
        if (finish)
            finish(no, to);
        if (output && !output->Finish(error))
            held = false;
    }
    // The report is flushed before the held blocks are appended behind it.
    m_report.Flush();
    return held && copyOut(error);
}

bool Spool::copyOut(std::string& error)
{
    if (!m_file)
        return true;
    const auto failed = [&] {
        error = std::string("cannot read back the temporary file of the series: ") + std::strerror(errno ? errno : EIO);
        return false;
    };
    std::vector<char> buffer(1 << 16);
    // Every series' blocks together, in the order they were written.
    std::stable_sort(
        m_blocks.begin(), m_blocks.end(), [](const Block& a, const Block& b) { return a.series < b.series; });
    // The stable sort keeps each series' blocks in file order: (2,0,100), (3,100,50), (2,150,30)
    // come out as series 2's 100 and 30 bytes, then series 3's 50.
    for (const Block& block : m_blocks) {
        errno = 0;
        if (std::fseek(m_file, static_cast<long>(block.offset), SEEK_SET) != 0)
            return failed();
        // Each block is read back in pieces of at most the 64 KiB buffer.
        for (std::size_t left = block.size; left > 0;) {
            const std::size_t size = std::min(left, buffer.size());
            if (std::fread(buffer.data(), 1, size, m_file) != size)
                return failed();
            m_report.Append({ buffer.data(), size });
            left -= size;
        }
    }
    return true;
}

} // namespace gini
