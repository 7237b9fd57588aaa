#include "outputfile.h"
#include "report.h"

namespace gini {

bool WriteReportFile(const std::string& path, const ReportOptions& options, const std::string& outPath,
    std::string& error, const NoticeHandler& onNotice, ReportInput* input)
{
    OutputFile out;
    if (!out.Open(outPath, error))
        return false;
    // The report's own error comes first: a write error after it says less.
    if (!WriteReport(path, options, out.Stream(), error, onNotice, input))
        return false;
    return out.Commit(error);
}

} // namespace gini
