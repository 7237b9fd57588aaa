#include "inputfile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gini {
namespace {

#ifndef GINI_READER_BUFFER
#define GINI_READER_BUFFER (256 * 1024)
#endif
    // Set smaller by a build option so that a fuzzer crosses the buffer's refills often.
    constexpr std::size_t ReaderBuffer = GINI_READER_BUFFER;
    static_assert(ReaderBuffer >= 4096, "the readers keep a field of up to 4 KiB in the buffer");

    // Windows-1252's characters for 0x80 to 0x9F; its five unassigned bytes keep their C1 code
    // points, as the WHATWG encoding standard maps them.
    constexpr std::array<char32_t, 32> Windows1252High = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
        0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
        0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

    constexpr char32_t Replacement = 0xFFFD;

    bool bytesWaiting(int descriptor)
    {
        pollfd wait { descriptor, POLLIN, 0 };
        return ::poll(&wait, 1, 0) > 0;
    }

    char* putUtf8(char* out, char32_t c)
    {
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    }

} // namespace

InputFile::InputFile() = default;
InputFile::~InputFile() = default;

std::size_t InputFile::BufferSize() { return ReaderBuffer; }

std::string InputFile::NameOf(const std::string& path) { return path == "-" ? "standard input" : path; }

bool InputFile::Open(const std::string& path, Encoding encoding, bool decodeUtf16)
{
    Close();
    m_name = NameOf(path);
    if (path == "-") {
        const int copy = ::dup(STDIN_FILENO);
        m_file.reset(copy < 0 ? nullptr : ::fdopen(copy, "rb"));
        if (copy >= 0 && !m_file)
            ::close(copy);
    } else {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            m_error = "cannot open \"" + path + "\": it is a directory, not a data file";
            return false;
        }
        m_file.reset(std::fopen(path.c_str(), "rb"));
    }
    if (!m_file) {
        m_error = "cannot open \"" + m_name + "\": " + std::strerror(errno);
        return false;
    }
    struct stat status { };
    m_readsCanWait = ::fstat(::fileno(m_file.get()), &status) != 0 || !S_ISREG(status.st_mode);
    m_buffer.resize(ReaderBuffer);
    if (!Fill() && Failed()) {
        m_file.reset();
        return false;
    }

    // A byte-order mark says how the text is written; without one the encoding stated decides.
    const auto startsWith = [&](std::string_view mark) {
        return m_end >= mark.size() && std::memcmp(m_buffer.data(), mark.data(), mark.size()) == 0;
    };
    std::size_t mark = 0;
    if (startsWith("\xEF\xBB\xBF")) {
        m_pos = 3;
        return true;
    } else if (decodeUtf16 && startsWith("\xFF\xFE")) {
        m_decode = Decode::Utf16Le;
        m_utf16 = "UTF-16LE";
        mark = 2;
    } else if (decodeUtf16 && startsWith("\xFE\xFF")) {
        m_decode = Decode::Utf16Be;
        m_utf16 = "UTF-16BE";
        mark = 2;
    } else if (encoding == Encoding::Windows1252) {
        m_decode = Decode::Windows1252;
    } else if (encoding == Encoding::Latin1) {
        m_decode = Decode::Latin1;
    } else {
        return true;
    }
    // What was read goes through the decoder from now on.
    m_raw.assign(
        m_buffer.begin() + static_cast<std::ptrdiff_t>(mark), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_end));
    m_rawEnd = m_raw.size();
    m_raw.resize(ReaderBuffer);
    m_pos = m_end = 0;
    if (!Fill() && Failed()) {
        m_file.reset();
        return false;
    }
    return true;
}

void InputFile::Close()
{
    m_file.reset();
    m_buffer = {};
    m_raw = {};
    m_pos = m_end = m_rawEnd = 0;
    m_eof = false;
    m_failed = false;
    m_readsCanWait = false;
    m_decode = Decode::None;
    m_utf16 = "";
    m_error.clear();
}

bool InputFile::Failed() const { return m_file && m_failed; }

// A short read is the file's end or an error: the end is marked now, or a field that reaches it
// would look cut off by the buffer. From a pipe or a terminal the read also stops when the lines
// that have come end and no more bytes are waiting: their years are reported before the next
// wait, and as the read ends at a line end no field is cut by it.
std::size_t InputFile::readRaw(char* into, std::size_t size)
{
    if (m_eof || m_failed || size == 0)
        return 0;
    const int descriptor = ::fileno(m_file.get());
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(descriptor, into + got, size - got);
        if (read == 0) {
            m_eof = true;
            break;
        }
        if (read < 0) {
            // A signal (a profiler's or a fuzzer's timer) can break a wait on a pipe: read on.
            if (errno == EINTR)
                continue;
            m_failed = true;
            m_error = "cannot read \"" + m_name + "\": " + std::strerror(errno);
            break;
        }
        got += static_cast<std::size_t>(read);
        // A line feed byte ends a line in every encoding read here but UTF-16.
        const bool lineEnds = into[got - 1] == '\n' && m_decode != Decode::Utf16Le && m_decode != Decode::Utf16Be;
        if (m_readsCanWait && lineEnds && !bytesWaiting(descriptor))
            break;
    }
    return got;
}

bool InputFile::Fill()
{
    if (!m_file)
        return false;
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    const std::size_t before = m_end;
    if (m_decode == Decode::None) {
        m_end += readRaw(m_buffer.data() + m_end, m_buffer.size() - m_end);
        return m_end > before;
    }
    for (;;) {
        decode(m_eof);
        if (m_end > before || m_eof || Failed() || m_rawEnd == m_raw.size())
            return m_end > before;
        m_rawEnd += readRaw(m_raw.data() + m_rawEnd, m_raw.size() - m_rawEnd);
    }
}

bool InputFile::Grow(std::size_t limit)
{
    if (!m_file)
        return false;
    // A read from a pipe may have stopped short of the buffer's end: fill the room there is first.
    // A decoded text leaves a few bytes free for one more character and may add nothing there.
    if (m_end < m_buffer.size() && Fill())
        return true;
    if (m_buffer.size() >= limit)
        return false;
    m_buffer.resize(std::min(limit, 2 * m_buffer.size()));
    return Fill();
}

// Turns the raw bytes into UTF-8 behind the text, as far as the buffer has room. A unit cut off
// by the read waits for the next one, unless the file ends (`last`): then, like a lone
// surrogate, it becomes U+FFFD.
void InputFile::decode(bool last)
{
    const auto* raw = reinterpret_cast<const unsigned char*>(m_raw.data());
    char* out = m_buffer.data() + m_end;
    char* const outLast = m_buffer.data() + m_buffer.size() - 4; // room for one more character
    std::size_t i = 0;
    if (m_decode == Decode::Windows1252 || m_decode == Decode::Latin1) {
        for (; i < m_rawEnd && out <= outLast; ++i) {
            const unsigned char c = raw[i];
            out = putUtf8(
                out, m_decode == Decode::Windows1252 && c >= 0x80 && c < 0xA0 ? Windows1252High[c - 0x80] : c);
        }
    } else {
        const bool little = m_decode == Decode::Utf16Le;
        const auto unit = [&](std::size_t at) -> char32_t {
            return little ? raw[at] | (raw[at + 1] << 8) : (raw[at] << 8) | raw[at + 1];
        };
        while (i + 2 <= m_rawEnd && out <= outLast) {
            const char32_t u = unit(i);
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 4 > m_rawEnd) {
                    if (!last)
                        break;
                    out = putUtf8(out, Replacement);
                    i += 2;
                    continue;
                }
                const char32_t low = unit(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out = putUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    i += 4;
                    continue;
                }
            }
            out = putUtf8(out, u >= 0xD800 && u <= 0xDFFF ? Replacement : u);
            i += 2;
        }
        if (last && i + 1 == m_rawEnd && out <= outLast) {
            out = putUtf8(out, Replacement); // an odd byte at the end
            ++i;
        }
    }
    std::memmove(m_raw.data(), m_raw.data() + i, m_rawEnd - i);
    m_rawEnd -= i;
    m_end = static_cast<std::size_t>(out - m_buffer.data());
}

} // namespace gini
