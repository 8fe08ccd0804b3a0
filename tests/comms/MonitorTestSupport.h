#pragma once

#include <Forms.h>
#include <Telephony.h>
#include <frmMonitorKQ7400.h>
#include <frmProperties.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kq::test {

inline const QString kSelectOption = QStringLiteral("Select Option");
inline const QString kGetting = QStringLiteral("Getting Current Data Snapshot.  Please Wait...");
inline const QString kDisconnecting = QStringLiteral("Disconnecting from KQ-7400.  Please Wait..");

// The monitor as the main window opens it, keeping every status text and beep.
class WatchedMonitor : public frmMonitorKQ7400
{
public:
    using frmMonitorKQ7400::frmMonitorKQ7400;
    void showStatus(const QString& text) override
    {
        frmMonitorKQ7400::showStatus(text);
        statuses << sbMonitorKQ7400->panelText(1);
    }
    void Beep() override { ++beeps; }

    QStringList statuses;
    int beeps = 0;
};

// Line devices without a modem behind them: the dialog lists and selects them; a call is
// answered with placeResult and never goes further.
class DeviceList : public Telephony
{
public:
    explicit DeviceList(QStringList names) : m_names(std::move(names)) {}
    QStringList LineDeviceNames() const override { return m_names; }
    int LineDeviceIndex() const override { return m_index; }
    void setLineDeviceIndex(int index) override
    {
        m_index = index >= 0 && index < m_names.size() ? index : -1;
    }
    void ShowConfigDialog() override { ++configDialogs; }
    long PlaceCall(const QString&, SerialControl&) override { return placeResult; }
    long HangUp() override
    {
        ++hangUps;
        return 0;
    }
    long AnswerCalls(SerialControl*) override { return kRequestFailed; }
    bool CallConnected() const override { return false; }
    void Poll() override {}

    long placeResult = kRequestFailed;
    int configDialogs = 0;
    int hangUps = 0;

private:
    QStringList m_names;
    int m_index = -1;
};

// The monitor's toolbar button of that key.
inline QAction* toolbarButton(const frmMonitorKQ7400& m, const char* key)
{
    for (QAction* a : m.Toolbar1->actions()) {
        if (a->data().toString() == QLatin1String(key))
            return a;
    }
    return nullptr;
}

// Answers the next connection dialog with answer once it is on screen.
inline void whenPropertiesShown(std::function<void(frmProperties&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dialog = qobject_cast<frmProperties*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

// The texts of the snapshot boxes, label and value of each line that has them.
inline QStringList snapshotBoxes(const frmMonitorKQ7400& m)
{
    QStringList texts;
    for (int line = 1; line <= 15; ++line) {
        if (QLineEdit* box = m.txtVLabel[static_cast<size_t>(line)])
            texts << box->text();
        if (QLineEdit* box = m.txtVValue[static_cast<size_t>(line)])
            texts << box->text();
    }
    return texts;
}

}  // namespace kq::test
