#pragma once

#include <QString>
#include <QUrl>

namespace gini {

// The report page of one data file, made for a desktop user who opened the file from a file
// manager or the application menu.
struct ReportPage {
    bool ok = false;
    QString path; // where the page was written
    QUrl url; // the page's address, for the browser
    QString error; // the reader's message or why the page could not be written
};

// Makes the report page of `dataFile` (any layout the batch report reads, decided from the file)
// in `cacheDir`, under the data file's name with ".html". The page is written complete or not at
// all, so a data error leaves an older page of the same name as it was.
ReportPage MakeReportPage(const QString& dataFile, const QString& cacheDir);

// The folder the pages go to: the user's cache folder for this program.
QString ReportCacheDir();

} // namespace gini
