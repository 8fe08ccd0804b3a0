#pragma once

#include "Prompts.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <functional>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace kq {

// A page header or footer. Each text is divided by "|" into a left, a centre and a right part;
// a part may hold several lines (CR LF or LF between them) and "%d" stands for the page number.
// A line wider than the page is wrapped at its blanks (at any character where it has none).
struct PageFrame
{
    QString header;
    QString footer;
    QFont font;
};

// A table printed the way a grid shows it on screen: each column centred or left-aligned, every
// text on one line. A column is as wide as its given width, or as its widest heading line or cell
// needs where that is more, so that no text is cut.
struct PrintTable
{
    QList<int> columnTwips;
    QList<bool> centred;
    // Repeated at the top of every page; a line feed breaks a heading into lines.
    QStringList heading;
    int headingTwips = 0;  // the heading row's height; 0: as high as its lines need
    QList<QStringList> rows;
    // Indexes of rows that rule the table off (lines of dashes): they fill the width their
    // columns have without widening one, each cell printing as many of its characters as fit.
    QSet<qsizetype> ruleRows;
    QFont font;
};

// Where a table's columns fall on a page, in the page's device pixels.
struct TableLayout
{
    QFont font;         // the table's font, scaled with the table
    qreal twip = 0;     // pixels per twip of the table's given sizes, scaled with the table
    qreal padding = 0;  // kept clear on either side of a text in its cell
    QList<qreal> columnWidths;
};

// Every report of the program is printed here, on the printer the printer dialog chose, with
// everything the dialog was left holding. On a printer each copy is a print job of its own; when
// the dialog prints to a file, that one file holds every copy, each starting on a new page.
// With a PDF folder set (tests, benchmarks), each copy becomes a PDF file of its own in that
// folder instead.
class PrintService
{
public:
    using PagePainter = std::function<void(QPrinter& printer, QPainter& painter)>;

    // Jobs go to job-001.pdf, job-002.pdf, ... in folder; an empty folder means the printer.
    void setPdfFolder(const QString& folder);
    // The PDF files written so far, in order.
    const QStringList& jobFiles() const { return m_jobFiles; }

    // Prints choice.copies copies: paint is called once per copy with the painter on the copy's
    // first page and calls printer.newPage() between pages. orientation applies where no
    // dialog chose the printer. False when the printer could not be started.
    bool printJob(const PrinterChoice& choice, const QString& documentName,
                  QPageLayout::Orientation orientation, const PagePainter& paint);

    // Text: lines split at CR LF, LF or CR, a line too wide for the page continued
    // on the next line, pages filled top to bottom, the frame on every page.
    bool printText(const PrinterChoice& choice, const QString& documentName, const QString& text,
                   const QFont& font, const PageFrame& frame = {},
                   QPageLayout::Orientation orientation = QPageLayout::Portrait);

    // A table: the frame on every page, leadingLines empty lines (in the frame's
    // font) before the table on the first page, the heading again at the top of each further
    // page, every row whole on one page, laid out by layOutTable.
    bool printTable(const PrinterChoice& choice, const QString& documentName,
                    const PrintTable& table, const PageFrame& frame = {}, int leadingLines = 0,
                    QPageLayout::Orientation orientation = QPageLayout::Portrait);

    // The table's columns across width pixels of device, each holding its texts whole. A table
    // wider than that is scaled down, font and all, until it fits: every column keeps all its
    // text on the page, however narrow the paper.
    static TableLayout layOutTable(const PrintTable& table, QPaintDevice* device, qreal width);

    // The part of a page left for the body once the frame's header and footer are placed.
    static QRectF bodyRect(QPainter& painter, const QRectF& page, const PageFrame& frame);
    // Paints the frame's header at the top and footer at the bottom of page.
    static void paintFrame(QPainter& painter, const QRectF& page, const PageFrame& frame,
                           int pageNumber);

private:
    QString m_pdfFolder;
    QStringList m_jobFiles;
};

}  // namespace kq
