#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

namespace gini {

// While a modal window is open, Qt drops a window manager's request to close a window that the
// modal window blocks: the main window's close box would do nothing during a run, leaving a user
// who asked for a hundred years with three hundred presses of "Continue" as the only way out.
// This filter sees the X11 request (WM_DELETE_WINDOW) for the main window before Qt drops it and
// closes the window itself, which ends the run and then the program. A window no modal window
// blocks is left to Qt. Without X11 (Wayland, offscreen) the filter sees no such request.
class BlockedCloseFilter : public QAbstractNativeEventFilter {
public:
    // The protocol atoms are asked of the X server the application is connected to, if any.
    explicit BlockedCloseFilter(QWidget* window);
    // With the atoms given, for a test that feeds the filter its own events.
    BlockedCloseFilter(QWidget* window, quint32 protocolsAtom, quint32 deleteWindowAtom);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether this build reads X11 events at all.
    static bool Supported();

private:
    bool isCloseRequest(const QByteArray& eventType, const void* message) const;

    QPointer<QWidget> m_window;
    quint32 m_protocols = 0;
    quint32 m_deleteWindow = 0;
};

} // namespace gini
