/*
 * Switches Comm1 between its own serial port and an attached call's line. While a line is
 * attached, opening succeeds without touching the port, and closing runs the drop callback once.
 * m_callLost records that a call went away.
 */
#include "ForwardingSerialControl.h"

namespace kq {

ForwardingSerialControl::ForwardingSerialControl(std::unique_ptr<SerialControl> port)
    : m_port(std::move(port))
{
}

ForwardingSerialControl::~ForwardingSerialControl() = default;

bool ForwardingSerialControl::setPortOpen(bool open)
{
    if (m_line) {
        // A call already stands, so an open request needs nothing from the port.
        if (open)
            return true;
        // The drop may detach the line itself; take it off first so it runs only once.
        auto drop = std::move(m_dropCall);
        m_line = nullptr;
        m_callLost = true;
        m_dropCall = nullptr;
        if (drop)
            drop();
    }
    if (open)
        m_callLost = false;
    return m_port->setPortOpen(open);
}

bool ForwardingSerialControl::portOpen() const
{
    return m_line ? true : m_port->portOpen();
}

QString ForwardingSerialControl::errorString() const
{
    return m_line ? m_line->errorString() : m_port->errorString();
}

bool ForwardingSerialControl::attachCall(SerialControl& line, std::function<void()> dropCall)
{
    m_line = &line;
    m_dropCall = std::move(dropCall);
    m_callLost = false;
    return true;
}

void ForwardingSerialControl::detachCall()
{
    // An earlier loss stays set; detaching a live line counts as one.
    m_callLost = m_callLost || m_line != nullptr;
    m_line = nullptr;
    m_dropCall = nullptr;
}

}  // namespace kq
