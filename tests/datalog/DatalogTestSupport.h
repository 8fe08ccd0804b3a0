#pragma once

#include <DatalogDatabase.h>
#include <TestEnv.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace kq::test {

// A datalog page as the device sends it: lines joined by CR LF.
inline QString page(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

inline DatalogRecord sampleRecord(const QString& site, const QString& date,
                                  const QString& time = QStringLiteral("14:00:00"))
{
    DatalogRecord r;
    r[DatalogRecord::kSite] = site;
    r[DatalogRecord::kDate] = date;
    r[DatalogRecord::kTime] = time;
    r[DatalogRecord::kRecord] = QStringLiteral("RECORD 001");
    r[DatalogRecord::kStatus] = QStringLiteral("STATUS   RUNNING");
    for (int k = 0; k < DatalogRecord::kChannels; ++k) {
        r[DatalogRecord::kFirstChannel + 3 * k] = QStringLiteral("LABEL %1").arg(k);
        r[DatalogRecord::kFirstChannel + 3 * k + 1] = QStringLiteral("%1.5").arg(k);
        r[DatalogRecord::kFirstChannel + 3 * k + 2] = QStringLiteral("PSI");
    }
    return r;
}

// The test env's database, opened on a connection of the test's own.
inline std::unique_ptr<DatalogDatabase> openDatabase(TestEnv& env)
{
    auto db =
        std::make_unique<DatalogDatabase>(DatalogDatabase::pathIn(env.services().folder().path()));
    if (!db->open())
        ADD_FAILURE() << db->lastError().toStdString();
    return db;
}

// Makes the database refuse every `event` ("INSERT", "DELETE") on tblDatalogs with message,
// as a failing disk would; with `when`, only for the rows it holds for.
inline bool refuseWith(const QSqlDatabase& db, const char* event, const char* message,
                       const char* when = nullptr)
{
    QString sql = QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON tblDatalogs ")
                      .arg(QLatin1String(event));
    if (when)
        sql += QStringLiteral("WHEN %1 ").arg(QLatin1String(when));
    sql += QStringLiteral("BEGIN SELECT RAISE(ABORT, '%1'); END").arg(QLatin1String(message));
    return QSqlQuery(db).exec(sql);
}

// Runs act on the first visible top-level window of type W once it is shown (from inside the
// modal loop that shows it).
template <typename W>
void whenShown(const std::function<void(W&)>& act)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(*found);
                return;
            }
        }
    });
    timer->start();
}

}  // namespace kq::test
