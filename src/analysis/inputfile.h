#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gini {

// The one buffered file under every reader (the plain data file, dated files and tables): it
// opens a path, or "-" for standard input, reads through a buffer of the build's size, skips a
// byte-order mark and turns the text into UTF-8. A UTF-16 file with its byte-order mark (Excel's
// "Unicode text") is read as such; without a mark the text is taken as UTF-8 unless an encoding
// is stated. Readers look at the buffer directly and move through it with Skip() and Seek().
class InputFile {
public:
    // How the file's bytes are written when no byte-order mark says. Utf8 also stands for "not
    // stated": the bytes are kept as they are and the readers refuse a field that is not UTF-8.
    // Windows-1252 and Latin-1 are turned into UTF-8 by table, any other encoding by iconv.
    struct Encoding {
        std::string Name; // as the option gave it; "utf-8", "windows-1252" and "latin1" for those three
        static const Encoding Utf8;
        static const Encoding Windows1252;
        static const Encoding Latin1;
        // The encoding an --encoding value names (any name glibc's iconv converts from), or
        // nothing for a name iconv does not know.
        static std::optional<Encoding> Named(std::string_view name);
        bool operator==(const Encoding&) const = default;
    };

    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the file is missing, a directory or unreadable; Error() says which. Opening a
    // named pipe waits for its writer. Standard input is read through a copy of its descriptor,
    // so closing the file leaves it open.
    // With `decodeUtf16` off a UTF-16 byte-order mark is read as the bytes it is: the plain data
    // file keeps its own rules, under which such a file is refused at its first field.
    bool Open(const std::string& path, Encoding encoding = Encoding::Utf8, bool decodeUtf16 = true);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // How messages name a file: its path, or "standard input" for "-".
    static std::string NameOf(const std::string& path);
    const std::string& Name() const { return m_name; }
    // The size of the read buffer this build uses (GINI_READER_BUFFER), for tests that place
    // fields across it.
    static std::size_t BufferSize();
    // Why Open failed, or why the last Fill read nothing: "cannot read "name": reason".
    const std::string& Error() const { return m_error; }
    // "UTF-16LE", "UTF-16BE" or empty: what a byte-order mark said.
    const char* Utf16() const { return m_utf16; }
    // Why the text stops short of the file's end (Failed()): a read error, or bytes that are not
    // text in the encoding stated, quoted. Goes after the file and line of a message.
    const std::string& Problem() const { return m_problem; }
    // Failed() for bytes that are not text in the encoding stated.
    bool NotText() const { return m_invalid; }
    // For a field that is not UTF-8 in a file read as UTF-8: which --encoding to give, from the
    // common encodings under which the whole file (from a pipe: the text in the buffer) reads
    // cleanly, the most likely first.
    std::string EncodingAdvice() const;

    // The text read and not yet used lies in Data()[Pos()] up to Data()[End()].
    char* Data() { return m_buffer.data(); }
    const char* Data() const { return m_buffer.data(); }
    std::size_t Pos() const { return m_pos; }
    std::size_t End() const { return m_end; }
    void Skip(std::size_t count = 1) { m_pos += count; }
    void Seek(std::size_t pos) { m_pos = pos; }

    // Moves what is left to the front of the buffer and reads more behind it. False when
    // nothing was added: the file's end, or a read error (Failed()).
    bool Fill();
    // Makes the buffer larger, up to `limit` bytes, and fills it: for a line that must be seen
    // whole. False when it is that large already or nothing more was read.
    bool Grow(std::size_t limit);
    // A pipe, a terminal or standard input rather than a file on disk: a read may wait.
    bool ReadsCanWait() const { return m_readsCanWait; }
    // The file has nothing more to read (what is in the buffer may still be used).
    bool AtEof() const { return m_eof && m_rawEnd == 0; }
    bool Failed() const;

private:
    enum class Decode { None, Utf16Le, Utf16Be, Windows1252, Latin1, Iconv };
    std::size_t readRaw(char* into, std::size_t size);
    void decode(bool last);
    void decodeIconv(bool last);
    std::string advise(std::string_view buffered) const;

    struct IconvCloser {
        void operator()(void* converter) const;
    };

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::string m_path;
    std::string m_name;
    std::string m_error;
    std::string m_problem;
    std::string m_encoding; // the name an iconv decoder was opened for
    std::unique_ptr<void, IconvCloser> m_iconv;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_invalid = false; // bytes that are not text in the encoding stated: decoding stopped there
    bool m_readsCanWait = false; // a pipe or a terminal, not a file on disk
    Decode m_decode = Decode::None;
    const char* m_utf16 = "";
    std::vector<char> m_raw; // bytes read but not yet decoded
    std::size_t m_rawEnd = 0;
};

inline const InputFile::Encoding InputFile::Encoding::Utf8 { "utf-8" };
inline const InputFile::Encoding InputFile::Encoding::Windows1252 { "windows-1252" };
inline const InputFile::Encoding InputFile::Encoding::Latin1 { "latin1" };

} // namespace gini
