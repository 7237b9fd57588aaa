#include "closerequest.h"

#include <QApplication>

#ifdef GINI_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace gini {

#ifdef GINI_HAVE_XCB
namespace {

    quint32 InternAtom(xcb_connection_t* connection, const char* name)
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const quint32 atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

} // namespace
#endif

BlockedCloseFilter::BlockedCloseFilter(QWidget* window)
    : m_window(window)
{
#ifdef GINI_HAVE_XCB
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) {
            m_protocols = InternAtom(connection, "WM_PROTOCOLS");
            m_deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
        }
    }
#endif
}

BlockedCloseFilter::BlockedCloseFilter(QWidget* window, quint32 protocolsAtom, quint32 deleteWindowAtom)
    : m_window(window)
    , m_protocols(protocolsAtom)
    , m_deleteWindow(deleteWindowAtom)
{
}

bool BlockedCloseFilter::Supported()
{
#ifdef GINI_HAVE_XCB
    return true;
#else
    return false;
#endif
}

bool BlockedCloseFilter::isCloseRequest(const QByteArray& eventType, const void* message) const
{
#ifdef GINI_HAVE_XCB
    if (!m_window || m_protocols == 0 || m_deleteWindow == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    return client->format == 32 && client->type == m_protocols && client->data.data32[0] == m_deleteWindow
        && m_window->internalWinId() != 0 && client->window == xcb_window_t(m_window->internalWinId());
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

bool BlockedCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!isCloseRequest(eventType, message))
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_window)
        return false;
    // Closed from the event loop, not from inside the platform's event handling.
    QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
    return true;
}

} // namespace gini
