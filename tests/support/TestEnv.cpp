/*
 * Builds the per-test services over a temporary program folder and helps tests put files into it
 * and read them back. A constructor creates the scripted prompts and virtual clock, lets the
 * caller's factory build the serial control on that clock, and hands all three to ServicesIn. It
 * then swaps in the termination hook and telephony factory. The file helpers resolve names through
 * the services' folder, so they need the services that the constructor builds.
 */
#include "TestEnv.h"

#include "FolderServices.h"
#include "NoDeviceSerial.h"

#include <ModemTelephony.h>

#include <gtest/gtest.h>
#include <QFile>

namespace kq::test {

QString dataFile(const QString& name)
{
    return QStringLiteral(KQ_DATA_DIR "/") + name;
}

QByteArray DefaultProgramWith(const QByteArray& heading, const QByteArray& faultLabel)
{
    QFile file(dataFile(QStringLiteral("default.pgm")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray program = file.readAll();
    const auto change = [&program](const QByteArray& from, const QByteArray& to) {
        EXPECT_TRUE(program.contains(from)) << from.toStdString();
        program.replace(from, to);
    };
    // The heading is matched together with its 15 trailing blanks. leftJustified pads a shorter
    // heading to 30 characters but does not cut a longer one, which then widens the line.
    change(">(122PKQ-7400 DATALOG" + QByteArray(15, ' '),
           ">(122P" + heading.leftJustified(30, ' '));
    // Channel 10's label is swapped only when one is given; its 20-character field is matched with
    // its trailing blanks.
    if (!faultLabel.isEmpty())
        change("INPUT 10            ", faultLabel.leftJustified(20, ' '));
    return program;
}

TestEnv::TestEnv(std::unique_ptr<SerialControl> comm)
    : TestEnv([&comm](const Clock&) -> std::unique_ptr<SerialControl> {
          if (comm)
              return std::move(comm);
          return std::make_unique<NoDeviceSerial>();
      })
{
}

TestEnv::TestEnv(const CommFactory& makeComm)
{
    auto prompts = std::make_unique<ScriptedPrompts>();
    auto clock = std::make_unique<TestClock>();
    // Raw pointers are kept before the unique pointers are moved away in the ServicesIn call, so
    // the accessors can still reach the prompts and clock.
    m_prompts = prompts.get();
    m_clock = clock.get();
    // The serial control is built on the clock before the clock's ownership is handed over.
    auto comm = makeComm(*clock);
    m_services = ServicesIn(m_dir.path(), std::move(comm), std::move(prompts), std::move(clock));
    m_services->terminate = [this] { ++terminations; };
    // The line devices of the env's settings, polled on every pass of the window events so
    // that the virtual clock's waits see their events.
    m_services->telephonyFactory = [](Services& s) -> std::unique_ptr<Telephony> {
        auto telephony = std::make_unique<ModemTelephony>(s.clock(), s.settings());
        telephony->setPollInterval(0);
        return telephony;
    };
}

TestEnv::~TestEnv() = default;

QString TestEnv::path(const QString& name) const
{
    return m_services->folder().file(name);
}

QString TestEnv::copyDataFile(const QString& name) const
{
    const QString target = path(name);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first; the
    // copy is then made owner read-write.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(dataFile(name), target)) << name.toStdString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QByteArray TestEnv::readFile(const QString& name) const
{
    QFile f(path(name));
    // A missing or unreadable file reads as an empty array instead of failing the test.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestEnv::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(path(name));
    // On failure ASSERT_TRUE returns from this function only; the calling test goes on unless it
    // checks for fatal failures.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace kq::test
