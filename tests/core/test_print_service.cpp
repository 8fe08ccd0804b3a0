#include <PdfText.h>
#include <PrintService.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFontDatabase>
#include <QPrinter>
#include <QTemporaryDir>

namespace kq::test {

namespace {

QFont courier()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(12);
    return f;
}

}  // namespace

// Each call is one job in a file of its own; the frame's parts and page numbers reach every page
// and a long text flows onto further pages without losing a line.
TEST(PrintService, TextJobsCarryTheFrameOnEveryPage)
{
    QTemporaryDir dir;
    PrintService printer;
    printer.setPdfFolder(dir.path());

    QString text;
    for (int i = 1; i <= 120; ++i)
        text += QStringLiteral("line %1\r\n").arg(i, 3, 10, QLatin1Char('0'));
    const PageFrame frame{QStringLiteral(" | TITLE LINE\r\nUser: ann|"),
                          QStringLiteral(" | Page %d | "), courier()};

    ASSERT_TRUE(printer.printText({}, QStringLiteral("first"), text, courier(), frame));
    ASSERT_TRUE(
        printer.printText({}, QStringLiteral("second"), QStringLiteral("short"), courier()));
    ASSERT_EQ(printer.jobFiles().size(), 2);

    const QString first = pdfText(printer.jobFiles()[0]);
    const int pages = pdfPageCount(printer.jobFiles()[0]);
    ASSERT_GE(pages, 2);
    EXPECT_EQ(first.count(QStringLiteral("TITLE LINE")), pages);
    EXPECT_EQ(first.count(QStringLiteral("User: ann")), pages);
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(first.contains(QStringLiteral("Page %1").arg(p))) << p;
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(first.contains(QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0')))) << i;

    EXPECT_EQ(pdfPageCount(printer.jobFiles()[1]), 1);
    EXPECT_TRUE(pdfText(printer.jobFiles()[1]).contains(QStringLiteral("short")));
}

// A line wider than the page continues on the next line rather than running off it.
TEST(PrintService, WideLineIsWrappedNotCut)
{
    QTemporaryDir dir;
    PrintService printer;
    printer.setPdfFolder(dir.path());
    QString wide;
    for (int i = 0; i < 30; ++i)
        wide += QStringLiteral("W%1-").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(printer.printText({}, QStringLiteral("wide"), wide, courier()));
    const QString text = pdfText(printer.jobFiles()[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("W00-"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("W29-"))) << text.toStdString();
}

// A printer choice that names an output file prints into that file with the paper and
// orientation the dialog was left holding; the copies share the file, each from a new page.
TEST(PrintService, DialogsFileChoiceKeepsItsFileAndPageSettings)
{
    struct Case
    {
        const char* name;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        int copies;
        QSizeF points;
    };
    const Case cases[] = {
        {"a5-landscape", QPageSize::A5, QPageLayout::Landscape, 1, {595.3, 419.5}},
        {"letter-portrait", QPageSize::Letter, QPageLayout::Portrait, 3, {612, 792}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PrintService printer;
        const QString file = dir.filePath(QLatin1String(c.name) + QStringLiteral(".pdf"));
        PrinterChoice choice;
        choice.copies = c.copies;
        choice.printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        choice.printer->setOutputFileName(file);
        choice.printer->setPageSize(QPageSize(c.paper));
        choice.printer->setPageOrientation(c.orientation);

        // The caller's orientation is for printers no dialog chose.
        ASSERT_TRUE(printer.printText(
            choice, QStringLiteral("report"), QStringLiteral("REPORT BODY"), courier(), {},
            QPageLayout::Portrait == c.orientation ? QPageLayout::Landscape
                                                   : QPageLayout::Portrait));

        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  QStringList{QLatin1String(c.name) + QStringLiteral(".pdf")});
        EXPECT_EQ(pdfPageCount(file), c.copies);
        EXPECT_EQ(pdfText(file).count(QStringLiteral("REPORT BODY")), c.copies);
        const QSizeF size = pdfPageSize(file);
        EXPECT_NEAR(size.width(), c.points.width(), 1);
        EXPECT_NEAR(size.height(), c.points.height(), 1);
        EXPECT_TRUE(printer.jobFiles().isEmpty());
    }
}

}  // namespace kq::test
