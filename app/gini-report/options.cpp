#include "options.h"

#include "csvfields.h"
#include "help.h"
#include "readeroptions.h"
#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace gini {
namespace {

    // The choices that are settled only when every option has been read.
    struct Given {
        explicit Given(ReportCommand& to)
            : command(to)
        {
        }
        ReportCommand& command;
        bool csv = false;
        bool json = false;
        bool indices = false;
        bool summary = false;
        bool decompose = false;
        bool explain = false;
        bool html = false;
        QString chart;
        std::optional<QSize> size;
        std::optional<long long> maxPages;
        // The readers' options, parsed as Python and R parse them.
        InputSettings reading;
    };

    // One option: how it is shown in --help, and what it does to the command. `apply` has every
    // value given (an option given twice has two) and returns the usage error, or the empty text.
    struct Option {
        QCommandLineOption option;
        std::function<QString(const QStringList& values, Given& given)> apply;
    };

    // An option without a value: it sets its flag.
    std::function<QString(const QStringList&, Given&)> flag(bool Given::*member)
    {
        return [member](const QStringList&, Given& given) {
            given.*member = true;
            return QString();
        };
    }

    // A reader's option, parsed by the one function the bindings use too. series and id-columns
    // take every value given; any other option given twice, the last.
    std::function<QString(const QStringList&, Given&)> readerOption(const char* name)
    {
        return [name](const QStringList& values, Given& given) {
            const std::string_view option(name);
            const bool lists = option == "series" || option == "id-columns";
            // A flag has no value.
            const QStringList taken = lists ? values : QStringList { values.isEmpty() ? QString() : values.back() };
            std::string problem;
            for (const QString& value : taken) {
                if (!SetReaderOption(given.reading, option, value.toStdString(), problem))
                    return QString::fromStdString(problem);
            }
            return QString();
        };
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

    QString lastOf(const QStringList& values) { return values.isEmpty() ? QString() : values.back(); }

    // Every option of gini-report, in the order --help lists them.
    std::vector<Option> reportOptions()
    {
        return {
            { { "years",
                  "Analyse the first N years only. N is read as the window reads its years question: the number it "
                  "begins with, so 2.5 gives 2 years and a word gives none. Without it, every year in the file is "
                  "analysed.",
                  "N" },
                readerOption("years") },
            { { "csv",
                  "Print one CSV row a year instead of the screens: year number, year total, Gini coefficient, the "
                  "twelve cumulative percentages, and the lowest and highest month." },
                flag(&Given::csv) },
            { { "indices",
                  "Print a table of the seasonality indices instead of the screens: one line a year, then the mean, "
                  "minimum and maximum of each index over the years, the trend of the Gini coefficient and the "
                  "season statistics (the trend tested, the stable season, the typical year). With --csv: the index "
                  "columns and a note column after the others." },
                flag(&Given::indices) },
            { { "summary",
                  "With --csv: no row a year but one row a series with its season statistics: years analysed and "
                  "skipped, mean Gini, the trend (least squares, Sen's slope and its 95 % band, Mann-Kendall S, Z "
                  "and p, verdict), the stable season (Friedman, df, p, Kendall's W, verdict) and the typical year "
                  "(its Gini, Walsh-Lawler index and class, peak month, the twelve monthly shares), and a note." },
                flag(&Given::summary) },
            { { "explain",
                  "Print how FILE is read instead of the report: the layout, encoding, delimiter, header, the marks "
                  "of the numbers with the cell that shows them, the date, series, value and id columns, the columns "
                  "and rows left out and why, and last the one command line that states every decision as an option. "
                  "With options, what they settle. Exit status 1 when FILE cannot be read, after the plan up to the "
                  "fault." },
                flag(&Given::explain) },
            { { "json",
                  "Print JSON Lines instead of the screens: one object a year with year, total, gini, cum (the twelve "
                  "cumulative percentages), lowest, highest, every index and note; null where a value is not "
                  "defined. After the last year, one object a series with \"kind\":\"summary\" and its season "
                  "statistics (the year objects have no \"kind\")." },
                flag(&Given::json) },
            { { "input",
                  "The layout of FILE: plain (values only, twelve a year), dated (a header, then a date and a value "
                  "for each series on every row), table (a header with a year column and twelve month columns) or "
                  "long (one row per series and month: id columns, a date column and a value column), sdmx "
                  "(SDMX-CSV: TIME_PERIOD, OBS_VALUE and the dimensions naming the series) or eurostat (Eurostat's "
                  "tab-separated files: one row a series, one column a month) or wide (any other file wide by time: "
                  "the series' names, then one column a month headed 2019M01, 2019-01 or Jan 2020). "
                  "Without it the layout is taken from the first non-blank line: no letter means plain; a "
                  "tab-separated header beginning \"...\\TIME_PERIOD\", eurostat; one naming TIME_PERIOD and "
                  "OBS_VALUE, sdmx; one heading columns by months of a year, wide; a header naming months, table; rows "
                  "repeating a date for other names, long; "
                  "any other header, dated.",
                  "KIND" },
                readerOption("input") },
            { { "date-column",
                  "Dated and long files: the column that holds the dates, by its header. Without it, the first column "
                  "(long files: the one column of dates).",
                  "NAME" },
                readerOption("date-column") },
            { { "series",
                  "Every layout but a plain file: analyse only the series named (a column's header, a table's name, "
                  "a long file's id cells joined by \" / \"), in the file's order; with --chart, the series to draw. "
                  "Several: the option again, or the names "
                  "separated by commas; a name that holds a comma in double quotes, as in CSV: '\"Sales, north\"'. "
                  "A text column picked by name is an error.",
                  "NAME" },
                readerOption("series") },
            { { "decimal-comma",
                  "Every layout but plain and Eurostat files: read a comma as the decimal mark; --decimal , says the "
                  "same." },
                readerOption("decimal-comma") },
            // How the cells of the layouts with a header write numbers and text.
            { { "decimal",
                  "Every layout but plain and Eurostat files: the decimal mark, . or , (--decimal-comma is --decimal "
                  ",). Without it a period in a comma-separated file; in a semicolon or tab-separated file the cells "
                  "decide, and a cell either mark reads is refused until one shows it. A stated mark makes the other "
                  "one the mark between thousands unless --thousands says otherwise.",
                  "MARK" },
                readerOption("decimal") },
            { { "thousands",
                  "Every layout but plain and Eurostat files: the mark between groups of three digits, . , ' ' (also a "
                  "no-break space) "
                  "\"'\" or none. Without it a period with a decimal comma; with an unstated decimal point a comma in "
                  "a number is refused as ambiguous (\"1,240\").",
                  "MARK" },
                readerOption("thousands") },
            { { "encoding",
                  "Every layout but a plain file: the encoding of a file without a byte-order mark, any that iconv "
                  "converts (windows-1252, iso-8859-2, windows-1250, shift_jis, gb18030, euc-kr, koi8-r, ...). "
                  "Without it such a file is read as UTF-8 and a field that is not UTF-8 is refused, naming the "
                  "encodings it reads in; UTF-16 with its mark (Excel's Unicode text) is always read as such.",
                  "NAME" },
                readerOption("encoding") },
            { { "skip",
                  "Every layout but a plain file: pass over N lines (a title, a source) before the header. Without it, "
                  "lines above the header are found by the rows of data below it; --skip 0 says there are none.",
                  "N" },
                readerOption("skip") },
            { { "date-format",
                  "Dated and long files: the dates' form, of %Y %y %m %d %b %B and other characters as they stand, "
                  "such as "
                  "%m/%d/%Y, %d.%m.%Y or %b-%y (%y: two digits, the years 2000 to 2099); or serial, a spreadsheet's "
                  "day serials in the 1900 date system (43466 is 2019-01-01). Then only that form is read. Needed "
                  "for a slash date with a day (1/2/2019), a two-digit year (Jan-19) and day serials.",
                  "FORMAT" },
                readerOption("date-format") },
            { { "season-start",
                  "Every layout but a plain file: each year runs from month M (1 to 12) to month M-1 of the next "
                  "calendar "
                  "year and is labelled 1949/50. Default 1, the calendar year.",
                  "M" },
                readerOption("season-start") },
            { { "max-gap-years",
                  "Every layout but a plain file: the most years a series may skip between two of its rows (default "
                  "100): a row further beyond "
                  "every row of its series before it is refused as a mistyped year, since each year between would "
                  "be a row of the report.",
                  "N" },
                readerOption("max-gap-years") },
            // Daily and weekly rows built into months.
            { { "aggregate",
                  "Dated and long files of daily or weekly rows (dates with a day): build each month of each series "
                  "from its rows, their sum "
                  "(rainfall, sales) or their mean (discharge, temperature, prices). A month is complete only when "
                  "every day of it has a value (or --min-days); otherwise it is missing and the note says \"MAR (27 "
                  "of 31 days)\".",
                  "sum|mean" },
                readerOption("aggregate") },
            { { "min-days",
                  "With --aggregate: a month is complete with values on N of its days (1 to 31) instead of all.", "N" },
                readerOption("min-days") },
            // The columns of a long file.
            { { "id-columns",
                  "Long files and SDMX-CSV: the columns that name a series, by their headers; a series' name joins "
                  "their cells with \" / \". Several: separated by commas, a name with a comma in double quotes.",
                  "NAME[,NAME...]" },
                readerOption("id-columns") },
            { { "value-column", "Long files: the column that holds the values, by its header.", "NAME" },
                readerOption("value-column") },
            { { "decompose",
                  "Files of several series (every layout but a plain file) whose series are parts of one whole: for "
                  "each year the Gini coefficient of "
                  "their month-by-month total and, for each series, its share, its own Gini, its Gini correlation "
                  "with the total and its relative marginal effect. A table a year (the screens and --indices), or "
                  "rows with a component column (--csv, --json). A series that is the sum of the others is refused. "
                  "Reads FILE more than once, so it must be a regular file." },
                flag(&Given::decompose) },
            { { "html",
                  "Write the report page instead: one self-contained HTML file (no script, nothing fetched) with, for "
                  "each series, the Gini coefficient across the years, the Lorenz curves, the month profile, a table "
                  "of every year with the seasonality indices and the screens of each year. Needs -o. With -o FOLDER/ "
                  "(a "
                  "name ending in / or an existing folder): index.html, an overview ranking every series, and a page "
                  "a series beside it; a single file holds the overview and at most 50 series." },
                flag(&Given::html) },
            { { "chart",
                  "Write one chart of the page as an image instead: lorenz, trend or profile, for one series "
                  "(--series NAME when the file holds several). SVG or PNG by the extension of the -o file.",
                  "NAME" },
                [](const QStringList& values, Given& given) {
                    given.chart = lastOf(values);
                    if (!PageChartChoices().contains(given.chart))
                        return QString("--chart: \"%1\" is not a chart; give %2")
                            .arg(given.chart, PageChartChoices().join(", "));
                    return QString();
                } },
            { { { "o", "output" },
                  "The file to write instead of standard output; needed by --html and --chart. It is written under a "
                  "temporary name beside it and renamed when complete, so a failed run leaves no file, and an older "
                  "one as it was.",
                  "FILE" },
                [](const QStringList& values, Given& given) {
                    if (lastOf(values).isEmpty())
                        return QString("-o: give the name of the file to write");
                    given.command.outPath = QFile::encodeName(lastOf(values)).toStdString();
                    return QString();
                } },
            { { "max-pages",
                  "With --html -o FOLDER/: the most series pages the folder may hold (default 10000); a file of more "
                  "series is refused before any page is kept, as it is more likely a column of ids read as series "
                  "than a wish for that many files. --series picks some.",
                  "N" },
                [](const QStringList& values, Given& given) {
                    long long pages = 0;
                    if (!DigitsValue(lastOf(values).toStdString(), pages) || pages < 1 || pages > 1'000'000'000)
                        return "--max-pages: \"" + lastOf(values) + "\" is not a number of pages; give 1 or more";
                    given.maxPages = pages;
                    return QString();
                } },
            { { "size",
                  "With --chart: the chart's size in pixels, WIDTHxHEIGHT, each from 1 to 8192 and 16 million "
                  "pixels at most; a PNG has twice the pixels. Default 1200x800.",
                  "WxH" },
                [](const QStringList& values, Given& given) {
                    given.size = chartSize(lastOf(values));
                    if (!given.size)
                        return QString("--size: \"%1\" is not a size; give WIDTHxHEIGHT in pixels, each from 1 to %2 "
                                       "and %3 million pixels at most, e.g. 1600x1000")
                            .arg(lastOf(values))
                            .arg(MaxChartSide)
                            .arg(MaxChartArea / 1000000);
                    return QString();
                } },
        };
    }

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

    // The page or the chart: the options that go with them, and the request for the module.
    QString settlePage(Given& given, int& argc, char** argv)
    {
        ReportCommand& command = given.command;
        const char* const mode = given.html ? "--html" : "--chart";
        if (given.html && !given.chart.isEmpty())
            return "give one of --html and --chart";
        const std::pair<bool, const char*> others[] = { { given.csv, "csv" }, { given.json, "json" },
            { given.indices, "indices" }, { given.summary, "summary" }, { given.decompose, "decompose" } };
        for (const auto& [set, other] : others) {
            if (set)
                return QString("%1 and --%2 do not go together").arg(mode, other);
        }
        if (command.outPath.empty())
            return QString("%1 needs -o FILE, the file to write").arg(mode);
        PageRequest& request = command.page.emplace();
        request.argc = &argc;
        request.argv = argv;
        request.dataPath = command.dataPath;
        request.settings = command.report.reading;
        request.settings.measures = Measures::WithIndices;
        request.outPath = QFile::decodeName(QByteArray::fromStdString(command.outPath));
        request.chart = !given.html;
        request.maxPages = given.maxPages.value_or(DefaultMaxPages);
        if (!request.chart)
            return given.size ? "--size goes with --chart" : QString();
        request.chartName = given.chart;
        const QString suffix = QFileInfo(request.outPath).suffix().toLower();
        if (!ChartExtensions().contains(suffix))
            return QString("-o: \"%1\" names no image format; the file name must end in .%2")
                .arg(request.outPath, ChartExtensions().join(" or ."));
        request.size = given.size.value_or(QSize(DefaultChartWidth, DefaultChartHeight));
        if (const std::vector<std::string>& series = command.report.reading.options.Series; !series.empty()) {
            if (series.size() != 1)
                return "--chart draws one series; give --series one name";
            request.seriesName = QString::fromStdString(series.front());
        }
        return {};
    }

    QString settle(Given& given, int& argc, char** argv)
    {
        ReportOptions& report = given.command.report;
        report.indices = given.indices;
        report.decompose = given.decompose;
        report.reading = given.reading;
        if (std::string problem; !CheckInputOptions(report.reading.options, problem))
            return QString::fromStdString(problem);
        if (given.explain) {
            report.explain = true;
            if (given.html || !given.chart.isEmpty() || given.csv || given.json || given.indices || given.summary
                || given.decompose || given.size || given.maxPages || !given.command.outPath.empty())
                return "--explain prints how the file is read, instead of any output: give it the file and the "
                       "options that say how to read it";
            return {};
        }
        if (given.maxPages && !given.html)
            return "--max-pages goes with --html";
        if (given.html || !given.chart.isEmpty())
            return settlePage(given, argc, argv);
        if (given.size)
            return "--size goes with --chart";
        if (given.csv && given.json)
            return "give one of --csv and --json";
        if (given.summary && !given.csv)
            return "--summary goes with --csv (one row a series); --indices and --json show the same figures "
                   "after the years";
        if (given.summary && given.indices)
            return "--csv --summary writes one row a series, --csv --indices one row a year: give one of them";
        if (given.summary && given.decompose)
            return "--summary and --decompose do not go together";
        report.summary = given.summary;
        report.format = given.json ? ReportFormat::Json
            : given.csv            ? ReportFormat::Csv
            : report.indices       ? ReportFormat::Table
                                   : ReportFormat::Screens;
        report.flushEachYear = given.command.outPath.empty() && isatty(fileno(stdout));
        std::string why;
        if (!CheckReportOptions(given.command.dataPath, report, why))
            return QString::fromStdString(why);
        return {};
    }

} // namespace

Parsed ParseReportCommand(int& argc, char** argv, ReportCommand& command, QString& error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(ReportHelp));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const std::vector<Option> options = reportOptions();
    for (const Option& option : options)
        parser.addOption(option.option);
    parser.addPositionalArgument("FILE", "The monthly data file.");

    if (!parser.parse(QCoreApplication::arguments())) {
        error = parser.errorText();
        return Parsed::UsageError;
    }
    if (parser.isSet(helpOption) || parser.isSet("help-all")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return Parsed::Done;
    }
    if (parser.isSet(versionOption)) {
        std::printf("gini-report %s\n", GINI_VERSION);
        return Parsed::Done;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        error = files.isEmpty() ? "no data file given" : "give one data file only";
        return Parsed::UsageError;
    }
    command.dataPath = rawArgument(argc, argv, files.front());
    Given given(command);
    for (const Option& option : options) {
        if (parser.isSet(option.option))
            error = option.apply(parser.values(option.option), given);
        if (!error.isEmpty())
            return Parsed::UsageError;
    }
    error = settle(given, argc, argv);
    return error.isEmpty() ? Parsed::Run : Parsed::UsageError;
}

} // namespace gini
