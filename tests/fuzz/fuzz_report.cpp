// The batch report, in each of its formats, on any data file: no crash, hang or sanitizer report;
// a failure always comes with a message; and no "nan" or "inf" ever reaches the output. The
// input's first byte chooses the options, the rest is the data file.

#include "fuzzfile.h"
#include "report.h"

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static FuzzFile input;
    const std::uint8_t choice = data[0];
    gini::ReportOptions options;
    options.format = choice & 1 ? gini::ReportFormat::Csv : gini::ReportFormat::Screens;
    options.flushEachYear = (choice & 2) != 0;
    // Half the inputs read every year; the others a count from -1 to 14.5 in steps of a half.
    if (choice >= 128)
        options.YearCount = ((choice >> 2) - 34) / 2.0;
    const std::string& path = input.Write(data + 1, size - 1);

    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    FUZZ_CHECK(out);
    std::string error;
    const bool written = gini::WriteReport(path, options, out, error);
    FUZZ_CHECK(std::fclose(out) == 0);
    const std::string output(text, length);
    std::free(text);

    FUZZ_CHECK(written == error.empty());
    for (const char* word : { "nan", "inf", "NAN", "INF", "NaN", "Inf" })
        FUZZ_CHECK(output.find(word) == std::string::npos);
    if (written && options.format == gini::ReportFormat::Csv)
        FUZZ_CHECK(output.rfind("year,total,gini,", 0) == 0);
    return 0;
}
