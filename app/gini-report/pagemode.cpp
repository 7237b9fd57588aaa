#include "pagemode.h"

#include "pagerequest.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

#include <cstdio>

namespace gini {
namespace {

    constexpr int ExitDataError = 1;
    constexpr int ExitUsageError = 2;

    int usageError(const QString& message)
    {
        std::fprintf(stderr, "gini-report: %s\nTry 'gini-report --help'.\n", qPrintable(message));
        return ExitUsageError;
    }

    int dataError(const QString& message)
    {
        std::fprintf(stderr, "gini-report: %s\n", qPrintable(message));
        return ExitDataError;
    }

    std::optional<QSize> chartSize(const QString& text)
    {
        static const QRegularExpression pattern("^([0-9]{1,6})x([0-9]{1,6})$");
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        const int width = match.captured(1).toInt();
        const int height = match.captured(2).toInt();
        if (width < 1 || height < 1 || width > MaxChartSide || height > MaxChartSide
            || static_cast<long long>(width) * height > MaxChartArea)
            return std::nullopt;
        return QSize(width, height);
    }

    // Beside the executable (the build tree), then where it is installed.
    QStringList moduleCandidates()
    {
        const QString dir = QCoreApplication::applicationDirPath();
        return { QDir(dir).filePath(GINI_PAGES_MODULE),
            QDir::cleanPath(dir + "/" GINI_PAGES_MODULE_DIR "/" GINI_PAGES_MODULE) };
    }

} // namespace

void AddPageOptions(QCommandLineParser& parser)
{
    parser.addOption({ "html",
        "Write the report page instead: one self-contained HTML file (no script, nothing fetched) with, for each "
        "series, the Gini coefficient across the years, the Lorenz curves, the month profile, a table of every year "
        "with the seasonality indices and the screens of each year. Needs -o." });
    parser.addOption({ "chart",
        "Write one chart of the page as an image instead: lorenz, trend or profile, for one series (--series NAME "
        "when the file holds several). SVG or PNG by the extension of the -o file.",
        "NAME" });
    parser.addOption({ { "o", "output" },
        "With --html or --chart: the file to write. It is written under a temporary name beside it and renamed "
        "when complete, so a failed run leaves an older file as it was.",
        "FILE" });
    parser.addOption({ "size",
        "With --chart: the chart's size in pixels, WIDTHxHEIGHT, each from 1 to 8192 and 16 million pixels at "
        "most; a PNG has twice the pixels. Default 1200x800.",
        "WxH" });
    // The series option of the other layouts picks the chart's series too; added here only when no
    // option of that name is there yet (adding it twice would warn on every run).
    static const QRegularExpression series("(^|\\s)--series[ =\\n]");
    if (!series.match(parser.helpText()).hasMatch())
        parser.addOption({ "series", "Dated files and tables: the series to read, by name.", "NAME" });
}

bool PageModeAsked(const QCommandLineParser& parser)
{
    const QStringList given = parser.optionNames();
    for (const char* name : { "html", "chart", "o", "output", "size" })
        if (given.contains(QLatin1String(name)))
            return true;
    return false;
}

int RunPageMode(const QCommandLineParser& parser, int& argc, char** argv, const std::string& dataPath,
    const InputSettings& settings, std::unique_ptr<QCoreApplication>& app)
{
    const QStringList given = parser.optionNames();
    const bool html = given.contains("html");
    const bool chart = given.contains("chart");
    if (html && chart)
        return usageError("give one of --html and --chart");
    if (!html && !chart)
        return usageError("-o and --size go with --html or --chart");
    const char* const mode = html ? "--html" : "--chart";
    for (const char* other : { "csv", "json", "indices", "decompose" })
        if (given.contains(QLatin1String(other)))
            return usageError(QString("%1 and --%2 do not go together").arg(mode, other));
    if (parser.value("output").isEmpty())
        return usageError(QString("%1 needs -o FILE, the file to write").arg(mode));

    PageRequest request;
    request.argc = &argc;
    request.argv = argv;
    request.dataPath = dataPath;
    request.settings = settings;
    request.settings.measures = Measures::WithIndices;
    request.outPath = parser.value("output");
    request.chart = chart;
    if (chart) {
        request.chartName = parser.value("chart");
        if (!PageChartChoices().contains(request.chartName))
            return usageError(QString("--chart: \"%1\" is not a chart; give %2")
                                  .arg(request.chartName, PageChartChoices().join(", ")));
        const QString suffix = QFileInfo(request.outPath).suffix().toLower();
        if (!ChartExtensions().contains(suffix))
            return usageError(QString("-o: \"%1\" names no image format; the file name must end in .%2")
                                  .arg(request.outPath, ChartExtensions().join(" or .")));
        request.size = QSize(DefaultChartWidth, DefaultChartHeight);
        if (given.contains("size")) {
            const std::optional<QSize> size = chartSize(parser.value("size"));
            if (!size)
                return usageError(QString("--size: \"%1\" is not a size; give WIDTHxHEIGHT in pixels, each from 1 "
                                          "to %2 and %3 million pixels at most, e.g. 1600x1000")
                                      .arg(parser.value("size"))
                                      .arg(MaxChartSide)
                                      .arg(MaxChartArea / 1000000));
            request.size = *size;
        }
        if (given.contains("series")) {
            const QStringList names = parser.value("series").split(',');
            if (names.size() != 1 || names.front().isEmpty())
                return usageError("--chart draws one series; give --series one name");
            request.seriesName = names.front();
            if (request.settings.options.Series.empty())
                request.settings.options.Series = { request.seriesName.toStdString() };
        }
    } else if (given.contains("size")) {
        return usageError("--size goes with --chart");
    } else if (given.contains("series") && request.settings.options.Series.empty()) {
        for (const QString& name : parser.value("series").split(','))
            request.settings.options.Series.push_back(name.toStdString());
    }

    const QStringList candidates = moduleCandidates();
    // The module makes the GUI application, and there may be only one application at a time.
    app.reset();
    QLibrary module;
    QString why;
    for (const QString& candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        module.setFileName(candidate);
        if (module.load())
            break;
        why = module.errorString();
    }
    if (!module.isLoaded())
        return dataError(QString("%1 needs the pages module, found neither as %2 nor as %3%4")
                             .arg(mode, candidates.front(), candidates.back(), why.isEmpty() ? "" : ": " + why));
    using Entry = int (*)(PageRequest*);
    const auto entry = reinterpret_cast<Entry>(module.resolve(PagesModuleEntry));
    if (!entry)
        return dataError(QString("%1: %2").arg(module.fileName(), module.errorString()));
    const int status = entry(&request);
    if (status == PagesModuleMismatch)
        return dataError(module.fileName() + " belongs to another build of gini-report");
    if (status != 0) {
        if (status == ExitUsageError)
            return usageError(request.error);
        std::fprintf(stderr, "gini-report: %s\n", qPrintable(request.error));
    }
    return status;
}

} // namespace gini
