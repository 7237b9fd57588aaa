#pragma once

// What the window-start benchmarks share: stamp the moment a window's first paint is done, print
// it with the CPU time spent so far, and leave.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace gini::bench {

inline double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double RealtimeSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Watches every widget of one window. The first paint event of the window starts the painting of
// the whole widget tree, which Qt does in one pass; a zero timer fires once that pass and the
// flush behind it are over. Then it prints "REALTIME CPU": the wall clock as seconds since the
// epoch (the caller subtracts the moment it started the process) and the process's CPU time
// (user + system, from exec on), and quits.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                const double realtime = RealtimeSeconds();
                const double cpu = CpuSeconds();
                std::printf("%.6f %.6f\n", realtime, cpu);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

} // namespace gini::bench
