/*
 * Wraps one QSettings object, chosen at construction as either the platform's per-user store or an
 * ini file at the given path. Each value is addressed by joining the section and the key with a
 * slash into one QSettings key.
 */
#include "SettingsStore.h"

namespace kq {

SettingsStore::SettingsStore(const QString& iniPath)
{
    if (iniPath.isEmpty())
        m_settings = std::make_unique<QSettings>(QStringLiteral("KQ-7400"), QStringLiteral("KQ-7400"));
    else
        m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    m_settings->setValue(section + QLatin1Char('/') + key, value);
}

std::optional<QString> SettingsStore::value(const QString& section, const QString& key) const
{
    // An absent key gives an invalid QVariant, which is how no value is told apart from a stored
    // empty text.
    const QVariant v = m_settings->value(section + QLatin1Char('/') + key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void SettingsStore::sync()
{
    m_settings->sync();
}

}  // namespace kq
