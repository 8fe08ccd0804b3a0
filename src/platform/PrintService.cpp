/*
 * Prints plain text and tables through QPrinter, either on the printer a dialog chose or, once a
 * PDF folder is set, into numbered PDF files in that folder. printJob decides how copies become
 * jobs and hands each job to runJob, which opens a painter and calls the caller's PagePainter once
 * per copy. printText and printTable supply such painters. Each takes its body area from bodyRect,
 * paints the header and footer of every page with paintFrame, and starts a new page when the body
 * is full. Header and footer texts are split at '|' into left, centred and right parts, and each
 * "%d" in them becomes the page number.
 */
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
    // CRLF is tried first so that it counts as one line break rather than two; an empty text still
    // gives one empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineEnd);
}

// A line cut into rows no wider than width, so that nothing runs off the page: each row as
// many characters as fit, or with atBlanks up to the last blank that fits where a row has one.
QStringList wrapLine(const QString& line, const QFontMetricsF& metrics, qreal width, bool atBlanks)
{
    // An empty line comes back as one empty row, so blank lines keep their place on the page.
    if (line.isEmpty() || metrics.horizontalAdvance(line) <= width)
        return {line};
    QStringList rows;
    qsizetype start = 0;
    while (start < line.size()) {
        // The longest piece that fits, and at least one character.
        qsizetype fits = 1, tooLong = line.size() - start + 1;
        // Binary search kept between fits, a length that fits or the forced minimum of 1, and
        // tooLong, one past the remaining length or a length that does not fit; e.g. with 10
        // characters left it starts at 1 and 11 and ends when the two are adjacent.
        while (tooLong - fits > 1) {
            const qsizetype mid = (fits + tooLong) / 2;
            if (metrics.horizontalAdvance(line.mid(start, mid)) <= width)
                fits = mid;
            else
                tooLong = mid;
        }
        qsizetype end = start + fits;
        qsizetype next = end;
        // lastIndexOf searches from end itself, so a blank just after the piece that fits breaks
        // there; a blank only at start, or none at all, leaves a word wider than the page cut by
        // characters.
        if (atBlanks && end < line.size()) {
            const qsizetype blank = line.lastIndexOf(u' ', end);
            if (blank > start) {
                end = blank;
                next = blank + 1;
            }
        }
        // Blanks at the end of a row are dropped, but the row always keeps at least one character.
        while (atBlanks && end > start + 1 && line[end - 1] == u' ')
            --end;
        rows << line.mid(start, end - start);
        start = next;
        // The next row does not begin with the blanks that followed the break.
        while (atBlanks && start < line.size() && line[start] == u' ')
            ++start;
    }
    return rows;
}

// The three parts of a header or footer text, each as its lines, with the page number put in,
// a line wider than the page wrapped at its blanks.
std::array<QStringList, 3> frameParts(const QString& spec, int pageNumber,
                                      const QFontMetricsF& metrics, qreal width)
{
    std::array<QStringList, 3> parts;
    if (spec.isEmpty())
        return parts;
    // Pieces after the third are ignored; e.g. "Report|Page %d" on page 3 gives left ["Report"],
    // centre ["Page 3"] and nothing on the right.
    const QStringList pieces =
        QString(spec).replace(QStringLiteral("%d"), QString::number(pageNumber)).split(u'|');
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        for (const QString& line : splitLines(pieces[i]))
            parts[static_cast<size_t>(i)] << wrapLine(line, metrics, width, true);
    }
    return parts;
}

qsizetype lineCount(const std::array<QStringList, 3>& parts)
{
    // The three parts sit side by side, so the frame is as tall as its tallest part.
    return std::max({parts[0].size(), parts[1].size(), parts[2].size()});
}

void paintParts(QPainter& painter, const QRectF& area, const std::array<QStringList, 3>& parts)
{
    // Each part spans the whole width of area and is placed by its alignment alone, all three
    // starting at its top.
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
    // A printer that cannot be opened fails the job before anything is painted.
    if (!painter.begin(&printer))
        return false;
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.newPage();
        paint(printer, painter);
    }
    // The result of end() is reported, since the job is only finished once the painter closes.
    return painter.end();
}

}  // namespace

void PrintService::setPdfFolder(const QString& folder)
{
    // A non-empty folder sends every later job to PDF files there, even when a dialog chose a
    // printer.
    m_pdfFolder = folder;
}

bool PrintService::printJob(const PrinterChoice& choice, const QString& documentName,
                            QPageLayout::Orientation orientation, const PagePainter& paint)
{
    // A copy count below 1 prints once.
    const int copies = std::max(1, choice.copies);
    if (m_pdfFolder.isEmpty() && choice.printer) {
        // A file the dialog named takes every copy, so that no copy overwrites another.
        if (!choice.printer->outputFileName().isEmpty())
            return runJob(*choice.printer, documentName, copies, paint);
        // Each copy is a job of its own; the first failure returns false, and any copies before it
        // have already gone out.
        for (int copy = 0; copy < copies; ++copy) {
            if (!runJob(*choice.printer, documentName, 1, paint))
                return false;
        }
        return true;
    }

    // With a PDF folder, or with no dialog printer, each copy gets a new high-resolution QPrinter.
    for (int copy = 0; copy < copies; ++copy) {
        QPrinter printer(QPrinter::HighResolution);
        QString pdfFile;
        if (!m_pdfFolder.isEmpty()) {
            // Named from the count of files written so far (job-001.pdf, job-002.pdf, ...), so
            // copies and later jobs never share a file.
            pdfFile = QDir(m_pdfFolder)
                          .filePath(QStringLiteral("job-%1.pdf")
                                        .arg(m_jobFiles.size() + 1, 3, 10, QLatin1Char('0')));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfFile);
        }
        printer.setPageOrientation(orientation);
        if (!runJob(printer, documentName, 1, paint))
            return false;
        // A copy whose job failed has already returned, so only written files are recorded.
        if (!pdfFile.isEmpty())
            m_jobFiles << pdfFile;
    }
    return true;
}

QRectF PrintService::bodyRect(QPainter& painter, const QRectF& page, const PageFrame& frame)
{
    const QFontMetricsF metrics(frame.font, painter.device());
    const qreal lineHeight = metrics.lineSpacing();
    // The frame is measured with page number 1, for the body area is worked out the same way on
    // every page.
    const qsizetype headerLines = lineCount(frameParts(frame.header, 1, metrics, page.width()));
    const qsizetype footerLines = lineCount(frameParts(frame.footer, 1, metrics, page.width()));
    // A blank line between the frame and the body.
    const qreal top = headerLines ? (headerLines + 1) * lineHeight : 0;
    const qreal bottom = footerLines ? (footerLines + 1) * lineHeight : 0;
    return page.adjusted(0, top, 0, -bottom);
}

void PrintService::paintFrame(QPainter& painter, const QRectF& page, const PageFrame& frame,
                              int pageNumber)
{
    // Saved and restored so that the frame's font does not carry over to the body.
    painter.save();
    painter.setFont(frame.font);
    const QFontMetricsF metrics(frame.font, painter.device());
    const qreal lineHeight = metrics.lineSpacing();
    paintParts(painter, page, frameParts(frame.header, pageNumber, metrics, page.width()));
    const auto footer = frameParts(frame.footer, pageNumber, metrics, page.width());
    const qsizetype footerLines = lineCount(footer);
    // The footer sits against the page's bottom edge, footerLines lines tall.
    paintParts(painter,
               QRectF(page.left(), page.bottom() - footerLines * lineHeight, page.width(),
                      footerLines * lineHeight),
               footer);
    painter.restore();
}

bool PrintService::printText(const PrinterChoice& choice, const QString& documentName,
                             const QString& text, const QFont& font, const PageFrame& frame,
                             QPageLayout::Orientation orientation)
{
    // The painter is called once for each copy and repaints every page of that copy.
    return printJob(choice, documentName, orientation, [&](QPrinter& printer, QPainter& painter) {
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        const QRectF pageArea(0, 0, page.width(), page.height());
        const QRectF body = bodyRect(painter, pageArea, frame);
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        const qreal lineHeight = metrics.lineSpacing();

        // The text's own columns stay as they are: its lines are cut by characters.
        QStringList rows;
        for (const QString& line : splitLines(text))
            rows << wrapLine(line, metrics, body.width(), false);

        // At least one row per page, so the loop always moves forward even when the body is
        // shorter than a line; e.g. a body 1000 high at a line height of 48 holds 20 rows.
        const int perPage = std::max(1, int(body.height() / lineHeight));
        int pageNumber = 1;
        // The i == 0 case paints a first page, framed, even with no rows.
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

TableLayout PrintService::layOutTable(const PrintTable& table, QPaintDevice* device, qreal width)
{
    // Room beside a cell's text, as a grid keeps it on screen.
    constexpr qreal paddingTwips = 45;
    // 1440 twips to an inch at the device's logical resolution.
    const qreal perTwip = device->logicalDpiX() / 1440.0;
    TableLayout layout;
    qreal scale = 1.0;
    // A scaled table is measured again in its scaled font.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A font set by pixel size has no point size to scale, so only the twip scale changes for
        // it.
        layout.font = table.font;
        if (table.font.pointSizeF() > 0)
            layout.font.setPointSizeF(table.font.pointSizeF() * scale);
        layout.twip = perTwip * scale;
        layout.padding = paddingTwips * layout.twip;
        const QFontMetricsF metrics(layout.font, device);
        layout.columnWidths.clear();
        qreal total = 0;
        // Each column is as wide as its twip width or as its widest heading line or non-rule cell
        // plus padding on both sides. Rule rows are left out because they are cut to fit when
        // painted.
        for (qsizetype c = 0; c < table.columnTwips.size(); ++c) {
            qreal columnWidth = table.columnTwips[c] * layout.twip;
            auto hold = [&](const QString& text) {
                if (!text.isEmpty())
                    columnWidth =
                        std::max(columnWidth, metrics.horizontalAdvance(text) + 2 * layout.padding);
            };
            if (c < table.heading.size()) {
                for (const QString& line : table.heading[c].split(u'\n'))
                    hold(line);
            }
            for (qsizetype r = 0; r < table.rows.size(); ++r) {
                if (!table.ruleRows.contains(r) && c < table.rows[r].size())
                    hold(table.rows[r][c]);
            }
            layout.columnWidths << columnWidth;
            total += columnWidth;
        }
        // A width of 0 or less means the table is not fitted to the page; after 20 attempts the
        // last layout stands as it is.
        if (total <= width || width <= 0)
            break;
        // Aiming a little under the page, for text does not shrink quite as its point size does.
        scale *= 0.998 * width / total;
    }
    return layout;
}

bool PrintService::printTable(const PrinterChoice& choice, const QString& documentName,
                              const PrintTable& table, const PageFrame& frame, int leadingLines,
                              QPageLayout::Orientation orientation)
{
    return printJob(choice, documentName, orientation, [&](QPrinter& printer, QPainter& painter) {
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        const QRectF pageArea(0, 0, page.width(), page.height());
        const QRectF body = bodyRect(painter, pageArea, frame);
        const TableLayout layout = layOutTable(table, &printer, body.width());
        const QFont& font = layout.font;
        const qreal twip = layout.twip;
        const QFontMetricsF metrics(font, painter.device());
        // Every body row is one line tall plus 60 twips; the heading is as tall as its tallest
        // cell, but no shorter than headingTwips.
        const qreal rowHeight = metrics.height() + 60 * twip;
        qsizetype headingLines = 1;
        for (const QString& h : table.heading)
            headingLines = std::max(headingLines, h.count(u'\n') + 1);
        const qreal headingHeight =
            table.heading.isEmpty() ? 0
                                    : std::max(table.headingTwips * twip,
                                               headingLines * metrics.lineSpacing() + 60 * twip);

        // Every column gets its box even where the row has fewer cells; heading boxes are shaded.
        // A pen of width 0 draws a line one device pixel wide.
        auto drawRow = [&](qreal top, qreal height, const QStringList& cells, bool heading,
                           bool rule) {
            qreal x = body.left();
            for (qsizetype c = 0; c < layout.columnWidths.size(); ++c) {
                const QRectF cell(x, top, layout.columnWidths[c], height);
                x = cell.right();
                if (heading)
                    painter.fillRect(cell, QColor(224, 224, 224));
                painter.setPen(QPen(QColor(160, 160, 160), 0));
                painter.drawRect(cell);
                if (c >= cells.size() || cells[c].isEmpty())
                    continue;
                const QRectF textArea = cell.adjusted(layout.padding, 0, -layout.padding, 0);
                QString text = cells[c];
                // A rule stops at its last whole character rather than be cut through one.
                while (rule && !text.isEmpty() &&
                       metrics.horizontalAdvance(text) > textArea.width())
                    text.chop(1);
                const bool centred = c < table.centred.size() && table.centred[c];
                painter.setPen(Qt::black);
                painter.drawText(
                    textArea,
                    int((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter) |
                        Qt::TextDontClip,
                    text);
            }
        };

        int pageNumber = 1;
        auto startPage = [&]() -> qreal {
            // drawRow can leave the grey grid pen set after an empty cell, so the frame text is
            // put back to black.
            painter.setPen(Qt::black);
            paintFrame(painter, pageArea, frame, pageNumber);
            painter.setFont(font);
            return body.top();
        };

        // leadingLines blank lines, measured in the frame's font, come only before the first
        // page's table.
        qreal y =
            startPage() + leadingLines * QFontMetricsF(frame.font, painter.device()).lineSpacing();
        if (!table.heading.isEmpty())
            drawRow(y, headingHeight, table.heading, true, false);
        y += headingHeight;
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            // A row that would cross the bottom of the body goes to a new page, where the heading
            // is drawn again; rows are never split between pages.
            if (y + rowHeight > body.bottom()) {
                printer.newPage();
                ++pageNumber;
                y = startPage();
                if (!table.heading.isEmpty())
                    drawRow(y, headingHeight, table.heading, true, false);
                y += headingHeight;
            }
            drawRow(y, rowHeight, table.rows[r], false, table.ruleRows.contains(r));
            y += rowHeight;
        }
    });
}

}  // namespace kq
