#include "inputfile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <iconv.h>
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

    const auto NoConverter = reinterpret_cast<iconv_t>(-1); // what iconv_open returns for an unknown name

    // Bytes as messages quote them: printable ASCII as it is, anything else as \xNN.
    std::string quoteBytes(std::string_view bytes)
    {
        static constexpr char hex[] = "0123456789abcdef";
        std::string quoted = "\"";
        for (const char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
                quoted += ch;
            } else {
                quoted += "\\x";
                quoted += hex[c >> 4];
                quoted += hex[c & 0xf];
            }
        }
        return quoted + '"';
    }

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

    // The encodings a file that is not UTF-8 is most often in, the multibyte ones first: a
    // single-byte encoding reads almost any bytes, so it says least.
    struct Common {
        const char* name;
        bool multibyte;
    };
    constexpr std::array<Common, 10> CommonEncodings = { { { "shift_jis", true }, { "gb18030", true },
        { "euc-jp", true }, { "big5", true }, { "euc-kr", true }, { "windows-1252", false }, { "iso-8859-2", false },
        { "windows-1250", false }, { "windows-1251", false }, { "koi8-r", false } } };

    enum class Kind { Other, AsciiLetter, Latin, Cyrillic, Han, Kana, Hangul, HalfKana, Sign, Odd };

    Kind kindOf(char32_t c)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return Kind::AsciiLetter;
        if (c < 0x80)
            return c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? Kind::Odd : Kind::Other;
        if (c < 0xA0 || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD)
            return Kind::Odd; // C1 controls, private use, what a decoder put for nothing assigned
        if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7)
            return Kind::Latin;
        if (c >= 0x400 && c <= 0x4FF)
            return Kind::Cyrillic;
        if (c >= 0xFF61 && c <= 0xFF9F)
            return Kind::HalfKana;
        if (c >= 0x3040 && c <= 0x30FF)
            return Kind::Kana;
        if ((c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF))
            return Kind::Hangul;
        if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
            return Kind::Han;
        return Kind::Sign;
    }

    // Signs that text in a single-byte encoding holds; the rest of what such an encoding has
    // (box drawing, accents on their own) is what bytes of another encoding turn into.
    bool usualSign(char32_t c)
    {
        static constexpr char32_t usual[] = { 0xA0, 0xA3, 0xA7, 0xAB, 0xB0, 0xB1, 0xB2, 0xB3, 0xB5, 0xB7, 0xBB, 0xBD,
            0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2030, 0x20AC, 0x2116 };
        return std::find(std::begin(usual), std::end(usual), c) != std::end(usual);
    }

    bool isUpper(char32_t c)
    {
        if (c < 0x80)
            return c >= 'A' && c <= 'Z';
        if (c >= 0xC0 && c <= 0xDE)
            return true;
        if (c >= 0x100 && c <= 0x17F)
            return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) ? c % 2 == 1 : c % 2 == 0 && c != 0x138;
        return c >= 0x400 && c <= 0x42F;
    }

    // Letters that mark text in the languages of one encoding (and not the others' bytes read as it).
    bool typicalLetter(const char* encoding, char32_t c)
    {
        if (c < 0x80)
            return false;
        const std::string_view name(encoding);
        std::u32string_view letters;
        if (name == "windows-1252")
            letters = U"àâäçèéêëîïôöùûüßñøåæœÀÂÄÇÈÉÊËÎÏÔÖÙÛÜÑØÅÆŒ";
        else if (name == "iso-8859-2" || name == "windows-1250")
            letters = U"ąćčďęěłńňőřśšťůűźżžĺľŕĄĆČĎĘĚŁŃŇŐŘŚŠŤŮŰŹŻŽ";
        else if (name == "windows-1251" || name == "koi8-r")
            return c >= 0x410 && c <= 0x44F;
        else if (name == "shift_jis" || name == "euc-jp")
            return c >= 0x3040 && c <= 0x30FF;
        else if (name == "euc-kr")
            return c >= 0xAC00 && c <= 0xD7AF;
        return letters.find(c) != std::u32string_view::npos;
    }

    // How one encoding reads the bytes: whether it reads them at all (`clean`), and whether what
    // it makes of them looks like text (`plausible`): no control or unassigned character, and
    // words of one script whose letters are not mixed up in case.
    class Fit {
    public:
        explicit Fit(const Common& common)
            : m_common(common)
            , m_converter(::iconv_open("WCHAR_T", common.name))
        {
            m_clean = m_converter != NoConverter;
        }
        ~Fit()
        {
            if (m_converter != NoConverter)
                ::iconv_close(m_converter);
        }
        Fit(const Fit&) = delete;
        Fit& operator=(const Fit&) = delete;

        const Common& Encoding() const { return m_common; }
        bool Plausible() const { return m_clean && m_plausible; }
        long long Typical() const { return m_typical; }

        // `last`: the bytes end here; else a character cut off waits for the next block.
        void Feed(std::string_view bytes, bool last)
        {
            // Nothing read later makes a text that is not one plausible again.
            if (!Plausible())
                return;
            m_carry.append(bytes);
            char* in = m_carry.data();
            std::size_t inLeft = m_carry.size();
            while (inLeft > 0) {
                // Between characters an ASCII byte is itself in each of these encodings: most of
                // a file of numbers goes by without iconv.
                if (static_cast<unsigned char>(*in) < 0x80) {
                    takeAscii(*in);
                    ++in;
                    --inLeft;
                    continue;
                }
                // One character at a time (no character of these encodings is longer than four
                // bytes or makes more than four code points).
                std::array<wchar_t, 4> out;
                char* to = reinterpret_cast<char*>(out.data());
                std::size_t outLeft = sizeof(out);
                char* from = in;
                const std::size_t window = std::min<std::size_t>(inLeft, 4);
                std::size_t windowLeft = window;
                ::iconv(m_converter, &from, &windowLeft, &to, &outLeft);
                const int why = errno;
                const auto count = static_cast<std::size_t>(reinterpret_cast<wchar_t*>(to) - out.data());
                for (std::size_t i = 0; i < count; ++i)
                    take(static_cast<char32_t>(out[i]));
                const std::size_t used = window - windowLeft;
                in += used;
                inLeft -= used;
                if (used > 0)
                    continue;
                if (why == EINVAL && window == inLeft && !last)
                    break;
                m_clean = false;
                return;
            }
            m_carry.erase(0, m_carry.size() - inLeft);
        }
        void Finish(bool complete)
        {
            Feed({}, complete);
            take(' ');
        }

    private:
        void takeAscii(char c)
        {
            // A digit, a blank or a mark outside any word changes nothing.
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (!letter && (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') && c != 0x7f && m_length == 0
                && m_previous == Kind::Other && m_beforePrevious == Kind::Other) {
                m_beforeSign = static_cast<char32_t>(c);
                return;
            }
            take(static_cast<char32_t>(c));
        }

        void take(char32_t c)
        {
            const Kind kind = kindOf(c);
            const bool letter = kind != Kind::Other && kind != Kind::Sign && kind != Kind::Odd;
            if (kind == Kind::Odd || (kind == Kind::Sign && !m_common.multibyte && !usualSign(c)))
                m_plausible = false;
            if (typicalLetter(m_common.name, c))
                ++m_typical;
            if (m_common.multibyte) {
                // A lone ideograph against a Latin letter, half-width katakana against either,
                // Hangul against ideographs or kana: the bytes of another text read as pairs.
                const auto cjk = [](Kind k) { return k == Kind::Han || k == Kind::Kana || k == Kind::Hangul; };
                const auto meet
                    = [&](auto a, auto b) { return (a(kind) && b(m_previous)) || (b(kind) && a(m_previous)); };
                const auto is = [](Kind wanted) { return [wanted](Kind k) { return k == wanted; }; };
                const auto european = [](Kind k) { return k == Kind::Latin || k == Kind::Cyrillic; };
                if (cjk(m_previous) && !cjk(kind) && !cjk(m_beforePrevious)
                    && (kind == Kind::AsciiLetter || m_beforePrevious == Kind::AsciiLetter))
                    m_plausible = false;
                if (meet(is(Kind::HalfKana), cjk) || meet(is(Kind::HalfKana), is(Kind::AsciiLetter))
                    || meet(is(Kind::Hangul), is(Kind::Han)) || meet(is(Kind::Hangul), is(Kind::Kana))
                    || meet(european, cjk))
                    m_plausible = false;
            } else if (letter) {
                // A sign between letters ("Miesi\u00b1c"): a letter of another encoding.
                if (m_previous == Kind::Sign && m_beforeSign != 0x2019 && m_beforeSign != 0xB7
                    && m_beforePrevious != Kind::Other && m_beforePrevious != Kind::Sign
                    && m_beforePrevious != Kind::Odd)
                    m_plausible = false;
                m_ascii = m_ascii || kind == Kind::AsciiLetter;
                m_latin = m_latin || kind == Kind::Latin;
                m_cyrillic = m_cyrillic || kind == Kind::Cyrillic;
                m_run = kind == Kind::AsciiLetter ? 0 : m_run + 1;
                m_longestRun = std::max(m_longestRun, m_run);
                m_mixedCase = m_mixedCase || (m_lower && isUpper(c));
                m_lower = m_lower || !isUpper(c);
                ++m_length;
            } else {
                endWord();
            }
            m_beforePrevious = m_previous;
            m_previous = kind;
            m_beforeSign = c;
        }

        // A word of a single-byte text: Cyrillic alone, or Latin letters with no more than two
        // accented ones in a row among plain ones, in one case or capitalised.
        void endWord()
        {
            if (m_latin || m_cyrillic) {
                if ((m_cyrillic && (m_ascii || m_latin)) || (m_latin && !m_ascii && m_length > 1)
                    || (m_latin && m_longestRun > 2) || m_mixedCase)
                    m_plausible = false;
            }
            m_ascii = m_latin = m_cyrillic = m_lower = m_mixedCase = false;
            m_run = m_longestRun = m_length = 0;
        }

        const Common& m_common;
        iconv_t m_converter;
        bool m_clean = true;
        bool m_plausible = true;
        long long m_typical = 0;
        std::string m_carry;
        Kind m_previous = Kind::Other;
        Kind m_beforePrevious = Kind::Other;
        char32_t m_beforeSign = 0; // the character before this one
        bool m_ascii = false, m_latin = false, m_cyrillic = false, m_lower = false, m_mixedCase = false;
        int m_run = 0, m_longestRun = 0, m_length = 0;
    };

    // "give --encoding shift_jis (or gb18030)": the common encodings that read the bytes as text,
    // the multibyte ones first, then those that find more of their languages' letters. One that
    // reads the bytes without a fault but not as text (windows-1252 reads nearly anything; KOI8-R
    // reads anything) is not named.
    // `read` hands on the bytes block by block, an empty block at the end; `complete` is false
    // when they stop short of the file's end (a pipe's buffer), where a character may be cut off.
    template <class Read> std::string adviseEncoding(Read read, bool complete, const std::string& stated)
    {
        std::vector<std::unique_ptr<Fit>> fits;
        for (const Common& common : CommonEncodings) {
            if (common.name != stated)
                fits.push_back(std::make_unique<Fit>(common));
        }
        for (;;) {
            const std::string_view block = read();
            const bool any = std::any_of(fits.begin(), fits.end(), [](const auto& fit) { return fit->Plausible(); });
            if (block.empty() || !any)
                break;
            for (const auto& fit : fits)
                fit->Feed(block, false);
        }
        for (const auto& fit : fits)
            fit->Finish(complete);
        const auto before = [](const std::unique_ptr<Fit>& a, const std::unique_ptr<Fit>& b) {
            if (a->Encoding().multibyte != b->Encoding().multibyte)
                return a->Encoding().multibyte;
            return a->Typical() > b->Typical();
        };
        std::stable_sort(fits.begin(), fits.end(), before);
        std::vector<const char*> names;
        for (const auto& fit : fits) {
            if (fit->Plausible())
                names.push_back(fit->Encoding().name);
        }
        if (names.empty()) {
            std::string tried;
            for (const Common& common : CommonEncodings)
                tried += std::string(tried.empty() ? "" : ", ") + common.name;
            return std::string("no common encoding (") + tried + ") reads "
                + (complete ? "the file" : "the text read so far")
                + " as text: --encoding names the one it is in, any that iconv converts";
        }
        std::string advice = std::string("give --encoding ") + names.front();
        constexpr std::size_t MostNamed = 4;
        for (std::size_t i = 1; i < names.size() && i < MostNamed; ++i)
            advice += std::string(i == 1 ? " (or " : ", ") + names[i];
        if (names.size() > 1)
            advice += ')';
        return advice;
    }

} // namespace

void InputFile::IconvCloser::operator()(void* converter) const { ::iconv_close(static_cast<iconv_t>(converter)); }

std::optional<InputFile::Encoding> InputFile::Encoding::Named(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "utf-8" || lower == "utf8")
        return Utf8;
    if (lower == "windows-1252" || lower == "cp1252")
        return Windows1252;
    if (lower == "latin1" || lower == "iso-8859-1")
        return Latin1;
    // iconv's "//IGNORE" and "//TRANSLIT" would drop or replace what the encoding does not have.
    if (lower.empty() || lower.find('/') != std::string::npos)
        return std::nullopt;
    const iconv_t converter = ::iconv_open("UTF-8", lower.c_str());
    if (converter == NoConverter)
        return std::nullopt;
    ::iconv_close(converter);
    return Encoding { std::string(name) };
}

InputFile::InputFile() = default;
InputFile::~InputFile() = default;

std::size_t InputFile::BufferSize() { return ReaderBuffer; }

std::string InputFile::NameOf(const std::string& path) { return path == "-" ? "standard input" : path; }

bool InputFile::Open(const std::string& path, Encoding encoding, bool decodeUtf16)
{
    Close();
    m_path = path;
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
    if (!Fill() && m_failed) {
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
    } else if (encoding == Encoding::Utf8) {
        return true;
    } else {
        const iconv_t converter = ::iconv_open("UTF-8", encoding.Name.c_str());
        if (converter == NoConverter) {
            m_error = "cannot read \"" + m_name + "\": iconv does not convert from " + encoding.Name;
            m_file.reset();
            return false;
        }
        m_iconv.reset(converter);
        m_encoding = encoding.Name;
        m_decode = Decode::Iconv;
    }
    // What was read goes through the decoder from now on.
    m_raw.assign(
        m_buffer.begin() + static_cast<std::ptrdiff_t>(mark), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_end));
    m_rawEnd = m_raw.size();
    m_raw.resize(ReaderBuffer);
    m_pos = m_end = 0;
    if (!Fill() && m_failed) {
        m_file.reset();
        return false;
    }
    return true;
}

void InputFile::Close()
{
    m_file.reset();
    m_iconv.reset();
    m_encoding.clear();
    m_path.clear();
    m_problem.clear();
    m_invalid = false;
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

bool InputFile::Failed() const { return m_file && (m_failed || m_invalid); }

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
            m_problem = std::string("cannot read: ") + std::strerror(errno);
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
    if (m_decode == Decode::Iconv) {
        decodeIconv(last);
        return;
    }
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

std::string InputFile::EncodingAdvice() const { return advise({ m_buffer.data(), m_end }); }

std::string InputFile::advise(std::string_view buffered) const
{
    std::error_code status;
    if (m_path != "-" && std::filesystem::is_regular_file(m_path, status)) {
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(m_path.c_str(), "rb"));
        if (file) {
            std::vector<char> block(64 * 1024);
            bool first = true;
            return adviseEncoding(
                [&]() -> std::string_view {
                    const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
                    const std::string_view read(block.data(), got);
                    // A UTF-8 byte-order mark is no text of another encoding.
                    const bool mark = first && read.substr(0, 3) == "\xEF\xBB\xBF";
                    first = false;
                    return read.substr(mark ? 3 : 0);
                },
                true, m_encoding);
        }
    }
    bool first = true;
    return adviseEncoding(
        [&]() -> std::string_view {
            const std::string_view read = first ? buffered : std::string_view();
            first = false;
            return read;
        },
        false, m_encoding);
}

// The raw bytes through iconv, as far as the buffer has room. A character cut off by the read
// (EINVAL) waits for the next one; at the file's end, or at bytes the encoding does not have
// (EILSEQ), the text stops: what came before is read, then Failed() says why.
void InputFile::decodeIconv(bool last)
{
    if (m_invalid)
        return;
    char* in = m_raw.data();
    std::size_t inLeft = m_rawEnd;
    char* out = m_buffer.data() + m_end;
    std::size_t outLeft = m_buffer.size() - m_end;
    const auto converter = static_cast<iconv_t>(m_iconv.get());
    const std::size_t done = inLeft == 0 ? 0 : ::iconv(converter, &in, &inLeft, &out, &outLeft);
    const int why = errno;
    m_end = static_cast<std::size_t>(out - m_buffer.data());
    const std::size_t used = m_rawEnd - inLeft;
    if (done == static_cast<std::size_t>(-1) && (why == EILSEQ || (why == EINVAL && last))) {
        m_invalid = true;
        // The bytes from the first that is not read, enough to show a character of any encoding.
        const std::string bytes(in, std::min<std::size_t>(inLeft, 4));
        m_problem = quoteBytes(bytes) + (why == EINVAL ? " at the file's end" : "") + " is not " + m_encoding
            + " text (--encoding " + m_encoding + "); " + advise({ in, inLeft });
    }
    std::memmove(m_raw.data(), m_raw.data() + used, m_rawEnd - used);
    m_rawEnd -= used;
}

} // namespace gini
