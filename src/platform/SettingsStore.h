#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

namespace kq {

// Per-user settings of the program, kept by section and key.
class SettingsStore
{
public:
    // Without a path the platform's per-user store of the application is used;
    // with one, an ini file (tests, portable installs).
    explicit SettingsStore(const QString& iniPath = {});

    void setValue(const QString& section, const QString& key, const QString& value);
    // Nothing when the key holds no value.
    std::optional<QString> value(const QString& section, const QString& key) const;
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace kq
