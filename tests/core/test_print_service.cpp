#include <PdfText.h>
#include <PrintService.h>

#include <gtest/gtest.h>
#include <QFontDatabase>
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

}  // namespace kq::test
