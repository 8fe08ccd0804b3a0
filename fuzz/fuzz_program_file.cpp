/*
 * Writes each fuzz input into a program file in a temporary folder, loads it with the shared
 * services and then turns the loaded state back into bytes. A crash in either step is what the
 * fuzzer hunts for; nothing is checked about the result.
 */
#include <NoDeviceSerial.h>
#include <ProgramFile.h>
#include <SilentPrompts.h>
#include <Services.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the folder and the services built on it last across all inputs instead of being
    // rebuilt per run; the settings store's file lives in the same folder.
    static QTemporaryDir dir;
    static kq::Services services(std::make_unique<kq::test::NoDeviceSerial>(), std::make_unique<kq::test::SilentPrompts>(),
                                 std::make_unique<kq::SystemClock>(),
                                 std::make_unique<kq::SettingsStore>(dir.filePath("s.ini")),
                                 kq::ProgramFolder(dir.path()));
    const QString path = dir.filePath(QStringLiteral("fuzz.pgm"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // Both firmware generations and both channel limits read differently.
    services.state.gFirmwareDate = (size % 2) ? QStringLiteral("07/23/2001") : QString();
    // The size picks the firmware date, the channel limit and the load's last argument: size 6
    // gives no date, limit 71 and argument 0, while size 7 gives the date, limit 85 and argument
    // 1.
    services.state.gChannelLimit = (size % 3) ? 85 : 71;
    QString name = path;
    kq::LoadProgramFile(services, name, static_cast<int>(size % 2));
    kq::ProgramFileBytes(services);
    return 0;
}
