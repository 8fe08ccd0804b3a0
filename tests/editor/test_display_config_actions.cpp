// The sheet's buttons: saving, printing, programming, Exit, the close box and Previous Screen.

#include "SheetFixture.h"

#include <ConfigSheet.h>
#include <Forms.h>
#include <PdfText.h>
#include <PrintService.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>
#include <frmDisplayConfig.h>
#include <frmMain.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kq;
using namespace kq::test;

namespace {

// Text of status panel 1 whenever the sheet is idle. The tests check that the panel returns to it
// after each button's action has finished.
const QString kSelectOption = QStringLiteral("Please Select an Option");

// Counts the recorded pauses on the test clock that were exactly 3000. In these tests a save adds
// one such pause and each programming attempt adds one.
int count3000(const TestClock& clock)
{
    // Only pauses equal to 3000 count, so pauses of other lengths taken by the sheet do not change
    // the result.
    return int(std::count(clock.pauses().begin(), clock.pauses().end(), 3000));
}

// The file the writer makes of default.pgm under new comments on the test clock's day.
QByteArray defaultSavedAs(const QByteArray& comments, const QByteArray& time = "14:05:09")
{
    // The comments take the file's first line and end with CRLF, as every written line does, so
    // empty comments still give a line of just CRLF.
    QByteArray out = comments + "\r\n";
    // mid(1) drops the default file's own first line, because the new comments take its place.
    // Lines starting with >(113P and >(114P are rebuilt with the writer's time and date, and every
    // other line is copied unchanged.
    for (const QByteArray& line : linesOf(fixture({})).mid(1)) {
        if (line.startsWith(">(113P"))
            out += ">(113P" + time + ")\r\n";
        else if (line.startsWith(">(114P"))
            out += ">(114P09/18/2001)\r\n";
        else
            out += line + "\r\n";
    }
    // The result is the whole expected file, so a test can compare it byte for byte with what was
    // written.
    return out;
}

}  // namespace

// Button 1 is Save. It asks for a name through the program-file filter, writes the comments and
// then the table, records the path and the comments in the shared state, pauses once and resets
// the status panel.
TEST(DisplayConfigSave, WritesTheCommentsAndTheTableByteForByte)
{
    TestEnv env;
    load(env, fixture({}));
    frmDisplayConfig sheet(env.services());
    sheet.Text1->setText(QStringLiteral("PUMP STATION 4"));
    env.prompts().expectSaveFile(env.path(QStringLiteral("PUMP.pgm")));
    // The click goes through Command1_Click, which resets the status panel afterwards, unlike the
    // direct CreateProgramFile call further down.
    sheet.Command1_Click(1);

    // The first prompt shown is the save dialog, and its text is the filter string.
    EXPECT_EQ(env.prompts().shown().front().text,
              QStringLiteral("(KQ7400 Program File *.pgm)|*.pgm"));
    EXPECT_EQ(env.state().gFileName, env.path(QStringLiteral("PUMP.pgm")));
    EXPECT_EQ(env.readFile(QStringLiteral("PUMP.pgm")), defaultSavedAs("PUMP STATION 4"));
    // The stored comments carry the same CRLF that ends the file's first line.
    EXPECT_EQ(env.state().gUserComments, QStringLiteral("PUMP STATION 4\r\n"));
    // A successful save pauses exactly once.
    EXPECT_EQ(count3000(env.clock()), 1);
    EXPECT_EQ(sheet.sbDisplayConfig->panelText(1), kSelectOption);

    // Empty comments make an empty first line.
    sheet.Text1->clear();
    env.prompts().expectSaveFile(env.path(QStringLiteral("EMPTY.pgm")));
    // CreateProgramFile returns true only when the file was written.
    EXPECT_TRUE(sheet.CreateProgramFile(0));
    // The time line is later than the first save's because that save's pause advanced the test
    // clock before this write.
    EXPECT_EQ(env.readFile(QStringLiteral("EMPTY.pgm")), defaultSavedAs("", "14:05:12"))
        << "written after the first save's pause";
    // Called directly, without the button wrapper, the status panel keeps the success message with
    // the full path.
    EXPECT_EQ(sheet.sbDisplayConfig->panelText(1),
              env.path(QStringLiteral("EMPTY.pgm")) + QStringLiteral(" Created Successfully!"));
}

// A name without an extension gets ".pgm"; another extension becomes "pgm"; only the name is
// renamed, never its folder. A file the renaming lands on (in any letter case) that is not the
// one confirmed in the save dialog is replaced only after Yes.
TEST(DisplayConfigSave, ChosenNamesBecomeProgramFileNames)
{
    // One save attempt: the path the dialog returns, an optional file already present, the
    // scripted answer, and the file expected to be written.
    struct Case
    {
        const char* chosen;
        const char* existing;  // a file already in sub/, or nullptr
        int answer;            // to the replace question; 0 when none may come
        const char* saved;     // the file written; nullptr: none
    };
    // Examples: "sub/v1.2.data" loses only its last extension and becomes "sub/v1.2.pgm".
    // "sub/my.dir/walk" keeps its dotted folder and gains ".pgm". "sub/PUMP.PGM" over an existing
    // "pump.pgm" asks first, and Yes writes "sub/pump.pgm".
    const Case cases[] = {
        {"sub/PUMP.PGM", nullptr, 0, "sub/PUMP.pgm"},
        {"sub/PUMP.txt", nullptr, 0, "sub/PUMP.pgm"},
        {"sub/PUMPFILE", nullptr, 0, "sub/PUMPFILE.pgm"},
        {"sub/walk1", nullptr, 0, "sub/walk1.pgm"},
        {"sub/pump.pgm", nullptr, 0, "sub/pump.pgm"},
        {"sub/a", nullptr, 0, "sub/a.pgm"},
        {"sub/v1.2.data", nullptr, 0, "sub/v1.2.pgm"},
        {"sub/my.dir/walk", nullptr, 0, "sub/my.dir/walk.pgm"},
        // The file chosen, and so confirmed, in the dialog is replaced without a question.
        {"sub/pump.pgm", "pump.pgm", 0, "sub/pump.pgm"},
        {"sub/PUMP.PGM", "PUMP.PGM", 0, "sub/PUMP.PGM"},
        // Another file is not.
        {"sub/x.txt", "x.pgm", mbNo, nullptr},
        {"sub/x.txt", "x.pgm", mbYes, "sub/x.pgm"},
        {"sub/walk1", "walk1.pgm", mbNo, nullptr},
        {"sub/PUMP.PGM", "pump.pgm", mbNo, nullptr},
        {"sub/PUMP.PGM", "pump.pgm", mbYes, "sub/pump.pgm"},
    };
    // Each case gets a fresh environment, so files and state from one case never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " over " + (c.existing ? c.existing : "nothing"));
        TestEnv env;
        // The sub/my.dir folder really exists, so a dot inside a folder name can be told apart
        // from an extension.
        QDir(env.path({})).mkpath(QStringLiteral("sub/my.dir"));
        // The full path of the pre-existing file is what the replace question is expected to name.
        const QString existing =
            c.existing ? env.path(QStringLiteral("sub/") + QLatin1String(c.existing)) : QString();
        if (c.existing)
            env.writeFile(QStringLiteral("sub/") + QLatin1String(c.existing), "OLD\r\n");
        load(env, fixture({}));
        frmDisplayConfig sheet(env.services());
        // A marker value, so a save that does not happen can be seen to leave gFileName alone.
        env.state().gFileName = QStringLiteral("before");
        env.prompts().expectSaveFile(env.path(QLatin1String(c.chosen)));
        // The replace question is scripted only when the case gives an answer. allAnswered below
        // then confirms that it was actually asked.
        if (c.answer)
            env.prompts().expectMsgBox(existing + QStringLiteral(" already exists.\r\nDo you want "
                                                                 "to replace it?"),
                                       c.answer);
        // A refused replace returns false and writes nothing.
        EXPECT_EQ(sheet.CreateProgramFile(0), c.saved != nullptr);
        EXPECT_TRUE(env.prompts().allAnswered());
        if (c.answer) {
            EXPECT_EQ(env.prompts().last().title, QStringLiteral("Save to File"));
        }
        if (c.saved) {
            EXPECT_EQ(env.state().gFileName, env.path(QLatin1String(c.saved)));
            // The written file holds the table's >(000P line, which shows the table was saved and
            // not just an empty file.
            EXPECT_TRUE(env.readFile(QLatin1String(c.saved)).contains(">(000P"));
        } else {
            // A declined save leaves both gFileName and the existing file as they were.
            EXPECT_EQ(env.state().gFileName, QStringLiteral("before"));
            EXPECT_EQ(env.readFile(QStringLiteral("sub/") + QLatin1String(c.existing)),
                      QByteArray("OLD\r\n"));
        }
    }
}

// Neither a cancelled dialog nor a file that cannot be opened counts as a save.
TEST(DisplayConfigSave, CancelAndAFailedWriteReportNoSuccess)
{
    TestEnv env;
    load(env, fixture({}));
    frmDisplayConfig sheet(env.services());
    env.state().gFileName = QStringLiteral("before");

    // std::nullopt stands for the user pressing Cancel in the save dialog.
    env.prompts().expectSaveFile(std::nullopt);
    EXPECT_FALSE(sheet.CreateProgramFile(0));
    EXPECT_EQ(env.state().gFileName, QStringLiteral("before"));

    // The folder "missing" is never created, so opening this path for writing fails.
    const QString unwritable = env.path(QStringLiteral("missing/x.pgm"));
    env.prompts()
        .expectSaveFile(unwritable)
        .expectMsgBox(QStringLiteral("Error - ") + unwritable +
                      QStringLiteral(" file Cannot be Opened."));
    EXPECT_FALSE(sheet.CreateProgramFile(0));
    // right(21) takes exactly the length of "Created Successfully!" (7 + 1 + 13 characters), so
    // any success message ending the panel text would be caught.
    EXPECT_NE(sheet.sbDisplayConfig->panelText(1).right(21),
              QStringLiteral("Created Successfully!"));
    // The pause belongs only to a successful save.
    EXPECT_EQ(count3000(env.clock()), 0);
    // The open error is shown as a message and does not end the program.
    EXPECT_EQ(env.terminations, 0);
}

namespace {

// A configuration whose first and last rows can be told apart on paper.
const QList<QByteArray> kPrintFixture = {
    channelLine(0, 'A', "000", '1', 'N', "FIRST CHANNEL"),
    channelLine(85, 'A', "000", '1', 'N', "LAST CHANNEL"),
};

}  // namespace

// Each copy is a job of its own; every page carries the three header lines and its number,
// and the whole grid is printed, its last rows included.
TEST(DisplayConfigPrint, EachCopyIsAJobWithTheFrameOnEveryPage)
{
    // Button 0 is Print. With no printer in the choice, the print service writes each job as a PDF
    // into the folder set below.
    TestEnv env;
    QTemporaryDir pdfs;
    // The service's PDF files are listed by jobFiles, one entry per job.
    env.services().printer().setPdfFolder(pdfs.path());
    env.state().gUserName = QStringLiteral("ann");
    load(env, fixture(kPrintFixture));
    frmDisplayConfig sheet(env.services());
    sheet.Text1->setText(QStringLiteral("PUMP STATION 4"));

    // The dialog's page range and copy count are copied into gBeginPage, gEndPage and gNumCopies.
    PrinterChoice choice;
    choice.fromPage = 1;
    choice.toPage = 9;
    choice.copies = 3;
    env.prompts().expectPrinter(choice);
    sheet.Command1_Click(0);

    EXPECT_EQ(env.state().gNumCopies, 3);
    EXPECT_EQ(env.state().gBeginPage, 1);
    EXPECT_EQ(env.state().gEndPage, 9);
    // Three copies give three separate jobs, not one job with three copies.
    ASSERT_EQ(env.services().printer().jobFiles().size(), 3);
    for (const QString& job : env.services().printer().jobFiles()) {
        const QString text = pdfText(job);
        const int pages = pdfPageCount(job);
        // At least two pages are needed, otherwise the per-page header checks would prove nothing.
        ASSERT_GE(pages, 2) << text.toStdString();
        // Each header text occurs once per page, so its count must equal the page count.
        EXPECT_EQ(text.count(QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR SYSTEM")), pages);
        EXPECT_EQ(text.count(QStringLiteral("User: ann")), pages);
        EXPECT_EQ(text.count(QStringLiteral("PUMP STATION 4")), pages);
        EXPECT_EQ(text.count(QStringLiteral("User Label")), pages) << "heading on each page";
        // Pages are numbered from 1 without gaps, and no number past the last page appears.
        for (int p = 1; p <= pages; ++p)
            EXPECT_TRUE(text.contains(QStringLiteral("Page %1").arg(p))) << p;
        EXPECT_FALSE(text.contains(QStringLiteral("Page %1").arg(pages + 1)));
        // These texts come from the grid's last rows and the settings below the channels, which
        // shows the print did not stop early.
        for (const char* part : {"FIRST CHANNEL", "LAST CHANNEL", "D23", "Data Logging Settings",
                                 "KQ-7400 DATALOG", "After a Shutdown?", "YES"})
            EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
    }
    // After printing, the status panel is back to its idle text.
    EXPECT_EQ(sheet.sbDisplayConfig->panelText(1), kSelectOption);
}

namespace {

// What the printer dialog answers when the user prints to a file.
PrinterChoice fileChoice(const QString& file)
{
    // A choice that carries its own printer with an output file, so the job must use that printer
    // instead of the service's PDF folder.
    PrinterChoice choice;
    // HighResolution matches the printers the other tests build for layout.
    choice.printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    choice.printer->setOutputFileName(file);
    return choice;
}

// The papers a sheet is printed on; only on the narrowest must the table shrink to fit.
struct Paper
{
    // Label used in the test trace.
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    // True when the table prints at its own font size. False only for the paper whose width forces
    // the font to shrink.
    bool fullSize;
};
// A5 portrait is the only paper here on which the table does not fit at full size.
const Paper kPapers[] = {
    {"A4 portrait", QPageSize::A4, QPageLayout::Portrait, true},
    {"A4 landscape", QPageSize::A4, QPageLayout::Landscape, true},
    {"Letter portrait", QPageSize::Letter, QPageLayout::Portrait, true},
    {"Letter landscape", QPageSize::Letter, QPageLayout::Landscape, true},
    {"A5 portrait", QPageSize::A5, QPageLayout::Portrait, false},
};

}  // namespace

// Printed with the dialog's own printer: the output file and orientation chosen there are what
// the job uses, and both copies land in that one file.
TEST(DisplayConfigPrint, PrintsIntoTheFileTheDialogNamed)
{
    // No PDF folder is set, so only the dialog's printer can produce output.
    TestEnv env;
    load(env, fixture(kPrintFixture));
    frmDisplayConfig sheet(env.services());
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("sheet.pdf"));
    PrinterChoice choice = fileChoice(file);
    choice.copies = 2;
    // The orientation chosen in the dialog, checked below against the PDF's page shape.
    choice.printer->setPageOrientation(QPageLayout::Landscape);
    env.prompts().expectPrinter(choice);
    sheet.Command1_Click(0);

    // Both copies go into the one named file, and nothing else is written beside it.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("sheet.pdf")});
    const QString text = pdfText(file);
    const int pages = pdfPageCount(file);
    // Two identical copies give an even page count.
    EXPECT_EQ(pages % 2, 0);
    EXPECT_EQ(text.count(QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR SYSTEM")), pages);
    // Each channel label appears once per copy.
    EXPECT_EQ(text.count(QStringLiteral("FIRST CHANNEL")), 2);
    EXPECT_EQ(text.count(QStringLiteral("LAST CHANNEL")), 2);
    const QSizeF page = pdfPageSize(file);
    // A landscape page is wider than it is tall, which shows the dialog's orientation was kept.
    EXPECT_GT(page.width(), page.height());
    EXPECT_EQ(sheet.sbDisplayConfig->panelText(1), kSelectOption);
}

// A destination the job cannot open is reported, not passed over.
TEST(DisplayConfigPrint, AFileThatCannotBeWrittenIsReported)
{
    TestEnv env;
    load(env, fixture(kPrintFixture));
    frmDisplayConfig sheet(env.services());
    QTemporaryDir out;
    // The folder is missing, so the PDF cannot be created.
    env.prompts().expectPrinter(
        fileChoice(out.filePath(QStringLiteral("no-such-folder/sheet.pdf"))));
    // The failure is reported through a message box titled "Print Error".
    env.prompts().expectMsgBox(QStringLiteral("The printer could not be started."));
    sheet.Command1_Click(0);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Print Error"));
    // A failed job leaves no partial file behind.
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// On whatever paper the printer dialog leaves, every printed column holds each of its heading
// lines and cells whole in the font it prints in. A page too narrow for the sheet gets it
// scaled down, still whole; the separators' dashes never widen a column.
TEST(DisplayConfigPrint, EveryColumnHoldsItsTextsOnAnyPaper)
{
    // Both sheet modes are tried: a loaded program file and the blank form.
    for (const SheetMode mode : {kSheetPrintFile, kSheetBlankForm}) {
        SCOPED_TRACE(int(mode));
        TestEnv env;
        load(env, fixture({}));
        // The mode is set before the window is built, so the window opens in that mode.
        env.state().gRet = mode;
        frmDisplayConfig window(env.services());
        // The texts the printed grid should hold, built independently from the same table or from
        // the blank form.
        const ConfigSheet sheet = mode == kSheetBlankForm
                                      ? ConfigSheet::blankForm(85)
                                      : ConfigSheet::of(env.state().gProgramTable, 85);
        // printedGrid gives the table exactly as the window would hand it to the print service.
        const PrintTable table = window.printedGrid();

        for (const Paper& paper : kPapers) {
            SCOPED_TRACE(paper.name);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setPageSize(QPageSize(paper.size));
            printer.setPageOrientation(paper.orientation);
            // The usable width of the page in device pixels at the printer's resolution, which is
            // the width layOutTable must fit.
            const qreal width = printer.pageLayout().paintRectPixels(printer.resolution()).width();
            // layOutTable picks the column widths, and the font as well, when the page is too
            // narrow.
            const TableLayout layout = PrintService::layOutTable(table, &printer, width);
            // The metrics are taken for the printer device, so widths are measured in the same
            // pixels as the layout.
            const QFontMetricsF metrics(layout.font, &printer);

            ASSERT_EQ(layout.columnWidths.size(), ConfigSheet::kColumns);
            qreal total = 0;
            for (int c = 0; c < ConfigSheet::kColumns; ++c) {
                // Padding sits on both sides of a cell. For example, a column 300 wide with
                // padding 10 leaves 280 for text.
                const qreal room = layout.columnWidths[c] - 2 * layout.padding;
                total += layout.columnWidths[c];
                // The heading cell in row 0 may hold several lines separated by '\n', and each
                // line must fit on its own.
                QStringList texts = sheet.at(0, c).split(QLatin1Char('\n'));
                for (int row = 1; row < ConfigSheet::kRows; ++row) {
                    // Separator rows are skipped, so their dashes never decide a column's width.
                    if (!std::ranges::count(ConfigSheet::kSeparatorRows, row))
                        texts << sheet.at(row, c);
                }
                for (const QString& text : texts)
                    EXPECT_LE(metrics.horizontalAdvance(text), room) << text.toStdString();
            }
            // The columns together must not be wider than the printable width.
            EXPECT_LE(total, width);
            // The font keeps its size exactly on full-size papers and is smaller only on A5
            // portrait.
            EXPECT_EQ(layout.font.pointSizeF() == table.font.pointSizeF(), paper.fullSize)
                << layout.font.pointSizeF();
        }
    }
}

// The page header holds the user's own texts: a comment as long as the box takes, or a long
// user name, prints whole within the paper's edges on every page, on every paper.
TEST(DisplayConfigPrint, PageHeaderStaysOnThePaper)
{
    // A comment of exactly 80 characters, the length asserted below, with blanks where a line
    // could break.
    const QString comment = QStringLiteral(
        "PUMP STATION 4 N. RESERVOIR OUTFALL, LIFT PUMPS 1-3, REVISED AFTER SURVEY 9/2001");
    // Eighty W's with no blank at all, so the header cannot break between words.
    const QString unbroken(80, QLatin1Char('W'));
    // A long user name that shares the header with the comment.
    const QString user = QStringLiteral("Operations and Maintenance Department, Eastern District");
    // The comment's length is checked, so the test really uses text as long as the box takes.
    ASSERT_EQ(comment.size(), 80);
    // The header's words as printed, blanks and line breaks left out.
    const auto squeezed = [](QString text) { return text.remove(QLatin1Char(' ')); };

    // Each text is tried on every paper, in a fresh environment each time.
    for (const QString& text : {comment, unbroken}) {
        SCOPED_TRACE(text.toStdString());
        for (const Paper& paper : kPapers) {
            SCOPED_TRACE(paper.name);
            TestEnv env;
            load(env, fixture({}));
            env.state().gUserName = user;
            frmDisplayConfig sheet(env.services());
            sheet.Text1->setText(text);
            // This confirms the box kept the whole text and did not cut it.
            ASSERT_EQ(sheet.Text1->text(), text);
            QTemporaryDir out;
            const QString file = out.filePath(QStringLiteral("sheet.pdf"));
            PrinterChoice choice = fileChoice(file);
            choice.printer->setPageSize(QPageSize(paper.size));
            choice.printer->setPageOrientation(paper.orientation);
            env.prompts().expectPrinter(choice);
            sheet.Command1_Click(0);

            // What the printer may print on: the paper within its margins.
            const QPageLayout layout = choice.printer->pageLayout();
            // The paper within its margins, in points, which is the unit pdfWords reports word
            // boxes in.
            const QRectF printable = layout.paintRect(QPageLayout::Point);
            // Each page's words, with their boxes and the page size, read back from the written
            // PDF.
            const QList<PdfPage> pages = pdfWords(file);
            ASSERT_FALSE(pages.isEmpty());
            for (qsizetype p = 0; p < pages.size(); ++p) {
                SCOPED_TRACE(p + 1);
                // The page width matches the chosen paper to within one point, so the job used the
                // dialog's paper.
                EXPECT_NEAR(pages[p].size.width(), layout.fullRect(QPageLayout::Point).width(), 1);
                QString words;
                for (const PdfPage::Word& word : pages[p].words) {
                    // Half a point of slack allows for rounding of the word boxes.
                    EXPECT_GE(word.box.left(), printable.left() - 0.5) << word.text.toStdString();
                    EXPECT_LE(word.box.right(), printable.right() + 0.5) << word.text.toStdString();
                    // The words are joined without blanks, so text wrapped over several lines, or
                    // split inside a word, still matches the squeezed original.
                    words += word.text;
                }
                EXPECT_TRUE(words.contains(squeezed(QStringLiteral("User: ") + user)));
                EXPECT_TRUE(words.contains(squeezed(text))) << words.left(300).toStdString();
            }
        }
    }
}

// Cancelling the printer dialog prints nothing and changes no print settings.
TEST(DisplayConfigPrint, CancelPrintsNothing)
{
    TestEnv env;
    QTemporaryDir pdfs;
    env.services().printer().setPdfFolder(pdfs.path());
    frmDisplayConfig sheet(env.services());
    // A marker value, to show that a cancelled dialog does not overwrite the copy count.
    env.state().gNumCopies = 5;
    // std::nullopt stands for Cancel in the printer dialog.
    env.prompts().expectPrinter(std::nullopt);
    sheet.Command1_Click(0);
    EXPECT_TRUE(env.services().printer().jobFiles().isEmpty());
    EXPECT_EQ(env.state().gNumCopies, 5);
    EXPECT_EQ(QDir(pdfs.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(sheet.sbDisplayConfig->panelText(1), kSelectOption);
}

namespace {

// Stands in for the transfer window: records what each attempt was given, then does what a
// device's read-back does to the shared state and leaves the scripted verdict.
struct RecordingTransfer
{
    // What the sheet had put in the shared state, and in DOWNLOAD.PGM, when one attempt began.
    struct Attempt
    {
        int transferMode;
        int uploadCheck;
        QString fileName;
        QByteArray download;
    };

    // 1 verified, 0 not verified, -1 the user pressed Cancel.
    QList<int> verdicts;
    // One entry per call of the transfer window, in order.
    QList<Attempt> attempts;

    // Replaces the transfer window's factory. It captures this object and env, so both must
    // outlive every call.
    void install(TestEnv& env)
    {
        env.services().windows.frmTransferData = [this, &env](Services& s, QWidget*) {
            AppState& st = s.state;
            // The file content is read at the moment of the call, so each attempt's own download
            // is kept.
            attempts.push_back({st.gTransferMode, st.gUploadCheck, st.gFileName,
                                env.readFile(QStringLiteral("DOWNLOAD.PGM"))});
            // Overwrites the table's first cell and the comments, as a device read-back would.
            // Later attempts can then show whether they resent the user's data.
            st.gRunFlag = 1;
            st.gProgramTable.set(0, 9, QStringLiteral("WHAT DEVICE SENT    "));
            st.gUserComments = QStringLiteral("DEVICE HEADER\r\n");
            // Calls beyond the scripted list get 0, meaning not verified.
            const int verdict = verdicts.value(attempts.size() - 1, 0);
            // Cancel is signalled by clearing the run flag and setting gUploadCheck to 3, as the
            // sheet reads it.
            if (verdict < 0) {
                st.gRunFlag = 0;
                st.gUploadCheck = 3;
            } else {
                st.gUploadCheck = verdict;
            }
        };
    }
};

}  // namespace

// Up to three attempts, each sending the user's configuration again (not what the device
// returned), stopped by a verified attempt or by Cancel; the error box only after three
// unverified ones.
TEST(DisplayConfigProgram, AttemptsSendTheUsersConfiguration)
{
    // One programming run: its scripted verdicts, the attempts expected, and whether the error box
    // comes.
    struct Case
    {
        const char* name;
        QList<int> verdicts;
        int attempts;
        bool errorBox;
    };
    // For example, {0, -1} fails the first attempt, and Cancel in the second stops after two
    // attempts with no error box.
    const Case cases[] = {
        {"verified at once", {1}, 1, false},         {"verified on the third", {0, 0, 1}, 3, false},
        {"three failures", {0, 0, 0}, 3, true},      {"cancel in the first", {-1}, 1, false},
        {"cancel in the second", {0, -1}, 2, false},
    };
    // Each case gets a fresh simulated device and environment.
    for (const Case& c : cases) {
        DeviceEnv env;
        load(env, fixture(kPrintFixture));
        // The port must be open, otherwise the sheet cannot reach the simulated device.
        ASSERT_TRUE(OpenPort(env.services(), 1));
        // Snapshots of the table and comments, to show they are restored after the read-back
        // overwrote them.
        const ProgramTable before = env.state().gProgramTable;
        const QString commentsBefore = env.state().gUserComments;
        RecordingTransfer transfer;
        transfer.verdicts = c.verdicts;
        transfer.install(env);

        frmDisplayConfig sheet(env.services());
        sheet.Text1->setText(QStringLiteral("MY NOTE"));
        // The error box is scripted only for three unverified attempts.
        if (c.errorBox)
            env.prompts().expectMsgBox(
                QStringLiteral("Programming Error Occurred!\r\nPlease Reprogram the KQ-7400"));
        // Button 2 is Program.
        sheet.Command1_Click(2);

        // gRetryCount ends equal to the number of attempts made.
        ASSERT_EQ(transfer.attempts.size(), c.attempts) << c.name;
        EXPECT_EQ(env.state().gRetryCount, c.attempts) << c.name;
        const QByteArray first = transfer.attempts.front().download;
        // The download starts with the text box's comments and then the table's first line.
        EXPECT_TRUE(first.startsWith("MY NOTE\r\n>(000P")) << c.name;
        EXPECT_TRUE(first.contains("FIRST CHANNEL")) << c.name;
        // Each attempt has transfer mode 2, upload check reset to 0, and DOWNLOAD.PGM as its file.
        for (const auto& a : transfer.attempts) {
            EXPECT_EQ(a.transferMode, 2) << c.name;
            EXPECT_EQ(a.uploadCheck, 0) << c.name;
            EXPECT_EQ(a.fileName, env.path(QStringLiteral("DOWNLOAD.PGM"))) << c.name;
            // Only the moment of writing differs.
            EXPECT_EQ(withoutClockLines(linesOf(a.download)), withoutClockLines(linesOf(first)))
                << c.name;
        }
        // Each attempt adds exactly one pause.
        EXPECT_EQ(count3000(env.clock()), c.attempts) << c.name;
        // After the run, the user's table and comments are back in place despite the read-back.
        EXPECT_EQ(env.state().gProgramTable, before) << c.name;
        EXPECT_EQ(env.state().gUserComments, commentsBefore) << c.name;
        // The sheet sends this command first. The next test shows it is the only one sent when the
        // device is not in manual stop.
        EXPECT_EQ(env.model().commands().front(), QByteArray(">(00000 RX 20)\r\n")) << c.name;
        EXPECT_EQ(sheet.sbDisplayConfig->panelText(1), kSelectOption) << c.name;
        EXPECT_TRUE(env.prompts().allAnswered()) << c.name;
    }
}

TEST(DisplayConfigProgram, NothingIsSentUnlessTheDeviceIsInManualStop)
{
    DeviceEnv env;
    load(env, fixture({}));
    ASSERT_TRUE(OpenPort(env.services(), 1));
    // A running device must stop the sheet before anything is written or sent.
    env.model().setStatusText(Kq7400Model::kRunning);
    RecordingTransfer transfer;
    transfer.install(env);
    frmDisplayConfig sheet(env.services());
    env.prompts().expectMsgBox(
        QStringLiteral("KQ-7400 MUST be in MANUAL STOP\r\nBefore you can Program the unit."));
    sheet.Command1_Click(2);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("KQ-7400 MUST be in MANUAL STOP!"));
    EXPECT_TRUE(transfer.attempts.isEmpty());
    // DOWNLOAD.PGM is not even written.
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("DOWNLOAD.PGM"))));
    // Only the status command went out.
    EXPECT_EQ(env.model().commands().size(), 1);
}

// A DOWNLOAD.PGM that cannot be written ends Program after the writer's message: nothing is
// sent and no other attempt follows.
TEST(DisplayConfigProgram, AnUnwritableDownloadFileStopsProgramming)
{
    // A directory named DOWNLOAD.PGM makes the download file impossible to open for writing.
    DeviceEnv env;
    load(env, fixture({}));
    ASSERT_TRUE(OpenPort(env.services(), 1));
    ASSERT_TRUE(QDir(env.path({})).mkdir(QStringLiteral("DOWNLOAD.PGM")));
    RecordingTransfer transfer;
    transfer.install(env);
    frmDisplayConfig sheet(env.services());
    // The writer's open-error message is the only prompt expected.
    env.prompts().expectMsgBox(QStringLiteral("file Cannot be Opened."));
    sheet.Command1_Click(2);
    EXPECT_TRUE(transfer.attempts.isEmpty());
    // No attempt was counted.
    EXPECT_EQ(env.state().gRetryCount, 0);
    // The write failure ends Program only, not the application.
    EXPECT_EQ(env.terminations, 0);
    EXPECT_TRUE(env.prompts().allAnswered());
}

// Button 3 is Exit, which asks first. The window's close box closes without asking.
TEST(DisplayConfig, ExitAsksAndTheCloseBoxDoesNot)
{
    TestEnv env;
    env.writeFile(QStringLiteral("open.txt"), "x\r\n");
    frmDisplayConfig sheet(env.services());
    sheet.show();
    // An open file number in gFileNum, which Exit is expected to close only when the user
    // confirms.
    env.state().gFileNum = env.services().files.CSFOpen(env.path(QStringLiteral("open.txt")));
    ASSERT_GT(env.state().gFileNum, 0);
    const int number = env.state().gFileNum;

    // Answering No keeps the sheet on screen and the file open.
    env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to EXIT?"), mbNo);
    sheet.Command1_Click(3);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Exit"));
    EXPECT_EQ(env.prompts().last().style, mbYesNo);
    // The answer is kept in gChoice.
    EXPECT_EQ(env.state().gChoice, mbNo);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(env.services().files.isOpen(number));
    EXPECT_EQ(sheet.sbDisplayConfig->panelText(1), kSelectOption);

    // Escape leaves the sheet alone.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    // Escape neither closes the sheet nor asks the question.
    EXPECT_TRUE(sheet.isVisible());

    // Yes hides the sheet and closes the file numbered in gFileNum.
    env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to EXIT?"), mbYes);
    sheet.Command1_Click(3);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(env.services().files.isOpen(number));

    // A second sheet for the close box, with a file opened into gFileNum3.
    frmDisplayConfig boxed(env.services());
    boxed.show();
    env.state().gFileNum3 = env.services().files.CSFOpen(env.path(QStringLiteral("open.txt")));
    int cancel = 1;
    // With no message scripted, the close request comes back with cancel cleared, so the close is
    // allowed. It also closes and zeroes gFileNum3.
    boxed.Form_QueryUnload(cancel, 0);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(env.state().gFileNum3, 0);
    boxed.close();
    EXPECT_FALSE(boxed.isVisible());
}

TEST(DisplayConfig, PreviousScreenHandsTheCommentsBack)
{
    TestEnv env;
    load(env, fixture({}));
    int opened = 0;
    bool sheetVisible = true;
    frmDisplayConfig sheet(env.services());
    env.services().windows.frmViewScreens = [&](Services& s, QWidget*) {
        ++opened;
        sheetVisible = sheet.isVisible();
        EXPECT_EQ(s.state.gUserComments, QStringLiteral("EDITED NOTE"));
    };
    sheet.show();
    sheet.Text1->setText(QStringLiteral("EDITED NOTE"));
    // The button hides the sheet before opening the previous screen, and hands over the edited
    // comments.
    sheet.cmdBackAScreen->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(sheetVisible);
}

// Print Program File opens the sheet over the chosen file (mode 7) or the blank form (mode 8).
TEST(DisplayConfigFromMain, PrintProgramFileOpensTheSheet)
{
    // Yes prints a chosen file, and No prints the blank form.
    for (const int answer : {mbYes, mbNo}) {
        TestEnv env;
        // Channel limit and firmware date are set as Print Program File expects them already
        // known.
        env.state().gChannelLimit = 85;
        env.state().gFirmwareDate = QStringLiteral("07/23/2001");
        // default.pgm is copied into the working folder, which is then made current.
        env.copyDataFile(QStringLiteral("default.pgm"));
        env.services().folder().makeCurrent();
        env.writeFile(QStringLiteral("pump.pgm"), fixture(kPrintFixture));
        // The real factory, so the sheet opens as it would from the menu.
        env.services().windows.frmDisplayConfig = openDisplayConfig;

        env.prompts().expectMsgBox(QStringLiteral("Select YES to print a file"), answer);
        if (answer == mbYes)
            env.prompts().expectOpenFile(env.path(QStringLiteral("pump.pgm")));
        // A mode the menu never opens here, so a sheet that never appeared leaves it unchanged and
        // the check below fails.
        SheetMode mode = kSheetWizardStep;
        QString label;
        // The file is loaded, running pending events, before the sheet opens: wait for it.
        QTimer poll;
        // The sheet opens while mnuFilePrint_Click is still running. A timer polls every 10 ms for
        // the visible sheet, reads it, then closes it so the call can return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* sheet = qobject_cast<frmDisplayConfig*>(w); sheet && sheet->isVisible()) {
                    poll.stop();
                    mode = sheet->mode();
                    // Cell (1,1) is the first channel's label, padded with blanks as stored.
                    label = sheet->TextMatrix(1, 1);
                    sheet->close();
                }
            }
        });
        poll.start(10);
        frmMain main(env.services());
        main.mnuFilePrint_Click();
        EXPECT_EQ(mode, answer == mbYes ? kSheetPrintFile : kSheetBlankForm);
        // The blank form's label cell is empty.
        EXPECT_EQ(label, answer == mbYes ? QStringLiteral("FIRST CHANNEL       ") : QString());
        // gRet is reset to 0 once the sheet has closed.
        EXPECT_EQ(env.state().gRet, 0);
    }
}
