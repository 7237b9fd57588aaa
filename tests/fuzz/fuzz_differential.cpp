// The reader, field by field and year by year as the batch report reads it, against a second parser
// with none of the reader's streaming: the whole input split into lines, the lines into fields.
// Both must read the same values, bit for bit, and stop at the same field: at the file's end, or
// failing on the same line and field. Where they disagree, the README decides which is wrong.

#include "datafile.h"
#include "fuzzfile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Outcome {
    std::vector<double> values;
    bool failed = false; // otherwise the file ended
    long long line = 0; // of the failure
    long long field = 0;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "Digits, a minus sign in front of a negative value, a period before the decimals"; at least
// one digit.
bool plainDecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    std::size_t digits = 0;
    std::size_t points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

Outcome reference(std::string_view file)
{
    Outcome outcome;
    if (file.substr(0, 3) == "\xEF\xBB\xBF")
        file.remove_prefix(3);
    long long line = 0;
    while (!file.empty()) {
        // LF, CRLF and a lone CR each end a line.
        const std::size_t end = file.find_first_of("\r\n");
        std::string_view text = file.substr(0, end);
        if (end == std::string_view::npos)
            file = {};
        else
            file.remove_prefix(end + (file.substr(end, 2) == "\r\n" ? 2 : 1));
        ++line;
        if (trimmed(text).empty())
            continue; // an empty line
        long long field = 0;
        for (;;) {
            ++field;
            const std::size_t comma = text.find(',');
            const std::string_view value = trimmed(text.substr(0, comma));
            bool good = !value.empty() && value.size() <= 1024 && plainDecimal(value);
            double number = 0;
            if (good) {
                const std::string copy(value);
                errno = 0;
                number = std::strtod(copy.c_str(), nullptr);
                // Too large for a double is an error; too small reads as the nearest double.
                good = !std::isinf(number);
            }
            if (!good) {
                outcome.failed = true;
                outcome.line = line;
                outcome.field = field;
                return outcome;
            }
            outcome.values.push_back(number);
            if (comma == std::string_view::npos)
                break;
            text.remove_prefix(comma + 1);
        }
    }
    return outcome;
}

// How the reading ended: at the file's end, or failing at the line and field its message names.
void ended(const gini::DataFile& file, gini::DataFile::Read read, const std::string& path, Outcome& outcome)
{
    outcome.failed = read == gini::DataFile::Read::Failed;
    if (outcome.failed) {
        const std::string& error = file.Error();
        FUZZ_CHECK(
            std::sscanf(error.c_str() + path.size(), ": line %lld, field %lld: ", &outcome.line, &outcome.field) == 2);
    }
}

Outcome reader(const std::string& path)
{
    Outcome outcome;
    gini::DataFile file;
    FUZZ_CHECK(file.Open(path));
    double value = 0;
    gini::DataFile::Read read;
    while ((read = file.ReadField(value)) == gini::DataFile::Read::Value)
        outcome.values.push_back(value);
    ended(file, read, path, outcome);
    return outcome;
}

// The same read as the batch report reads it: twelve values at a time, by the year's own way.
Outcome readerByYears(const std::string& path)
{
    Outcome outcome;
    gini::DataFile file;
    FUZZ_CHECK(file.Open(path));
    gini::MonthValues year {};
    gini::DataFile::Read read;
    while ((read = file.ReadYear(year)) == gini::DataFile::Read::Value)
        outcome.values.insert(outcome.values.end(), year.begin(), year.end());
    // The values of a year cut short by the end or a fault were read all the same.
    const auto partial = static_cast<std::size_t>(file.ValuesRead()) - outcome.values.size();
    FUZZ_CHECK(partial < year.size());
    outcome.values.insert(outcome.values.end(), year.begin(), year.begin() + static_cast<std::ptrdiff_t>(partial));
    ended(file, read, path, outcome);
    return outcome;
}

void report(const char* what, const Outcome& expected, const Outcome& actual)
{
    std::fprintf(stderr,
        "%s: the README's reading has %zu values and %s at line %lld, field %lld; the reader %zu values and %s at line "
        "%lld, field %lld\n",
        what, expected.values.size(), expected.failed ? "fails" : "ends", expected.line, expected.field,
        actual.values.size(), actual.failed ? "fails" : "ends", actual.line, actual.field);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile input;
    const Outcome expected = reference(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string& path = input.Write(data, size);
    for (const Outcome& actual : { reader(path), readerByYears(path) }) {
        if (expected.values.size() != actual.values.size())
            report("a different number of values", expected, actual);
        for (std::size_t i = 0; i < expected.values.size(); ++i) {
            if (std::memcmp(&expected.values[i], &actual.values[i], sizeof(double)) != 0) {
                std::fprintf(
                    stderr, "value %zu: %.17g expected, %.17g read\n", i + 1, expected.values[i], actual.values[i]);
                report("a different value", expected, actual);
            }
        }
        if (expected.failed != actual.failed || expected.line != actual.line || expected.field != actual.field)
            report("a different end", expected, actual);
    }
    return 0;
}
