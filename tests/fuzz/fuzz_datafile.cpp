// The data-file reader on any bytes: no crash, hang or sanitizer report, finite values only, End
// and Failed stick, and every message names the place and escapes what a terminal would act on.

#include "datafile.h"
#include "fuzzfile.h"

#include <cmath>
#include <cstdio>

namespace {

bool printable(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile input;
    const std::string& path = input.Write(data, size);

    gini::DataFile file;
    FUZZ_CHECK(file.Open(path));
    long long values = 0;
    double value = 0;
    gini::DataFile::Read read;
    for (;;) {
        // Asks whether another year begins after every twelve values, as the batch report does.
        if (values > 0 && values % 12 == 0 && file.AtEnd()) {
            read = file.ReadField(value);
            FUZZ_CHECK(read == gini::DataFile::Read::End);
            break;
        }
        read = file.ReadField(value);
        if (read != gini::DataFile::Read::Value)
            break;
        FUZZ_CHECK(std::isfinite(value));
        ++values;
        FUZZ_CHECK(file.ValuesRead() == values);
        FUZZ_CHECK(file.Error().empty());
        FUZZ_CHECK(values <= static_cast<long long>(size));
    }
    FUZZ_CHECK(file.ReadField(value) == read);
    FUZZ_CHECK(file.ValuesRead() == values);
    FUZZ_CHECK(file.AtEnd() == (read == gini::DataFile::Read::End));
    const std::string& error = file.Error();
    FUZZ_CHECK(printable(error));
    if (read == gini::DataFile::Read::End) {
        FUZZ_CHECK(error.rfind(path + ": the file ends after " + std::to_string(values) + " value", 0) == 0);
    } else {
        long long line = 0;
        long long field = 0;
        FUZZ_CHECK(error.rfind(path + ": line ", 0) == 0);
        FUZZ_CHECK(std::sscanf(error.c_str() + path.size(), ": line %lld, field %lld: ", &line, &field) == 2);
        FUZZ_CHECK(line >= 1 && field >= 1 && line <= static_cast<long long>(size) + 1);
    }
    return 0;
}
