/*
 * Feeds arbitrary bytes to the label-list parser and, written out as a program file, to the
 * program loader. It then decodes and re-encodes every line of both screen kinds from the loaded
 * table and runs the sensor-list and high-channel checks on it. One set of services and one
 * temporary folder serve every input, so the table is cleared before each load.
 */
#include <ChannelRules.h>
#include <NoDeviceSerial.h>
#include <ProgramFile.h>
#include <ScreenLabels.h>
#include <Services.h>
#include <SilentPrompts.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// The label list and the screen lines of a program file, both from any bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the folder and the services are made once per process and are not rebuilt for
    // each input.
    static QTemporaryDir dir;
    static kq::Services services(
        std::make_unique<kq::test::NoDeviceSerial>(), std::make_unique<kq::test::SilentPrompts>(),
        std::make_unique<kq::SystemClock>(),
        std::make_unique<kq::SettingsStore>(dir.filePath("s.ini")), kq::ProgramFolder(dir.path()));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    kq::ParseLabelList(bytes);

    const QString path = dir.filePath(QStringLiteral("fuzz.pgm"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    services.state.gProgramTable.clear();
    // The input's length picks the channel limit: odd sizes load with 85 and even sizes with 71,
    // so both limits get run.
    services.state.gChannelLimit = (size % 2) ? 85 : 71;
    QString name = path;
    kq::LoadProgramFile(services, name, 0);
    const kq::ProgramTable& t = services.state.gProgramTable;
    for (const kq::ScreenKind* kind : {&kq::ScreenKind::Home(), &kq::ScreenKind::View()}) {
        for (int line = 0; line < kind->lines; ++line) {
            const kq::ScreenLine decoded =
                kq::DecodeScreenLine(t, *kind, t.text(kind->row(line), kind->field(line)));
            kq::EncodeScreenLine(*kind, line, decoded.channel, decoded.label);
        }
    }
    kq::SensorList(t, services.state.gChannelLimit);
    kq::HighChannelsInUse(t, services.state.gChannelLimit);
    return 0;
}
