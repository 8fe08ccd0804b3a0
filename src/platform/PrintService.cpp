#include "PrintService.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QRegularExpression>

namespace kq {

namespace {

QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineEnd);
}

// The three parts of a header or footer text, each as its lines, with the page number put in.
std::array<QStringList, 3> frameParts(const QString& spec, int pageNumber)
{
    std::array<QStringList, 3> parts;
    if (spec.isEmpty())
        return parts;
    const QStringList pieces =
        QString(spec).replace(QStringLiteral("%d"), QString::number(pageNumber)).split(u'|');
    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        parts[static_cast<size_t>(i)] = splitLines(pieces[i]);
    return parts;
}

qsizetype frameLineCount(const QString& spec)
{
    qsizetype most = 0;
    for (const QStringList& part : frameParts(spec, 1))
        most = std::max(most, part.size());
    return most;
}

void paintParts(QPainter& painter, const QRectF& area, const std::array<QStringList, 3>& parts)
{
    const qreal lineHeight = QFontMetricsF(painter.font(), painter.device()).lineSpacing();
    const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (size_t p = 0; p < 3; ++p) {
        qreal y = area.top();
        for (const QString& line : parts[p]) {
            painter.drawText(QRectF(area.left(), y, area.width(), lineHeight),
                             int(align[p] | Qt::AlignTop) | Qt::TextDontClip, line);
            y += lineHeight;
        }
    }
}

// One print job holding copies copies of the document, each from a new page.
bool runJob(QPrinter& printer, const QString& documentName, int copies,
            const PrintService::PagePainter& paint)
{
    // The copies are painted here; the printer must not multiply them again.
    printer.setCopyCount(1);
    // Reports print whole: a page range left in the dialog must not reach the printer.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setDocName(documentName);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.newPage();
        paint(printer, painter);
    }
    return painter.end();
}

}  // namespace

void PrintService::setPdfFolder(const QString& folder)
{
    m_pdfFolder = folder;
}

bool PrintService::printJob(const PrinterChoice& choice, const QString& documentName,
                            QPageLayout::Orientation orientation, const PagePainter& paint)
{
    const int copies = std::max(1, choice.copies);
    if (m_pdfFolder.isEmpty() && choice.printer) {
        // A file the dialog named takes every copy, so that no copy overwrites another.
        if (!choice.printer->outputFileName().isEmpty())
            return runJob(*choice.printer, documentName, copies, paint);
        for (int copy = 0; copy < copies; ++copy) {
            if (!runJob(*choice.printer, documentName, 1, paint))
                return false;
        }
        return true;
    }

    for (int copy = 0; copy < copies; ++copy) {
        QPrinter printer(QPrinter::HighResolution);
        QString pdfFile;
        if (!m_pdfFolder.isEmpty()) {
            pdfFile = QDir(m_pdfFolder)
                          .filePath(QStringLiteral("job-%1.pdf")
                                        .arg(m_jobFiles.size() + 1, 3, 10, QLatin1Char('0')));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfFile);
        }
        printer.setPageOrientation(orientation);
        if (!runJob(printer, documentName, 1, paint))
            return false;
        if (!pdfFile.isEmpty())
            m_jobFiles << pdfFile;
    }
    return true;
}

QRectF PrintService::bodyRect(QPainter& painter, const QRectF& page, const PageFrame& frame)
{
    const qreal lineHeight = QFontMetricsF(frame.font, painter.device()).lineSpacing();
    const qsizetype headerLines = frameLineCount(frame.header);
    const qsizetype footerLines = frameLineCount(frame.footer);
    // A blank line between the frame and the body.
    const qreal top = headerLines ? (headerLines + 1) * lineHeight : 0;
    const qreal bottom = footerLines ? (footerLines + 1) * lineHeight : 0;
    return page.adjusted(0, top, 0, -bottom);
}

void PrintService::paintFrame(QPainter& painter, const QRectF& page, const PageFrame& frame,
                              int pageNumber)
{
    painter.save();
    painter.setFont(frame.font);
    const qreal lineHeight = QFontMetricsF(frame.font, painter.device()).lineSpacing();
    paintParts(painter, page, frameParts(frame.header, pageNumber));
    const qsizetype footerLines = frameLineCount(frame.footer);
    paintParts(painter,
               QRectF(page.left(), page.bottom() - footerLines * lineHeight, page.width(),
                      footerLines * lineHeight),
               frameParts(frame.footer, pageNumber));
    painter.restore();
}

bool PrintService::printText(const PrinterChoice& choice, const QString& documentName,
                             const QString& text, const QFont& font, const PageFrame& frame,
                             QPageLayout::Orientation orientation)
{
    return printJob(choice, documentName, orientation, [&](QPrinter& printer, QPainter& painter) {
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        const QRectF pageArea(0, 0, page.width(), page.height());
        const QRectF body = bodyRect(painter, pageArea, frame);
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        const qreal lineHeight = metrics.lineSpacing();

        // Wrap each line by characters so that nothing runs off the page.
        QStringList rows;
        for (const QString& line : splitLines(text)) {
            if (line.isEmpty()) {
                rows << QString();
                continue;
            }
            int start = 0;
            while (start < line.size()) {
                int end = start + 1;
                while (end < line.size() &&
                       metrics.horizontalAdvance(line.mid(start, end + 1 - start)) <= body.width())
                    ++end;
                rows << line.mid(start, end - start);
                start = end;
            }
        }

        const int perPage = std::max(1, int(body.height() / lineHeight));
        int pageNumber = 1;
        for (qsizetype i = 0; i < rows.size() || i == 0; i += perPage) {
            if (i > 0) {
                printer.newPage();
                ++pageNumber;
            }
            paintFrame(painter, pageArea, frame, pageNumber);
            painter.setFont(font);
            qreal y = body.top();
            for (qsizetype r = i; r < rows.size() && r < i + perPage; ++r) {
                painter.drawText(QRectF(body.left(), y, body.width(), lineHeight),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, rows[r]);
                y += lineHeight;
            }
        }
    });
}

bool PrintService::printTable(const PrinterChoice& choice, const QString& documentName,
                              const PrintTable& table, const PageFrame& frame, int leadingLines,
                              QPageLayout::Orientation orientation)
{
    return printJob(choice, documentName, orientation, [&](QPrinter& printer, QPainter& painter) {
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        const QRectF pageArea(0, 0, page.width(), page.height());
        const QRectF body = bodyRect(painter, pageArea, frame);
        const qreal perTwip = printer.resolution() / 1440.0;

        qreal tableTwips = 0;
        for (int w : table.columnTwips)
            tableTwips += w;
        const qreal scale =
            tableTwips > 0 ? std::min<qreal>(1.0, body.width() / (tableTwips * perTwip)) : 1.0;
        const qreal twip = perTwip * scale;

        QFont font = table.font;
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * scale);
        const QFontMetricsF metrics(font, painter.device());
        const qreal rowHeight = metrics.height() + 60 * twip;
        qsizetype headingLines = 1;
        for (const QString& h : table.heading)
            headingLines = std::max(headingLines, h.count(u'\n') + 1);
        const qreal headingHeight =
            table.heading.isEmpty() ? 0
                                    : std::max(table.headingTwips * twip,
                                               headingLines * metrics.lineSpacing() + 60 * twip);
        const qreal padding = 45 * twip;

        auto drawRow = [&](qreal top, qreal height, const QStringList& cells, bool heading) {
            qreal x = body.left();
            for (qsizetype c = 0; c < table.columnTwips.size(); ++c) {
                const QRectF cell(x, top, table.columnTwips[c] * twip, height);
                x = cell.right();
                if (heading)
                    painter.fillRect(cell, QColor(224, 224, 224));
                painter.setPen(QPen(QColor(160, 160, 160), 0));
                painter.drawRect(cell);
                if (c >= cells.size() || cells[c].isEmpty())
                    continue;
                const bool centred = c < table.centred.size() && table.centred[c];
                painter.setPen(Qt::black);
                painter.save();
                painter.setClipRect(cell);
                painter.drawText(
                    cell.adjusted(padding, 0, -padding, 0),
                    int((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter) |
                        Qt::TextDontClip,
                    cells[c]);
                painter.restore();
            }
        };

        int pageNumber = 1;
        auto startPage = [&]() -> qreal {
            painter.setPen(Qt::black);
            paintFrame(painter, pageArea, frame, pageNumber);
            painter.setFont(font);
            return body.top();
        };

        qreal y =
            startPage() + leadingLines * QFontMetricsF(frame.font, painter.device()).lineSpacing();
        if (!table.heading.isEmpty())
            drawRow(y, headingHeight, table.heading, true);
        y += headingHeight;
        for (const QStringList& row : table.rows) {
            if (y + rowHeight > body.bottom()) {
                printer.newPage();
                ++pageNumber;
                y = startPage();
                if (!table.heading.isEmpty())
                    drawRow(y, headingHeight, table.heading, true);
                y += headingHeight;
            }
            drawRow(y, rowHeight, row, false);
            y += rowHeight;
        }
    });
}

}  // namespace kq
