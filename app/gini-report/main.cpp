// gini-report: the window's report screens for every year of a data file at once, or one CSV
// row, one table line or one JSON object a year, with seasonality indices beside the Gini
// coefficient when asked for; the report page and its charts through the pages module.

#include "options.h"
#include "pagesloader.h"
#include "reporttext.h"
#include "version.h"

#include <QCoreApplication>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

void tell(const std::string& message) { std::fprintf(stderr, "gini-report: %s\n", message.c_str()); }

int writeReport(const gini::ReportCommand& command)
{
    std::string error;
    if (command.report.explain) {
        if (!gini::ExplainReading(command.dataPath, command.report, stdout, error)) {
            tell(error);
            return gini::ExitDataError;
        }
        return gini::ExitSuccess;
    }
    gini::ReportInput read;
    const bool ok = command.outPath.empty()
        ? gini::WriteReport(command.dataPath, command.report, stdout, error, tell, &read)
        : gini::WriteReportFile(command.dataPath, command.report, command.outPath, error, tell, &read);
    if (!ok) {
        tell(error);
        return gini::ExitDataError;
    }
    // How many years each series gave, so that gaps are not passed over in silence.
    for (const gini::SeriesSummary& series : read.series)
        tell(gini::Printable(series.Name) + ": " + std::to_string(series.Analysed)
            + (series.Analysed == 1 ? " year" : " years") + " analysed, " + std::to_string(series.Skipped)
            + " skipped for gaps");
    return gini::ExitSuccess;
}

// A standard stream the caller closed (<&-, >&-) would be the first file this program opens:
// "standard input" would read it, or the report would be written into it. Each closed one is
// held by /dev/null, opened read-only so that a write to it fails. True when it was closed.
bool holdClosed(int descriptor)
{
    if (::fcntl(descriptor, F_GETFD) != -1)
        return false;
    const int held = ::open("/dev/null", O_RDONLY);
    if (held >= 0 && held != descriptor) {
        ::dup2(held, descriptor);
        ::close(held);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool inputClosed = holdClosed(STDIN_FILENO);
    holdClosed(STDOUT_FILENO);
    holdClosed(STDERR_FILENO);
    // Held by pointer: --html and --chart let it go before their module makes a GUI application.
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("gini-report");
    QCoreApplication::setApplicationVersion(QStringLiteral(GINI_VERSION));
    gini::ReportCommand command;
    QString error;
    switch (gini::ParseReportCommand(argc, argv, command, error)) {
    case gini::Parsed::Done:
        return gini::ExitSuccess;
    case gini::Parsed::UsageError:
        std::fprintf(stderr, "gini-report: %s\nTry 'gini-report --help'.\n", qPrintable(error));
        return gini::ExitUsageError;
    case gini::Parsed::Run:
        break;
    }
    if (inputClosed && command.dataPath == "-") {
        tell("standard input is closed: give a data file by its name, or pipe the data to -");
        return gini::ExitDataError;
    }
    return command.page ? gini::RunPagesModule(*command.page, app) : writeReport(command);
}
