// The batch report, in each of its formats, on any data file: no crash, hang or sanitizer report;
// a failure always comes with a message; a CSV report begins with the header of the layout read;
// and no "nan" or "inf" ever reaches a number. The input's first byte chooses the options, the
// rest is the data file.

#include "fuzzfile.h"
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool holdsNonFinite(std::string_view text)
{
    for (const char* word : { "nan", "inf", "NAN", "INF", "NaN", "Inf" }) {
        if (text.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

// Each field of a CSV report as it stands in the text, quotes and all, with its place in its record
// (from 0). A word is in a field's text as it stands exactly when it is in the field read (RFC 4180
// only halves doubled quotes), so nothing is copied: a short file with far-apart dates has a report
// of a million gap years.
template <class Visit> void forEachCsvField(std::string_view text, Visit&& visit)
{
    std::size_t start = 0;
    std::size_t place = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ',' || c == '\n')) {
            visit(text.substr(start, i - start), place);
            start = i + 1;
            place = c == ',' ? place + 1 : 0;
        }
    }
}

} // namespace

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
        options.reading.YearCount = ((choice >> 2) - 34) / 2.0;
    const std::string& path = input.Write(data + 1, size - 1);

    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    FUZZ_CHECK(out);
    std::string error;
    gini::ReportInput read;
    const bool written = gini::WriteReport(path, options, out, error, {}, &read);
    FUZZ_CHECK(std::fclose(out) == 0);
    const std::string output(text, length);
    std::free(text);

    FUZZ_CHECK(written == error.empty());
    // A dated file or a table names its series, and a name ("Inflation") may hold any text: it
    // stands first in a CSV row and on a screen's "  SERIES" line, and is left out of the check.
    const bool series = read.kind != gini::InputKind::Plain;
    if (options.format == gini::ReportFormat::Csv) {
        if (written)
            FUZZ_CHECK(output.rfind(series ? "series,year,total,gini," : "year,total,gini,", 0) == 0);
        const bool named = output.rfind("series,", 0) == 0;
        forEachCsvField(output, [named](std::string_view field, std::size_t place) {
            if (place > 0 || !named)
                FUZZ_CHECK(!holdsNonFinite(field));
        });
    } else {
        std::string_view rest = output;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view line = rest.substr(0, end);
            if (line.rfind("  SERIES ", 0) != 0)
                FUZZ_CHECK(!holdsNonFinite(line));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    return 0;
}
