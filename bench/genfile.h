#pragma once

// What the seeded generators of benchmark files share: the numbers on their command line, a
// buffered output file, and amounts in cents written with two decimals. Written by hand rather
// than with printf so that a file of a hundred million values takes seconds, not minutes.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace genfile {

// A count from the command line: digits only, at most `most`.
inline bool ReadCount(const char* text, long long& count, long long most = std::numeric_limits<long long>::max())
{
    return std::from_chars(text, text + std::strlen(text), count).ec == std::errc {} && count >= 0 && count <= most;
}

inline bool ReadSeed(const char* text, std::uint64_t& seed)
{
    return std::from_chars(text, text + std::strlen(text), seed).ec == std::errc {};
}

// Rows are written straight into a 1 MiB buffer: Room(n) gives a place with n bytes free, Done
// takes the end of what was written there.
class Output {
public:
    explicit Output(const char* path)
        : m_path(path)
        , m_file(std::fopen(path, "wb"))
        , m_buffer(1 << 20)
    {
        if (!m_file)
            std::perror(path);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output()
    {
        if (m_file)
            std::fclose(m_file);
    }

    bool IsOpen() const { return m_file != nullptr; }

    char* Room(std::size_t room)
    {
        if (m_buffer.size() - m_used < room)
            flush();
        return m_buffer.data() + m_used;
    }
    void Done(const char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }

    // The rest written and the file closed; false, with the reason printed, when it failed.
    bool Close()
    {
        flush();
        const bool written = !m_failed && std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!written)
            std::perror(m_path);
        return written;
    }

private:
    void flush()
    {
        m_failed = m_failed || std::fwrite(m_buffer.data(), 1, m_used, m_file) != m_used;
        m_used = 0;
    }

    const char* m_path;
    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_failed = false;
};

inline char* AppendText(char* p, const char* text)
{
    const std::size_t size = std::strlen(text);
    std::memcpy(p, text, size);
    return p + size;
}

// 12345 as "123.45".
inline char* AppendCents(char* p, std::uint64_t cents)
{
    p = std::to_chars(p, p + 20, cents / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + cents / 10 % 10);
    *p++ = static_cast<char>('0' + cents % 10);
    return p;
}

// 7 as "07".
inline char* AppendTwoDigits(char* p, int n)
{
    *p++ = static_cast<char>('0' + n / 10);
    *p++ = static_cast<char>('0' + n % 10);
    return p;
}

} // namespace genfile
