/*
 * Reads registry-style values from the settings store. A root key plus a backslash key path is
 * mapped to a store section, so HKEY_CURRENT_USER with "A\B\" becomes "HKEY_CURRENT_USER/A/B".
 */
#include "Registry.h"

#include "SettingsStore.h"

namespace kq {

Registry::Registry(SettingsStore& store) : m_store(store) {}

QString Registry::section(long root, const QString& keyName)
{
    QString hive;
    switch (root) {
        case HKEY_CURRENT_USER:
            hive = QStringLiteral("HKEY_CURRENT_USER");
            break;
        case HKEY_LOCAL_MACHINE:
            hive = QStringLiteral("HKEY_LOCAL_MACHINE");
            break;
        default:
            // Any other root yields an empty section, which GetKeyValue treats as not found.
            return {};
    }
    QString path = keyName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // A key name made only of slashes maps to the hive itself.
    return path.isEmpty() ? hive : hive + QLatin1Char('/') + path;
}

bool Registry::GetKeyValue(long KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal) const
{
    const QString group = section(KeyRoot, KeyName);
    const auto value =
        group.isEmpty() || SubKeyRef.isEmpty() ? std::nullopt : m_store.value(group, SubKeyRef);
    if (!value) {
        KeyVal.clear();
        return false;
    }
    KeyVal = *value;
    // A value written with its terminating NUL reads without it.
    if (KeyVal.endsWith(QChar(0)))
        KeyVal.chop(1);
    return true;
}

}  // namespace kq
