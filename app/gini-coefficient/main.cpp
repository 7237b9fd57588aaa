// gini-coefficient: the Gini Coefficient window. Everything starts from its menu.

#include "analysisrun.h"
#include "form1.h"
#include "version.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("gini-coefficient");
    QApplication::setApplicationVersion(QStringLiteral(GINI_VERSION));
    QApplication::setDesktopFileName("gini-coefficient");

    gini::Program program;
    program.MainWindow().show();
    return app.exec();
}
