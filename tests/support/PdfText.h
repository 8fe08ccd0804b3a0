#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace kq::test {

// The text of a PDF file as pdftotext lays it out (pages separated by form feeds).
QString pdfText(const QString& pdfFile);
// The number of pages of a PDF file.
int pdfPageCount(const QString& pdfFile);
// The size of a PDF file's first page in points, as it is shown (width above height when the
// page lies in landscape).
QSizeF pdfPageSize(const QString& pdfFile);

// Each page of a PDF file with the words on it, as pdftotext finds them, in reading order:
// where each word lies on the page, in points from the page's top left corner.
struct PdfPage
{
    struct Word
    {
        QRectF box;
        QString text;
    };
    QSizeF size;
    QList<Word> words;
};
QList<PdfPage> pdfWords(const QString& pdfFile);

}  // namespace kq::test
