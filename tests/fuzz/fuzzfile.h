#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// The fuzzer's input as a file that the code under test opens by its path, as it opens a user's
// file: a file in memory, rewritten for every input, so no disk is touched between runs.
class FuzzFile {
public:
    FuzzFile()
        : m_fd(memfd_create("gini-fuzz", 0))
    {
        if (m_fd < 0)
            std::abort();
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }

    // The path to open after the input has been written.
    const std::string& Write(const std::uint8_t* data, std::size_t size)
    {
        if (ftruncate(m_fd, 0) != 0)
            std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t wrote = pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            if (wrote <= 0)
                std::abort();
            done += static_cast<std::size_t>(wrote);
        }
        return m_path;
    }

private:
    int m_fd;
    std::string m_path;
};

// A check that holds for every input; a failure is a finding, reported as a crash with the text.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
