// Before any Qt header: the readers have a member named emit, which Qt defines as a macro.
#include "reportpage.h"

#include "reportfor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // file it is about; a name that is all suffix still gets a visible name.
    QString name = data.completeBaseName();
    if (name.isEmpty())
        name = data.fileName();
    page.path = QDir(cacheDir).filePath(name + QStringLiteral(".html"));

    QString error;
    if (!WriteReportPage(QFile::encodeName(data.filePath()).toStdString(), InputSettings {}, page.path, error)) {
        page.error = error;
        return page;
    }
    page.url = QUrl::fromLocalFile(page.path);
    page.ok = true;
    return page;
}

QString ReportCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/reports");
}

} // namespace gini
