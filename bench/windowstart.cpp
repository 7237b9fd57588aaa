// The main window's start, as the program makes it: the same libraries, the same application
// setup as app/gini-coefficient/main.cpp, then the first paint of the window (see firstpaint.h).

#include "analysisrun.h"
#include "firstpaint.h"
#include "form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("gini-coefficient");
    QApplication::setApplicationDisplayName("Gini Coefficient");
    QApplication::setApplicationVersion(QStringLiteral("bench"));
    QApplication::setDesktopFileName("gini-coefficient");

    gini::Program program;
    const gini::bench::FirstPaint firstPaint(&program.MainWindow());
    program.MainWindow().show();
    return app.exec();
}
