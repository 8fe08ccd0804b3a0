#pragma once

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

}  // namespace kq::test
