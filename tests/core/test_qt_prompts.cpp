#include <PdfText.h>
#include <PrintService.h>
#include <Prompts.h>
#include <QtPrompts.h>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

using namespace kq;

TEST(QtPromptsTest, MessageBoxShowsItsTextAsPlainText)
{
    const QString text = QStringLiteral("Error!  Cannot Open <b>x</b>.pgm File.");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        format = label->textFormat();
        shown = label->text();
        box->button(QMessageBox::Ok)->click();
    });
    QtPrompts prompts;
    EXPECT_EQ(prompts.MsgBox(text, mbOKOnly, QStringLiteral("KQ-7400")), mbOK);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

// Enter answers the default button: the first unless the second is asked for (a question whose
// Yes would replace a file).
TEST(QtPromptsTest, EnterAnswersTheDefaultButton)
{
    const struct
    {
        int style;
        int answer;
    } cases[] = {
        {mbYesNo, mbYes}, {mbYesNo + mbDefaultButton2, mbNo}, {mbOKOnly + mbDefaultButton2, mbOK}};
    for (const auto& c : cases) {
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->defaultButton(), nullptr);
            box->defaultButton()->click();
        });
        QtPrompts prompts;
        EXPECT_EQ(prompts.MsgBox(QStringLiteral("Replace?"), c.style, QStringLiteral("KQ-7400")),
                  c.answer)
            << c.style;
    }
}

// A machine whose only printer is the toolkit's own PDF file printer: what the user sets in the
// printer dialog and its properties (output file, copies, colour, paper, orientation) is what
// the print job uses.
TEST(QtPromptsTest, PrinterDialogsChoicesReachThePrintedFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The file printer, whatever printers the machine has.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
        ASSERT_GE(toFile, 0);
        printers->setCurrentIndex(toFile);
        // The properties dialog is modal in its turn: set it up once it is open.
        QTimer::singleShot(0, [] {
            auto* properties = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(properties, nullptr);
            auto* paper = properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            ASSERT_NE(paper, nullptr);
            const int a5 = paper->findText(QPageSize(QPageSize::A5).name());
            ASSERT_GE(a5, 0);
            paper->setCurrentIndex(a5);
            properties->findChild<QRadioButton*>(QStringLiteral("landscape"))->click();
            properties->accept();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("properties"))->click();
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(file);
        dialog->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(2);
        dialog->findChild<QRadioButton*>(QStringLiteral("grayscale"))->click();
        dialog->accept();
    });
    QtPrompts prompts;
    const auto choice = prompts.ShowPrinter();
    ASSERT_TRUE(choice.has_value());
    ASSERT_NE(choice->printer, nullptr);
    EXPECT_EQ(choice->copies, 2);
    EXPECT_EQ(choice->printer->colorMode(), QPrinter::GrayScale);

    PrintService printer;
    ASSERT_TRUE(printer.printText(*choice, QStringLiteral("report"), QStringLiteral("HOST REPORT"),
                                  QApplication::font()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
    EXPECT_EQ(kq::test::pdfText(file).count(QStringLiteral("HOST REPORT")), 2);
    const QSizeF page = kq::test::pdfPageSize(file);
    EXPECT_NEAR(page.width(), 595.3, 1);  // A5 lying on its side
    EXPECT_NEAR(page.height(), 419.5, 1);
}
