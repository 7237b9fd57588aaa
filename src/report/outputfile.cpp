/*
 * Writes an output file so that an earlier output survives a failed run: a regular path is written
 * to a hidden temporary beside it, then renamed over the path on Commit. Temporaries are
 * registered in fixed slots that a signal handler empties with only async-signal-safe calls,
 * removing a file or a folder of files before letting the signal end the process; MakeUnfinished
 * blocks those signals while it creates and registers, so no temporary exists unregistered. Each
 * temporary's name carries the process number, which lets RemoveStaleUnfinished clear leftovers of
 * runs killed outright. OutputFile ties these together: Open makes and registers, Commit flushes,
 * sets the mode, renames and forgets, and abandon closes, forgets and removes.
 */
#include "outputfile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gini {
namespace {

    namespace fs = std::filesystem;

    std::string failure(const std::string& what, const std::string& path, int error)
    {
        // A failure that left errno at 0 still names a reason, as EIO.
        return path + ": cannot " + what + ": " + std::strerror(error ? error : EIO);
    }

    // Long names are cut in the temporary's name, which must stay within the 255 bytes of a name.
    std::string unfinishedPrefix(const std::string& name) { return "." + name.substr(0, 200) + ".unfinished-"; }

    // The paths the signal handler removes: fixed buffers, as a handler may not allocate.
    constexpr std::size_t Slots = 8;
    // The atomic flag lets the handler claim a slot with exchange, so each path is removed once
    // even if signals come twice.
    struct Slot {
        std::atomic<bool> used { false };
        std::array<char, 4096> path {};
    };
    std::array<Slot, Slots> slots;

    constexpr std::array<int, 4> Signals { SIGTERM, SIGINT, SIGHUP, SIGPIPE };
    // The dispositions found before this handler was installed, at the same index as in Signals.
    std::array<struct sigaction, Signals.size()> previous {};

    // A folder's files (a report's pages: no folders inside) and the folder, with calls a signal
    // handler may make.
    void removeTree(const char* path)
    {
        // A file goes with unlink; a folder fails with EISDIR on Linux or EPERM elsewhere and is
        // emptied below. Any other error gives up.
        if (::unlink(path) == 0 || (errno != EISDIR && errno != EPERM))
            return;
        const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (folder < 0)
            return;
        alignas(8) char buffer[4096];
        for (;;) {
            // The raw system call, as opendir allocates and a handler may not.
            const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
            if (got <= 0)
                break;
            // Records vary in length; each one's d_reclen leads to the next.
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(folder, entry->d_name, 0);
                at += entry->d_reclen;
            }
        }
        ::close(folder);
        ::rmdir(path);
    }

    void onSignal(int signal)
    {
        // The interrupted code must find errno as it left it.
        const int saved = errno;
        for (Slot& slot : slots)
            if (slot.used.exchange(false))
                removeTree(slot.path.data());
        errno = saved;
        // Another copy of this code (a module loaded later) may have been here first: it gets its
        // turn, and the last one stops the process as the signal would have.
        for (std::size_t i = 0; i < Signals.size(); ++i) {
            if (Signals[i] != signal)
                continue;
            const struct sigaction& before = previous[i];
            // A plain previous handler is called and this one returns; a handler set with
            // SA_SIGINFO is not called, and the signal then takes its default action.
            if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
                before.sa_handler(signal);
                return;
            }
        }
        // Reset to the default and raised again, so the process ends with the signal's own status.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }

    void installHandlers()
    {
        static bool installed = false;
        if (installed)
            return;
        // Installed once per process; later calls return at once.
        installed = true;
        for (std::size_t i = 0; i < Signals.size(); ++i) {
            ::sigaction(Signals[i], nullptr, &previous[i]);
            // A signal ignored on purpose (nohup's HUP) stays ignored.
            if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN)
                continue;
            // An empty mask blocks no other signal while the handler runs.
            struct sigaction action { };
            action.sa_handler = onSignal;
            sigemptyset(&action.sa_mask);
            ::sigaction(Signals[i], &action, nullptr);
        }
    }

    std::pair<std::string, std::string> folderAndName(const std::string& path)
    {
        const fs::path p(path);
        const std::string folder = p.parent_path().string();
        // "out/a.csv" gives {"out", "a.csv"}; "a.csv" has no parent and gives {".", "a.csv"}.
        return { folder.empty() ? "." : folder, p.filename().string() };
    }

    unsigned newFileMode()
    {
        // The mask can be read only by setting it, so it is set to 0 and put back; a mask of 022
        // gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }

} // namespace

std::string UnfinishedName(const std::string& folder, const std::string& name)
{
    // For folder "out", name "r.csv" and process 4242: "out/.r.csv.unfinished-4242-XXXXXX".
    return folder + "/" + unfinishedPrefix(name) + std::to_string(::getpid()) + "-XXXXXX";
}

void RemoveStaleUnfinished(const std::string& folder, const std::string& name)
{
    const std::string prefix = unfinishedPrefix(name);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view rest = entryName.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        // What lies between the prefix and the next dash must be one to nine digits, so stol
        // cannot overflow: "4242-Ab12Cd" gives 4242.
        if (dash == 0 || dash == std::string_view::npos
            || rest.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos || dash > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
        // Skipped unless kill reports ESRCH, no such process: this run's own entries, a living
        // process, or one whose state cannot be learned (such as EPERM for another user's) are
        // kept.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder + "/" + std::string(entryName);
        struct stat status { };
        // lstat judges a link itself; only entries owned by this user are removed.
        if (::lstat(path.c_str(), &status) != 0 || status.st_uid != ::geteuid())
            continue;
        std::error_code ignored;
        // remove_all takes a leftover file or folder alike; failures are passed over.
        fs::remove_all(path, ignored);
    }
    ::closedir(dir);
}

void RemoveOnSignal(const std::string& path)
{
    installHandlers();
    // The path and its terminator must fit the 4096 bytes of a slot; a longer path is not
    // registered.
    if (path.size() >= slots[0].path.size())
        return;
    for (Slot& slot : slots) {
        // The first free of the eight slots is taken; with all taken, the path is not registered.
        if (slot.used.load())
            continue;
        std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
        // The path is copied before the slot is marked used, so the handler never reads a
        // half-written path.
        slot.used.store(true);
        return;
    }
}

int MakeUnfinished(std::string& path, bool folder)
{
    installHandlers();
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    for (const int signal : Signals)
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before);
    // mkdtemp returns the name or null, turned into 0 or -1; mkstemp returns the descriptor or -1.
    const int made = folder ? (::mkdtemp(path.data()) ? 0 : -1) : ::mkstemp(path.data());
    // errno is kept across registering and restoring the mask, which may change it.
    const int saved = errno;
    if (made >= 0)
        RemoveOnSignal(path);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
    return made;
}

void ForgetOnSignal(const std::string& path)
{
    // Every slot holding the path is freed, duplicates too.
    for (Slot& slot : slots)
        if (slot.used.load() && path == slot.path.data())
            slot.used.store(false);
}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::abandon()
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    if (!m_temporary.empty()) {
        // Forgotten before it is unlinked, so the handler does not go after it.
        ForgetOnSignal(m_temporary);
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool OutputFile::Open(const std::string& path, std::string& error)
{
    abandon();
    m_path = path;
    std::error_code status;
    const fs::file_status target = fs::status(path, status);
    // fs::status follows links: a link to a device is written through. A path that does not exist
    // counts as a regular file to be made.
    if (fs::exists(target) && !fs::is_regular_file(target)) {
        // A device, a pipe, a terminal: written as it is, never replaced.
        m_stream = std::fopen(path.c_str(), "wb");
        if (!m_stream)
            error = failure("write", path, errno);
        return m_stream != nullptr;
    }
    const auto [folder, name] = folderAndName(path);
    RemoveStaleUnfinished(folder, name);
    // A replaced file keeps its permission bits; a new one gets 0666 less the umask.
    m_mode = fs::exists(target) ? static_cast<unsigned>(target.permissions()) : newFileMode();
    std::string temporary = UnfinishedName(folder, name);
    const int descriptor = MakeUnfinished(temporary, false);
    if (descriptor < 0) {
        error = failure("make a temporary file beside it", path, errno);
        return false;
    }
    // Set before fdopen, so a failure below has abandon remove the temporary.
    m_temporary = temporary;
    m_stream = ::fdopen(descriptor, "wb");
    if (!m_stream) {
        error = failure("write", path, errno);
        ::close(descriptor);
        abandon();
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string& error)
{
    if (!m_stream) {
        error = failure("write", m_path, EBADF);
        return false;
    }
    // Cleared so the message names the error of this flush or close, or EIO when neither sets one.
    errno = 0;
    bool written = std::fflush(m_stream) == 0;
    if (written && !m_temporary.empty())
        ::fchmod(::fileno(m_stream), m_mode);
    // The stream is closed even after a failed flush, so it is released either way.
    written = std::fclose(m_stream) == 0 && written;
    m_stream = nullptr;
    if (!written) {
        error = failure("write", m_path, errno);
        abandon();
        return false;
    }
    if (!m_temporary.empty()) {
        // rename replaces the path in one step, so readers see the old file or the new one, never
        // a part.
        if (std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
            error = failure("put the finished file in its place", m_path, errno);
            abandon();
            return false;
        }
        ForgetOnSignal(m_temporary);
        m_temporary.clear();
    }
    return true;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error)
{
    OutputFile file;
    if (!file.Open(path, error))
        return false;
    // On a short write the destructor abandons the temporary and the older output stays.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
        error = failure("write", path, errno);
        return false;
    }
    return file.Commit(error);
}

} // namespace gini
