// Host mode through the real serial controls, over a pseudo-terminal, with the simulated device
// program playing the PC's modem and the panel that calls in, in real time (a few seconds).

#include <Kq7400Model.h>
#include <LogText.h>
#include <RealSerialEnv.h>
#include <Services.h>
#include <SimProcess.h>
#include <frmHostMode.h>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <csignal>

using namespace kq;
using namespace kq::test;

TEST(HostModeEndToEnd, PanelCallsInAndItsReportIsLogged)
{
    SimProcess sim = SimProcess::modem(QStringLiteral(KQ_SIM_PATH));
    ASSERT_TRUE(sim.terminal().startsWith("/dev/")) << sim.terminal().toStdString();
    RealSerialEnv env;
    Services& services = env.services();

    Kq7400Model panel;
    panel.setStatusText(Kq7400Model::kRunning);
    QByteArray page = panel.datalogPage("000");
    page.replace('\0', ' ');
    const QString waiting = frmHostMode::kWaitingText + QStringLiteral("\r\n\r\n");

    frmHostMode form(services);
    ASSERT_EQ(form.cboDevice->currentText(),
              QStringLiteral("Modem 1 (%1)").arg(QLatin1String(sim.terminal())));

    // The panel is told to call once the wait is on; Exit once its report is in.
    bool called = false;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer script;
    QObject::connect(&script, &QTimer::timeout, [&] {
        if (!form.waiting())
            return;
        if (!called) {
            called = true;
            ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR1);
        } else if (form.Text1->text().count(frmHostMode::kWaitingText) == 2 ||
                   elapsed.elapsed() > 60000) {
            form.cmdCancel->click();
        }
    });
    script.start(50);
    QTimer::singleShot(0, &form, [&] { form.cmdEnable->click(); });
    form.exec();

    EXPECT_TRUE(called);
    EXPECT_EQ(form.Text1->text(), waiting + QString::fromLatin1(page) + waiting);
    EXPECT_EQ(form.Text2->text(), QStringLiteral("OFF"));
    EXPECT_FALSE(services.Comm1().callAttached());
    sim.stop();
    EXPECT_EQ(sim.process().exitCode(), 0);
}
