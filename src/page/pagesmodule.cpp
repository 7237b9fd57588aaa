// gini-report-pages: the module gini-report loads for --html and --chart, so that the text
// outputs never load Qt's GUI libraries.

#include "pagerequest.h"
#include "reportpage.h"

#include <QApplication>

#include <cstdio>

namespace {

// Without a display the batch report still draws: Qt's offscreen platform, unless the user chose one.
void chooseDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The offscreen platform's remark that it made up a runtime directory is no news to a user of a
// command-line tool; every other message of Qt's goes on to standard error.
QtMessageHandler defaultHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    defaultHandler(type, context, message);
}

// What the reader leaves out is told on standard error, as in the text modes.
void tellNotice(const std::string& notice) { std::fprintf(stderr, "gini-report: %s\n", notice.c_str()); }

int run(gini::PageRequest& request)
{
    QString& error = request.error;
    // Minutes of reading and drawing are not spent on an output that cannot be written.
    const bool folder = !request.chart && gini::IsFolderOutput(request.outPath);
    if (!gini::CheckPageOutput(request.outPath, folder, error))
        return gini::ExitDataError;
    if (!request.chart) {
        QString remark;
        if (!gini::WriteReportPages(request.dataPath, request.settings, request.outPath, error, tellNotice, &remark,
                nullptr, request.maxPages))
            return gini::ExitDataError;
        if (!remark.isEmpty())
            std::fprintf(stderr, "gini-report: %s\n", qPrintable(remark));
        return gini::ExitSuccess;
    }
    const std::optional<gini::page::PageChart> kind = gini::page::PageChartNamed(request.chartName);
    if (!kind) {
        error = "--chart: \"" + request.chartName + "\" is not a chart; give " + gini::PageChartChoices().join(", ");
        return gini::ExitUsageError;
    }
    gini::ChartFault fault = gini::ChartFault::None;
    if (gini::WriteReportChart(request.dataPath, request.settings, *kind, request.seriesName, request.outPath,
            request.size, error, &fault, tellNotice))
        return gini::ExitSuccess;
    return fault == gini::ChartFault::Choice ? gini::ExitUsageError : gini::ExitDataError;
}

} // namespace

extern "C" Q_DECL_EXPORT int gini_report_pages_run(gini::PageRequest* request)
{
    // A request laid out by another build cannot even be answered in.
    if (request->structSize != int(sizeof(gini::PageRequest)))
        return PagesModuleMismatch;
    chooseDisplay();
    defaultHandler = qInstallMessageHandler(quietHandler);
    // Charts are widgets to Qt Charts, so the application must be a QApplication.
    QApplication app(*request->argc, request->argv);
    const int status = run(*request);
    qInstallMessageHandler(defaultHandler);
    return status;
}
