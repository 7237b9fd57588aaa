#pragma once

#include "inputfile.h"
#include "yearrecord.h"

#include <functional>
#include <string>

namespace gini {

// Reads a monthly data file one value at a time: plain decimal numbers (digits, an optional minus
// sign in front, an optional period with decimals) separated by commas or line ends. Blanks and
// tabs before and after a value are skipped, empty lines are skipped, LF, CRLF and lone CR line
// ends and a UTF-8 byte-order mark are accepted. A blank inside a value is an error, never a
// separator, so "1 234" is reported instead of being read as 1234 or as two months. A value too
// small for a double is read as the nearest one; one too large, or a field of more than 1,024
// characters, is an error.
//
// It streams through a fixed buffer: memory stays the same whatever the file's size, and it parses
// exactly the values asked for and not one more. So it reads pipes and process substitutions as
// well as files, and "-" stands for standard input.
class DataFile {
public:
    enum class Read { Value, End, Failed };

    DataFile();
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // False when the file is missing, a directory or unreadable; Error() says which. Opening a
    // named pipe waits for its writer.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_in.IsOpen(); }

    // Value: `value` holds the next value. End: the file has no more values; Error() says how
    // many it held and which year is short. Failed: a bad field or a read error, told by Error().
    // After End or Failed every later call gives the same.
    Read ReadField(double& value);

    // The next twelve values, read as twelve calls of ReadField read them: Value when all of
    // them were read, otherwise what ReadField gave for the first that was not.
    Read ReadYear(MonthValues& values);

    // A pipe, a terminal or standard input rather than a file on disk: a read may wait.
    bool ReadsCanWait() const { return m_in.ReadsCanWait(); }
    // Called before each read from the file, which may wait on a pipe or a terminal: a reader
    // on a thread of its own hands on what it has so far.
    void BeforeRead(std::function<void()> hook) { m_beforeRead = std::move(hook); }

    // True when nothing but blanks and line ends is left, so no further year begins.
    bool AtEnd();

    long long ValuesRead() const { return m_values; }
    // The file as messages name it: its path, or "standard input" for "-".
    const std::string& Name() const { return m_in.Name(); }
    // The size of the read buffer this build uses, for tests that place fields across it.
    static std::size_t BufferSize();
    // What went wrong and where: the file, line and field number, and the offending text.
    const std::string& Error() const { return m_error; }

private:
    bool fill();
    int peek();
    void markLoneCarriageReturns(std::size_t from);
    bool skipToField();
    bool readPlainField(double& value);
    Read fail(std::string problem, long long field);
    Read failField(long long field, std::string text = {});
    Read failRead();

    InputFile m_in;
    bool m_afterComma = false;
    Read m_finished = Read::Value; // End and Failed stick
    long long m_line = 1;
    long long m_fieldOnLine = 0;
    long long m_values = 0;
    std::string m_error;
    std::function<void()> m_beforeRead;
};

} // namespace gini
