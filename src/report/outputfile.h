#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace gini {

// One output file, written the same way by every mode (text, pages, charts). A device, a pipe or
// any other path that is not a regular file is written straight through (a write error is an
// error); anything else goes to a temporary file beside it, renamed over the path only when
// complete, so a failed run leaves an older output as it was. The rename replaces a symbolic link
// at the path and never writes through it. The temporary is the owner's alone until it takes the
// place, and then gets the mode a new file would (or the mode of the file it replaces).
//
// A temporary is removed when the object goes without Commit, when the process is stopped by
// TERM, INT, HUP or PIPE, and, after a KILL, by the next run into the same path.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // False with `error` naming the path and the reason.
    bool Open(const std::string& path, std::string& error);
    std::FILE* Stream() const { return m_stream; }
    // Closes the stream and puts the file in place. False with `error` on a write error.
    bool Commit(std::string& error);

private:
    void abandon();

    std::string m_path;
    std::string m_temporary;
    std::FILE* m_stream = nullptr;
    unsigned m_mode = 0;
};

// `bytes` written to `path` as an OutputFile does. False with `error` naming the path and the reason.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);

// A folder's name for work in progress beside `target` (its folder and name): hidden, marked with
// this process's number so that a later run can tell a dead run's leftovers, and ending in
// XXXXXX for mkdtemp or mkstemp.
std::string UnfinishedName(const std::string& folder, const std::string& name);

// Removes what runs that are no longer alive left of their work beside `target` (files and
// folders named by UnfinishedName and owned by this user).
void RemoveStaleUnfinished(const std::string& folder, const std::string& name);

// `path` (a file or a folder of files) is removed if the process is stopped by TERM, INT, HUP or
// PIPE before it is forgotten. Up to a few at once.
void RemoveOnSignal(const std::string& path);
void ForgetOnSignal(const std::string& path);

// Makes `path` (ending in XXXXXX, replaced) a new file (mkstemp: returns its descriptor) or folder
// (mkdtemp: returns 0), removed on those signals from the moment it exists: they wait while it
// is made and registered, so that a run stopped in between leaves nothing. -1 with errno set.
int MakeUnfinished(std::string& path, bool folder);

} // namespace gini
