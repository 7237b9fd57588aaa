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

void tell(const std::string& message, std::FILE* to = stderr)
{
    std::fprintf(to, "gini-report: %s\n", message.c_str());
}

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
    // How many years each series gave, so that gaps are not passed over in silence: told once the
    // report is whole, and set aside in a temporary file until then, so that a file of a million
    // series read one at a time keeps none of them in memory.
    const auto counts = [](const gini::SeriesSummary& series) {
        return gini::Printable(series.Name) + ": " + std::to_string(series.Analysed)
            + (series.Analysed == 1 ? " year" : " years") + " analysed, " + std::to_string(series.Skipped)
            + " skipped for gaps";
    };
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> aside(std::tmpfile(), std::fclose);
    bool setAside = true;
    gini::ReportOptions report = command.report;
    if (aside)
        report.reading.onSeriesEnd = [&](const gini::SeriesSummary& series) {
            tell(counts(series), aside.get());
            setAside = !std::ferror(aside.get());
        };
    const auto told = [](const std::string& notice) { tell(notice); };
    gini::ReportInput read;
    const bool ok = command.outPath.empty()
        ? gini::WriteReport(command.dataPath, report, stdout, error, told, &read)
        : gini::WriteReportFile(command.dataPath, report, command.outPath, error, told, &read);
    if (!ok) {
        tell(error);
        return gini::ExitDataError;
    }
    if (aside && (!setAside || std::fflush(aside.get()) != 0 || std::fseek(aside.get(), 0, SEEK_SET) != 0)) {
        tell("the count of years of each series could not be set aside in a temporary file (the report itself is "
             "whole)");
        return gini::ExitDataError;
    }
    for (const gini::SeriesSummary& series : read.series)
        tell(counts(series));
    if (aside) {
        char block[1 << 16];
        std::size_t size = 0;
        while ((size = std::fread(block, 1, sizeof block, aside.get())) > 0)
            std::fwrite(block, 1, size, stderr);
    }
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
