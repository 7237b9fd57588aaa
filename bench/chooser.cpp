// The chooser on a big directory: opens the dialog, waits until it is on screen, then assigns a
// directory to its directory list, as the dialog itself does when a path is typed or a directory
// opened, and times that assignment until the file list shows the directory's first files. Then
// it scrolls the file list to its last file and times that until it is painted, the dialog's
// responsiveness on the big list.
//
//   gini-bench-chooser DIRECTORY FILES
//
// prints "OPEN_WALL OPEN_CPU SCROLL_WALL SCROLL_CPU" in seconds; FILES is how many files the
// list must show, checked so that the figure is never one of a list that was not filled.

#include "dirlist.h"
#include "filelist.h"
#include "firstpaint.h"
#include "form5.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until the watched widget has been painted and `ready` holds, then until
// the painting pass behind that paint event is over.
class PaintWaiter : public QObject {
public:
    PaintWaiter(QWidget* widget, std::function<bool()> ready)
        : m_ready(std::move(ready))
    {
        widget->installEventFilter(this);
    }

    void wait()
    {
        m_done = false;
        while (!m_done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_pending && m_ready()) {
            m_pending = true;
            QTimer::singleShot(0, [this] {
                m_pending = false;
                m_done = true;
            });
        }
        return false;
    }

private:
    std::function<bool()> m_ready;
    bool m_pending = false;
    bool m_done = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: gini-bench-chooser DIRECTORY FILES\n", stderr);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const int files = QString::fromLocal8Bit(argv[2]).toInt();

    QString inputFile;
    gini::Form5 dialog(inputFile);
    auto* dirs = dialog.findChild<gini::DirList*>("Dir1");
    auto* list = dialog.findChild<gini::FileList*>("Datei1");
    if (!dirs || !list) {
        std::fputs("gini-bench-chooser: the dialog has no Dir1 or Datei1\n", stderr);
        return 1;
    }

    PaintWaiter shown(&dialog, [] { return true; });
    dialog.show();
    shown.wait();

    bool opened = false;
    PaintWaiter filled(list->viewport(), [&] { return opened && list->indexAt(QPoint(1, 1)).isValid(); });
    QElapsedTimer wall;
    double cpu = gini::bench::CpuSeconds();
    wall.start();
    opened = dirs->setPath(directory);
    if (!opened) {
        std::fprintf(stderr, "gini-bench-chooser: cannot open %s\n", argv[1]);
        return 1;
    }
    filled.wait();
    const double openWall = double(wall.nsecsElapsed()) / 1e9;
    const double openCpu = gini::bench::CpuSeconds() - cpu;
    if (list->model()->rowCount() != files) {
        std::fprintf(stderr, "gini-bench-chooser: the list shows %d files, not %d\n", list->model()->rowCount(), files);
        return 1;
    }

    const QModelIndex last = list->model()->index(files - 1, 0);
    PaintWaiter scrolled(list->viewport(), [&] { return list->visualRect(last).intersects(list->viewport()->rect()); });
    cpu = gini::bench::CpuSeconds();
    wall.restart();
    list->scrollToBottom();
    scrolled.wait();
    const double scrollWall = double(wall.nsecsElapsed()) / 1e9;
    const double scrollCpu = gini::bench::CpuSeconds() - cpu;

    std::printf("%.6f %.6f %.6f %.6f\n", openWall, openCpu, scrollWall, scrollCpu);
    return 0;
}
