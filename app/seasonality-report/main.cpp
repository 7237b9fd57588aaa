// Seasonality Report: the batch report's page for one data file, opened in the user's browser. It
// is started from a file manager's "Open With" with the file, or from the application menu, when
// it asks for the file.

#include "reportfor.h"
#include "version.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString Caption = QStringLiteral("Seasonality Report");

int fail(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, Caption, text, QMessageBox::Ok);
    // A file name or a reader's message is never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gini-seasonality-report"));
    QApplication::setApplicationVersion(QStringLiteral(GINI_VERSION));

    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() > 1)
        return fail(QStringLiteral("Give one data file at a time."));

    QString dataFile = arguments.value(0);
    if (dataFile.isEmpty()) {
        dataFile = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose a monthly data file"), QDir::homePath(),
            QStringLiteral("Data files (*.csv *.txt *.tsv *.dat);;All files (*)"));
        if (dataFile.isEmpty())
            return 0;
    }

    const gini::ReportPage page = gini::MakeReportPage(dataFile, gini::ReportCacheDir());
    if (!page.ok)
        return fail(page.error);
    if (!QDesktopServices::openUrl(page.url))
        return fail(QStringLiteral("The report page is ready, but no browser could be started to show it:\n%1")
                        .arg(QDir::toNativeSeparators(page.path)));
    return 0;
}
