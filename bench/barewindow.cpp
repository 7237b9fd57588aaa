// The baseline for the window's start: a main window of the same kind and size, with the same
// menu, that does nothing else. It links Qt Widgets only.

#include "firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("gini-bench-barewindow");

    QMainWindow window;
    QMenu* menu = window.menuBar()->addMenu("&Program");
    menu->addAction("&Start");
    menu->addAction("&Quit");
    window.setCentralWidget(new QWidget);
    // The main window's size: 90 % of the screen's width, 75 % of its height.
    const QSize screen = window.screen()->size();
    window.resize(screen.width() * 9 / 10, screen.height() * 3 / 4);

    const gini::bench::FirstPaint firstPaint(&window);
    window.show();
    return app.exec();
}
