// gini-report: the window's report screens for every year of a data file at once, or one CSV
// row a year.

#include "report.h"
#include "yearcount.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int ExitDataError = 1;
constexpr int ExitUsageError = 2;

const char* const Description = R"(Measures the seasonality of a monthly series by the Gini coefficient.

For every year of FILE it prints the three report screens of the Gini Coefficient
window: the months ranked in ascending order of their values, the cumulative
percentage shares of the ranked months, and the year's Gini coefficient. Each
screen is followed by a line holding only a form feed, so the output prints as
one page a screen.

The data file holds the monthly values of consecutive years, twelve for each
year, January to December, years one after another, and nothing else: no header,
no year numbers, no month names. Values are plain decimal numbers (digits, a minus
sign in front of a negative value, a period before the decimals) separated by
commas or line ends; blanks and tabs around a value and empty lines are ignored,
but a blank inside a value is an error. For example, one year a line:

  112,118,132,129,121,135,148,148,136,119,104,118
  115,126,141,135,125,149,170,170,158,133,114,140

Exit status: 0 on success, 1 on a data error (reported on standard error with
the file, line, field and offending text, after the years before it have been
printed), 2 on a usage error.)";

// The file name exactly as given: Qt decodes arguments as UTF-8, which loses a name in another
// encoding, so the bytes are taken from argv itself.
std::string rawArgument(int argc, char* argv[], const QString& decoded)
{
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == decoded)
            return argv[i];
    }
    return QFile::encodeName(decoded).toStdString();
}

int usageError(const QString& message)
{
    std::fprintf(stderr, "gini-report: %s\nTry 'gini-report --help'.\n", qPrintable(message));
    return ExitUsageError;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("gini-report");
    QCoreApplication::setApplicationVersion(QStringLiteral(GINI_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption yearsOption("years",
        "Analyse the first N years only. N is read as the window reads its years question: the number it begins "
        "with, so 2.5 gives 2 years and a word gives none. Without it, every year in the file is analysed.",
        "N");
    const QCommandLineOption csvOption("csv",
        "Print one CSV row a year instead of the screens: year number, year total, Gini coefficient, the twelve "
        "cumulative percentages, and the lowest and highest month.");
    parser.addOption(yearsOption);
    parser.addOption(csvOption);
    parser.addPositionalArgument("FILE", "The monthly data file.");

    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption) || parser.isSet("help-all")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("gini-report %s\n", GINI_VERSION);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return usageError(files.isEmpty() ? "no data file given" : "give one data file only");

    gini::ReportOptions options;
    if (parser.isSet(yearsOption))
        options.YearCount = gini::YearCountFromAnswer(parser.value(yearsOption).toStdString());
    options.format = parser.isSet(csvOption) ? gini::ReportFormat::Csv : gini::ReportFormat::Screens;
    options.flushEachYear = isatty(fileno(stdout));

    std::string error;
    const bool ok = gini::WriteReport(rawArgument(argc, argv, files.front()), options, stdout, error);
    std::fflush(stdout);
    if (!ok) {
        std::fprintf(stderr, "gini-report: %s\n", error.c_str());
        return ExitDataError;
    }
    if (std::ferror(stdout)) {
        std::perror("gini-report: cannot write the report");
        return ExitDataError;
    }
    return 0;
}
