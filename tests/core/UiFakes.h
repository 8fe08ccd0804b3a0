#pragma once

#include <NoDeviceSerial.h>

#include <QApplication>
#include <QWidget>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kq::test {

// A port that opens but has nothing behind it: every request goes unanswered.
class SilentSerial : public NoDeviceSerial
{
public:
    bool setPortOpen(bool open) override
    {
        m_open = open;
        return true;
    }
    bool portOpen() const override { return m_open; }
    bool carrierDetect() override { return carrier; }

    bool carrier = false;

private:
    bool m_open = false;
};

// The visible top-level window of type T, if there is one.
template <typename T>
T* visibleWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

}  // namespace kq::test
