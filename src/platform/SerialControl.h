#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace kq {

// The serial-port control the device link drives (Comm1): one port, opened by number, with
// counts of what waits in its buffers. Device traffic is bytes; text is Latin-1.
class SerialControl
{
public:
    virtual ~SerialControl() = default;

    virtual void setSettings(const QString& settings) = 0;  // "9600,N,8,1"
    virtual void setInBufferSize(int size) = 0;
    virtual void setOutBufferSize(int size) = 0;
    virtual void setCommPort(int port) = 0;  // 1 to 4
    virtual int commPort() const = 0;

    // Opening may fail (no such port, port busy): false, with errorString() telling why.
    virtual bool setPortOpen(bool open) = 0;
    virtual bool portOpen() const = 0;
    virtual QString errorString() const = 0;
    // True when the last open failed because something else holds the port (another program,
    // its lock, or no permission to it): decided by the port's error code, never its text.
    virtual bool portInUse() const { return false; }

    // Characters waiting to be read; discard() empties the receive buffer.
    virtual int inBufferCount() = 0;
    virtual void discardInBuffer() = 0;
    // Characters not yet on the wire; discard() drops them.
    virtual int outBufferCount() = 0;
    virtual void discardOutBuffer() = 0;

    virtual void output(const QByteArray& data) = 0;
    // Everything buffered (the read length is always 0 in this program).
    virtual QByteArray input() = 0;

    // False on a port without modem lines; that is not an error.
    virtual bool carrierDetect() = 0;

    // A modem call's data path. While a call's line is attached, the control reads and writes
    // the line in place of its own port, so the device transaction talks to the far end
    // unchanged; closing the control then drops the call (dropCall runs, once). False where the
    // control cannot carry a call.
    virtual bool attachCall(SerialControl& line, std::function<void()> dropCall)
    {
        (void)line;
        (void)dropCall;
        return false;
    }
    // Back to the control's own port without dropping anything; dropCall no longer runs.
    virtual void detachCall() {}
    virtual bool callAttached() const { return false; }
    // True once the call that carried the requests has gone and the control's own port has
    // not been opened since: nothing sent now can be answered.
    virtual bool callLost() const { return false; }
};

}  // namespace kq
