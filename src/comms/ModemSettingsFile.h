#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace kq {

// The copy of what the panel's own modem was last programmed with, kept in the program folder.
inline const QString kModemSettingsFile = QStringLiteral("VOVADAV.LST");

struct ModemSettings
{
    QString config;                // the initialisation string
    std::array<QString, 4> phone;  // the numbers the panel dials on a fault
};

// What a settings file holds: a value for each key that one of its lines names (the last such
// line wins); keys no line names stay empty, so their boxes keep what they show.
struct ModemSettingsRead
{
    std::optional<QString> config;
    std::array<std::optional<QString>, 4> phone;
};

// A value as the modem is sent it and the copy keeps it: CR, LF and characters outside
// Latin-1 are taken out (a CR would end the command early; the others cannot go on the wire).
QString ModemValue(const QString& text);
// True when text holds none of what ModemValue takes out.
bool IsModemValue(const QString& text);

// Lines in any order, ending in CR LF or LF. The first of CONFIG=, PHONE1= ... PHONE4= found
// anywhere in a line decides which value it is; the value is everything after the line's first
// "=", so an initialisation string holding "=" comes back whole, then ModemValue. Other lines
// are ignored.
ModemSettingsRead ParseModemSettings(const QByteArray& bytes);

// Exactly five CR LF lines, CONFIG= then PHONE1= to PHONE4=, in Latin-1, each value ModemValue.
QByteArray ModemSettingsBytes(const ModemSettings& settings);

}  // namespace kq
