#pragma once

#include "Prompts.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>
#include <functional>

class QPainter;
class QPrinter;

namespace kq {

// A page header or footer. Each text is divided by "|" into a left, a centre and a right part;
// a part may hold several lines (CR LF or LF between them) and "%d" stands for the page number.
struct PageFrame
{
    QString header;
    QString footer;
    QFont font;
};

// A table printed the way a grid shows it on screen: columns of fixed widths (twips), each
// centred or left-aligned, cell texts on one line and cut at their column's edge.
struct PrintTable
{
    QList<int> columnTwips;
    QList<bool> centred;
    // Repeated at the top of every page; a line feed breaks a heading into lines.
    QStringList heading;
    int headingTwips = 0;  // the heading row's height; 0: as high as its lines need
    QList<QStringList> rows;
    QFont font;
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
    // page, every row whole on one page. A table wider than the page is scaled down to fit.
    bool printTable(const PrinterChoice& choice, const QString& documentName,
                    const PrintTable& table, const PageFrame& frame = {}, int leadingLines = 0,
                    QPageLayout::Orientation orientation = QPageLayout::Portrait);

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
