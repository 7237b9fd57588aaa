#pragma once

#include "blockoutput.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gini {

// Where each series' pages or table go while the series of a dated file interleave: the first
// series straight to the report, every other one into blocks of one temporary file, copied out in
// the order of the series at the end. Memory holds one small buffer a series still open; the
// temporary file holds what is not yet written, as large as that part of the report. A series that
// begins when every one before it has ended and gone out goes straight to the report too, so that a
// file read series by series streams through.
class Spool {
public:
    static constexpr std::size_t SeriesBlock = 1 << 13;

    explicit Spool(BlockOutput& report);
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // The output of series `no`. Null with `error` set when the temporary file cannot be made.
    BlockOutput* For(int no, std::string& error);

    // Series `no` has ended: its end (`finish`) is written now and nothing of it is held after.
    // False with `error` set when the temporary file failed.
    bool End(int no, const std::function<void(int no, BlockOutput&)>& finish, std::string& error);

    // Hands each series not yet ended its end (`finish`), in the order of the series, then copies
    // the held series out. False with `error` set when the temporary file failed; the report's own
    // failures stay with the report.
    bool Finish(const std::function<void(int no, BlockOutput&)>& finish, std::string& error);

private:
    struct Block {
        int series;
        std::size_t offset;
        std::size_t size;
    };
    bool copyOut(std::string& error);

    BlockOutput& m_report;
    std::FILE* m_file = nullptr;
    std::map<int, std::unique_ptr<BlockOutput>> m_series; // null for the series that goes straight out
    std::vector<Block> m_blocks;
    std::size_t m_written = 0;
};

} // namespace gini
