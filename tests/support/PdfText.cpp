#include "PdfText.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>

namespace kq::test {

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed on " << args.join(' ').toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

QString pdfText(const QString& pdfFile)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
}

int pdfPageCount(const QString& pdfFile)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdfFile});
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QSizeF pdfPageSize(const QString& pdfFile)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdfFile});
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    if (!size.hasMatch())
        return {};
    const auto rotated = QRegularExpression(QStringLiteral("Page rot:\\s+(90|270)")).match(info);
    const QSizeF media(size.captured(1).toDouble(), size.captured(2).toDouble());
    return rotated.hasMatch() ? media.transposed() : media;
}

}  // namespace kq::test
