#pragma once

#include <QString>

namespace kq {

class SettingsStore;

// Hive handles as the registry calls them.
enum RegistryRoot : long {
    HKEY_CURRENT_USER = static_cast<long>(0x80000001),
    HKEY_LOCAL_MACHINE = static_cast<long>(0x80000002),
};

// The system registry, kept in the settings store: the value "Name" of the key
// "SOFTWARE\Vendor\Tool" under HKEY_LOCAL_MACHINE lives in section
// "HKEY_LOCAL_MACHINE/SOFTWARE/Vendor/Tool", key "Name". Values are text.
class Registry
{
public:
    explicit Registry(SettingsStore& store);

    // The section that holds the values of keyName under root; empty for an unknown root.
    static QString section(long root, const QString& keyName);

    // Reads one value into KeyVal; false (KeyVal empty) when the key or value is absent.
    bool GetKeyValue(long KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                     QString& KeyVal) const;

private:
    SettingsStore& m_store;
};

}  // namespace kq
