#include "reportfor.h"

#include "reportpage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace gini {

ReportPage MakeReportPage(const QString& dataFile, const QString& cacheDir)
{
    ReportPage page;
    const QFileInfo data(dataFile);
    if (!QDir().mkpath(cacheDir)) {
        page.error
            = QStringLiteral("cannot make the folder for report pages \"%1\"").arg(QDir::toNativeSeparators(cacheDir));
        return page;
    }
    // The page carries the data file's name, so the browser's tab and the cache folder say which
    // file it is about; a name that is all suffix still gets a visible name, and one that would
    // name a place ("..csv" gives "." and "...csv" gives "..") its whole name, never the cache folder
    // itself or the one above it.
    QString name = data.completeBaseName();
    if (name.isEmpty() || name == "." || name == "..")
        name = data.fileName();
    page.path = QDir(cacheDir).filePath(name + QStringLiteral(".html"));

    QString error;
    const std::string dataPath = QFile::encodeName(data.filePath()).toStdString();
    std::size_t series = 0;
    if (!WriteReportPages(dataPath, InputSettings {}, page.path, error, {}, nullptr, &series)) {
        page.error = error;
        return page;
    }
    if (series > 1) {
        // Several series: the overview and a page each, in a folder beside the single pages.
        const QString folder = QDir(cacheDir).filePath(name) + QStringLiteral("/");
        if (!CheckPageOutput(folder, true, error)
            || !WriteReportPages(dataPath, InputSettings {}, folder, error, {}, nullptr, &series)) {
            page.error = error;
            return page;
        }
        QFile::remove(page.path);
        page.path = QDir(folder).filePath(QStringLiteral("index.html"));
    }
    page.url = QUrl::fromLocalFile(page.path);
    page.ok = true;
    return page;
}

bool OpenInBrowser(const QUrl& url, QString& error, int waitMs)
{
    // Left running on purpose: xdg-open waits for a browser it started, which outlives this program.
    auto* opener = new QProcess;
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->start(QStringLiteral("xdg-open"), { url.toString() });
    if (!opener->waitForStarted(5000)) {
        error = QStringLiteral("xdg-open cannot be started: ") + opener->errorString();
        delete opener;
        return false;
    }
    if (!opener->waitForFinished(waitMs))
        return true; // still showing the page
    const bool ok = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    if (!ok)
        error = QStringLiteral("no browser could be started to show it (xdg-open failed with status %1)")
                    .arg(opener->exitCode());
    delete opener;
    return ok;
}

QString LauncherUsage()
{
    return QStringLiteral(
        "Usage: gini-seasonality-report [FILE]\n"
        "Makes the seasonality report page of a monthly data file (any layout gini-report reads) in\n"
        "%1\n"
        "and opens it in the desktop's browser; for a file of several series, an overview with a page\n"
        "a series. Without FILE it asks for one. It needs a display; without one,\n"
        "gini-report --html FILE -o PAGE writes the same page.\n\n"
        "  -h, --help     show this help and leave\n"
        "  -v, --version  show the version and leave\n")
        .arg(ReportCacheDir());
}

QString ReportCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/reports");
}

} // namespace gini
