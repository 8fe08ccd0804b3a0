/*
 * Runs the pdftotext and pdfinfo tools on a file and parses their standard output into text, page
 * count, first-page size and positioned words. Every helper goes through run, which records a
 * non-fatal test failure and yields an empty string when a tool fails, so each parser must cope
 * with empty input.
 */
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
    // Waits at most 30 seconds; a timeout or a non-zero exit is a failure, and standard error is
    // never read.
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
    // A failed run's empty output matches nothing and gives zero pages.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QSizeF pdfPageSize(const QString& pdfFile)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdfFile});
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    if (!size.hasMatch())
        return {};
    // pdfinfo reports the media size and the rotation apart; 90 or 270 swaps them, e.g. 612 x 792
    // with rot 90 gives 792 x 612.
    const auto rotated = QRegularExpression(QStringLiteral("Page rot:\\s+(90|270)")).match(info);
    const QSizeF media(size.captured(1).toDouble(), size.captured(2).toDouble());
    return rotated.hasMatch() ? media.transposed() : media;
}

QList<PdfPage> pdfWords(const QString& pdfFile)
{
    // Columns: level, page, paragraph, block, line, word, left, top, width, height, conf, text.
    QList<PdfPage> pages;
    const QStringList rows =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-tsv"), pdfFile, QStringLiteral("-")})
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& row : rows) {
        const QStringList c = row.split(u'\t');
        if (c.size() < 12)
            continue;
        const QRectF box(c[6].toDouble(), c[7].toDouble(), c[8].toDouble(), c[9].toDouble());
        // Level 1 rows open a page sized by their box, and level 5 rows are words on the latest
        // page. A word before any page row is dropped, and text rejoined from column 11 keeps any
        // tabs inside it.
        if (c[0] == QLatin1String("1"))
            pages.append(PdfPage{box.size(), {}});
        else if (c[0] == QLatin1String("5") && !pages.isEmpty())
            pages.back().words.append({box, c.mid(11).join(u'\t')});
    }
    return pages;
}

}  // namespace kq::test
