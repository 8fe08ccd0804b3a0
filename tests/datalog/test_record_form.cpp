/*
 * Tests for the datalog record form and the two windows it opens, Find and Delete by site and
 * date. Each fixture test starts from five stored records, opens the form through open(), then
 * works its buttons and boxes. Answers to message boxes and printer choices are queued on
 * env.prompts() before the click that raises them, and whenShown queues what a window the form
 * opens should do. Results are checked on the form's widgets and by reopening the database, so a
 * check also shows what was actually written. The last two tests drive the Find and Delete windows
 * on their own.
 */
#include "DatalogTestSupport.h"

#include <Forms.h>
#include <PdfText.h>
#include <frmDeleteDateRange.h>
#include <frmFindInDatabase.h>
#include <frmtblDatalogs.h>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kq;
using namespace kq::test;

namespace {

// The record form in view mode over a small database: records 1-5 of sites A and B.
class RecordFormTest : public ::testing::Test
{
protected:
    // Stores five records. The first three have site A and the last two have site B. The times
    // come from "1%1:00:00" with i, so record 3 (i = 2) has 12:00:00. Records 2 and 3 share the
    // date 12/31/2001, so a date search has two matches to choose from.
    RecordFormTest()
    {
        auto db = openDatabase(env);
        const QStringList dates{"12/30/2001", "12/31/2001", "12/31/2001", "01/01/2002",
                                "01/02/2002"};
        for (int i = 0; i < dates.size(); ++i) {
            DatalogRecord r = sampleRecord(i < 3 ? QStringLiteral("A") : QStringLiteral("B"),
                                           dates[i], QStringLiteral("1%1:00:00").arg(i));
            EXPECT_EQ(db->insert(r), DatalogDatabase::InsertResult::Inserted);
        }
    }

    // Shows the form as its opener does and lets its activation run.
    frmtblDatalogs& open()
    {
        // Each call builds a new form, and assigning to the unique_ptr destroys any form a
        // previous call opened.
        form = std::make_unique<frmtblDatalogs>(env.services());
        form->show();
        QApplication::processEvents();
        return *form;
    }

    // Reads the text of one field box. Box 0 shows the record's ID, as the delete test shows when
    // it reads "3" after record 2 is gone.
    QString box(int field) const { return form->txtFields[static_cast<size_t>(field)]->text(); }
    QString caption() const { return form->datCaption->text(); }
    // Reopens the database and lists the site of every stored record in ids() order, so a test can
    // see which rows a delete removed.
    QStringList storedSites()
    {
        QStringList out;
        auto db = openDatabase(env);
        for (qint64 id : db->ids())
            out << (*db->record(id))[DatalogRecord::kSite];
        return out;
    }

    // Members are destroyed in reverse order, so the form goes before the env whose services it
    // was built with.
    TestEnv env;
    std::unique_ptr<frmtblDatalogs> form;
};

TEST_F(RecordFormTest, AnEmptyDatabaseIsReportedAndTheFormCloses)
{
    // The notice is raised during activation, so its answer is queued before open(). The form then
    // closes itself and never counts as an open view.
    openDatabase(env)->removeAll();
    env.prompts().expectMsgBox(QStringLiteral("No records in Database"));
    open();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Message"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(env.state().gDatalogViewOpen, 0);
}

TEST_F(RecordFormTest, NavigationShowsOneRecordAtATimeWithItsPosition)
{
    // Moving next twice from record 1 lands on record 3, whose time is 12:00:00. Last shows record
    // 5 of site B, and Next at the end keeps record 5.
    open();
    EXPECT_EQ(env.state().gDatalogViewOpen, 1);
    EXPECT_EQ(caption(), QStringLiteral("Record: 1"));
    EXPECT_EQ(box(0), QStringLiteral("1"));
    form->datNext->click();
    form->datNext->click();
    EXPECT_EQ(caption(), QStringLiteral("Record: 3"));
    EXPECT_EQ(box(DatalogRecord::kTime), QStringLiteral("12:00:00"));
    form->datLast->click();
    EXPECT_EQ(caption(), QStringLiteral("Record: 5"));
    EXPECT_EQ(box(DatalogRecord::kSite), QStringLiteral("B"));
    form->datNext->click();  // stays on the last
    EXPECT_EQ(caption(), QStringLiteral("Record: 5"));
    form->datPrevious->click();
    EXPECT_EQ(caption(), QStringLiteral("Record: 4"));
    form->datFirst->click();
    EXPECT_EQ(caption(), QStringLiteral("Record: 1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KQ-7400 Datalog  Database"));
}

TEST_F(RecordFormTest, EditsAreStoredWhenTheRecordIsLeftOrTheFormCloses)
{
    open();
    // A 35-character site is stored cut to 30. The date and the status edits are saved without any
    // save button: the first when Next leaves record 1, the second when Close shuts the form on
    // record 2.
    form->txtFields[DatalogRecord::kSite]->setText(QString(35, QLatin1Char('N')));
    form->txtFields[DatalogRecord::kDate]->setText(QStringLiteral("02/03/2002"));
    form->datNext->click();
    form->txtFields[DatalogRecord::kStatus]->setText(QStringLiteral("EDITED"));
    form->cmdClose->click();
    EXPECT_FALSE(form->isVisible());

    auto db = openDatabase(env);
    EXPECT_EQ((*db->record(1))[DatalogRecord::kSite], QString(30, QLatin1Char('N')));
    EXPECT_EQ(db->findDate(QDate(2002, 2, 3)), 1);  // the edited date compares as a date
    EXPECT_EQ((*db->record(2))[DatalogRecord::kStatus], QStringLiteral("EDITED"));
}

TEST_F(RecordFormTest, FindMovesToTheRecordOrReportsThatItDoesNotExist)
{
    open();
    struct Case
    {
        const char* name;
        std::function<void(frmFindInDatabase&)> answer;
        QString caption;
        bool notFound;
    };
    // Each case starts on the last record, so a caption change shows a move. After a failed or
    // cancelled find, the expected caption is record 1, not the record 5 the loop moved to. The
    // date 12/31/2001 matches records 2 and 3, and the first of them is shown.
    const std::vector<Case> cases{
        {"ID 3",
         [](frmFindInDatabase& f) {
             f.cmdEnable[0]->click();
             f.medRecordID->setText(QStringLiteral("3"));
             f.cmdFind->click();
         },
         "Record: 3", false},
        {"date 12/31/2001 finds its first record",
         [](frmFindInDatabase& f) {
             f.DTPicker1->setDate(QDate(2001, 12, 31));
             f.cmdFind->click();
         },
         "Record: 2", false},
        {"ID 99",
         [](frmFindInDatabase& f) {
             f.cmdEnable[0]->click();
             f.medRecordID->setText(QStringLiteral("99"));
             f.cmdFind->click();
         },
         "Record: 1", true},
        {"cancel", [](frmFindInDatabase& f) { f.cmdCancel->click(); }, "Record: 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->datLast->click();
        // The not-found box is raised inside the Find click, so its answer must be queued first.
        if (c.notFound)
            env.prompts().expectMsgBox(QStringLiteral("Requested record does not exist"));
        whenShown<frmFindInDatabase>(c.answer);
        form->cmdFindRecord->click();
        EXPECT_EQ(caption(), c.caption);
        if (c.notFound) {
            EXPECT_EQ(env.prompts().last().title, QStringLiteral("Record Find Error"));
            EXPECT_EQ(env.prompts().last().style, mbOKOnly | mbExclamation);
        }
    }
}

TEST_F(RecordFormTest, DeleteCurrentMovesOnAndEndsOnAnEmptyForm)
{
    open();
    form->datNext->click();
    // Deleting record 2 shows the next record in the same position. Four more deletes remove the
    // four records left. The form stays open with empty boxes, and a further delete or a find on
    // nothing changes neither the form nor the count.
    form->cmdDelete[0]->click();  // record 2; record 3 moves into position 2
    EXPECT_EQ(caption(), QStringLiteral("Record: 2"));
    EXPECT_EQ(box(0), QStringLiteral("3"));
    for (int i = 0; i < 4; ++i)
        form->cmdDelete[0]->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(box(DatalogRecord::kSite), QString());
    form->cmdDelete[0]->click();  // nothing left: nothing happens
    // Find on an empty set: the window is answered, the form stays as it is.
    whenShown<frmFindInDatabase>([](frmFindInDatabase& f) { f.cmdFind->click(); });
    form->cmdFindRecord->click();
    EXPECT_EQ(caption(), QStringLiteral("Record: "));
    EXPECT_EQ(openDatabase(env)->count(), 0);
}

TEST_F(RecordFormTest, DeleteAllAsksAndCancelKeepsEverything)
{
    open();
    // Cancelling the OK/Cancel warning keeps all five records and the form. Answering OK removes
    // them all and closes the form.
    env.prompts().expectMsgBox(QStringLiteral("This Will DELETE ALL Records, ARE YOU SURE?"),
                               mbCancel);
    form->cmdDelete[1]->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Delete ALL Records Warning"));
    EXPECT_EQ(env.prompts().last().style, mbOKCancel);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(openDatabase(env)->count(), 5);

    env.prompts().expectMsgBox(QStringLiteral("This Will DELETE ALL Records"), mbOK);
    form->cmdDelete[1]->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(openDatabase(env)->count(), 0);
}

TEST_F(RecordFormTest, DeleteBySiteAndDateAsksWithTheCountAndBindsTheSite)
{
    {
        // Adds two 12/31/2001 records whose sites contain a quote, giving seven records in all.
        auto db = openDatabase(env);
        for (const QString& site : {QStringLiteral("O'HARE"), QStringLiteral("X' OR '1'='1")}) {
            DatalogRecord r = sampleRecord(site, QStringLiteral("12/31/2001"));
            ASSERT_EQ(db->insert(r), DatalogDatabase::InsertResult::Inserted);
        }
    }
    open();
    // Builds a Delete window answer that types the site, picks 12/01/2001 to 12/31/2001 and
    // presses Delete.
    auto pick = [](const QString& site) {
        return [site](frmDeleteDateRange& w) {
            w.cboSite->setEditText(site);
            w.DTPicker1->setDate(QDate(2001, 12, 1));
            w.DTPicker2->setDate(QDate(2001, 12, 31));
            w.cmdDelete->click();
        };
    };

    // Closed with Cancel: nothing asked, nothing deleted, the form stays.
    whenShown<frmDeleteDateRange>([](frmDeleteDateRange& w) { w.cmdCancel->click(); });
    form->cmdDelete[2]->click();
    EXPECT_TRUE(form->isVisible());

    // The question names site, range and count; Cancel there deletes nothing either.
    whenShown<frmDeleteDateRange>(pick(QStringLiteral("a")));
    env.prompts().expectMsgBox(
        QStringLiteral("This Will DELETE 3 Records of Site a from 12/01/2001 to 12/31/2001"),
        mbCancel);
    form->cmdDelete[2]->click();
    EXPECT_EQ(openDatabase(env)->count(), 7);
    EXPECT_TRUE(form->isVisible());

    // A typed site is a value, never SQL: only the literal site goes.
    whenShown<frmDeleteDateRange>(pick(QStringLiteral("X' OR '1'='1")));
    env.prompts().expectMsgBox(QStringLiteral("This Will DELETE 1 Record of Site X'"), mbOK);
    form->cmdDelete[2]->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(storedSites(), (QStringList{"A", "A", "A", "B", "B", "O'HARE"}));

    // A site with a quote is deletable.
    open();
    whenShown<frmDeleteDateRange>(pick(QStringLiteral("O'HARE")));
    env.prompts().expectMsgBox(QStringLiteral("This Will DELETE 1 Record of Site O'HARE"), mbOK);
    form->cmdDelete[2]->click();
    EXPECT_EQ(storedSites(), (QStringList{"A", "A", "A", "B", "B"}));
}

TEST_F(RecordFormTest, TheShownRecordsEditIsSavedBeforeTheRangeIsCounted)
{
    open();
    // Record 5 is edited from site B to A before the window opens. The range 12/01/2001 to
    // 01/31/2002 then counts the three A records plus this edited one, making 4. After the delete
    // only record 4, of site B, is left.
    form->datLast->click();  // site B, 01/02/2002
    form->txtFields[DatalogRecord::kSite]->setText(QStringLiteral("A"));
    whenShown<frmDeleteDateRange>([](frmDeleteDateRange& w) {
        w.cboSite->setEditText(QStringLiteral("A"));
        w.DTPicker1->setDate(QDate(2001, 12, 1));
        w.DTPicker2->setDate(QDate(2002, 1, 31));
        w.cmdDelete->click();
    });
    env.prompts().expectMsgBox(QStringLiteral("This Will DELETE 4 Records of Site A"), mbOK);
    form->cmdDelete[2]->click();
    EXPECT_EQ(storedSites(), QStringList{"B"});
}

TEST_F(RecordFormTest, ADateEditThatIsNotADateIsRefused)
{
    open();
    struct Case
    {
        const char* typed;
        const char* stored;  // nullptr: refused
    };
    // Refused cases: a month name, February 30, month 13 and an empty box. A single-digit month
    // and day is taken and stored padded, as 02/03/2002.
    const std::vector<Case> cases{
        {"31-Dec-2001", nullptr},   {"02/30/2002", nullptr}, {"13/01/2002", nullptr}, {"", nullptr},
        {"2/3/2002", "02/03/2002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form->datFirst->click();
        form->txtFields[DatalogRecord::kDate]->setText(QString::fromLatin1(c.typed));
        if (!c.stored)
            env.prompts().expectMsgBox(QStringLiteral("Data error event hit err:"));
        form->datNext->click();
        if (!c.stored) {
            EXPECT_EQ(env.prompts().last().title, kAppTitle);
            // When a date is refused, the form does not move and the stored date is left as it
            // was.
            EXPECT_EQ(caption(), QStringLiteral("Record: 1"));  // the form stays on the record
            EXPECT_EQ((*openDatabase(env)->record(1))[DatalogRecord::kDate],
                      QStringLiteral("12/30/2001"));
            // Puts a valid date back in the box before the next case moves off the record.
            form->txtFields[DatalogRecord::kDate]->setText(QStringLiteral("12/30/2001"));
        } else {
            EXPECT_EQ(caption(), QStringLiteral("Record: 2"));
            EXPECT_EQ((*openDatabase(env)->record(1))[DatalogRecord::kDate],
                      QString::fromLatin1(c.stored));
            EXPECT_EQ(openDatabase(env)->findDate(QDate(2002, 2, 3)), 1);
        }
    }
}

TEST_F(RecordFormTest, TheUserBrowsesWithANormalPointer)
{
    // Gives the shape of the application's override cursor, or nullopt when none is set.
    const auto pointer = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? std::optional<Qt::CursorShape>(c->shape()) : std::nullopt;
    };
    // Opened as the monitor opens it, and from inside another wait's hourglass.
    for (bool otherWait : {false, true}) {
        SCOPED_TRACE(otherWait ? "inside another wait" : "alone");
        std::optional<WaitCursor> snapshot;
        if (otherWait)
            snapshot.emplace(true);
        // With no outer wait there should be no override at all. Inside one, the form shows an
        // arrow on top of the outer hourglass.
        const auto normal =
            otherWait ? std::optional<Qt::CursorShape>(Qt::ArrowCursor) : std::nullopt;
        {
            const HandedWaitCursor opener(env.services());
            open();
            EXPECT_EQ(pointer(), normal);
            // Starts as the hourglass, so the check below fails if the Find window never shows.
            std::optional<Qt::CursorShape> inFind{Qt::WaitCursor};
            whenShown<frmFindInDatabase>([&](frmFindInDatabase& f) {
                inFind = pointer();
                f.cmdCancel->click();
            });
            form->cmdFindRecord->click();
            EXPECT_EQ(inFind, normal);
            form->cmdClose->click();
        }
        // The other wait's hourglass is all that is left.
        EXPECT_EQ(pointer(), otherWait ? std::optional(Qt::WaitCursor) : std::nullopt);
        snapshot.reset();
        EXPECT_EQ(pointer(), std::nullopt);
    }
}

TEST_F(RecordFormTest, AFailedBulkDeleteIsReportedAndDeletesNothing)
{
    {
        auto db = openDatabase(env);
        // Makes the connection refuse a DELETE of any row whose Site is B. The count then staying
        // at 5 shows that the site A rows were not removed either: the bulk delete goes through
        // whole or not at all.
        ASSERT_TRUE(refuseWith(db->connection(), "DELETE", "disk I/O error", "old.Site = 'B'"));
    }
    open();
    env.prompts()
        .expectMsgBox(QStringLiteral("This Will DELETE ALL Records"), mbOK)
        .expectMsgBox(QStringLiteral("disk I/O error"));
    form->cmdDelete[1]->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Error"));
    EXPECT_EQ(openDatabase(env)->count(), 5);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(RecordFormTest, PrintMakesOneJobPerCopyInTheRecordLayout)
{
    QTemporaryDir pdfs;
    env.services().printer().setPdfFolder(pdfs.path());
    open();
    // Field 8 holds the first channel's units, and emptying them prints that channel's line with
    // no unit after its value.
    form->txtFields[8]->setText(QString());  // a channel with empty units
    // The printer choice asked for gives two jobs, one PDF per copy, each checked line by line.
    env.prompts().expectPrinter(PrinterChoice{1, 1, 2, {}});
    form->cmdPrint->click();
    const QStringList jobs = env.services().printer().jobFiles();
    ASSERT_EQ(jobs.size(), 2);
    for (const QString& job : jobs) {
        const QStringList lines = pdfText(job).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 7);
        EXPECT_EQ(lines[0].trimmed(), QStringLiteral("Norvane KQ-7400 Database Datalog"));
        EXPECT_EQ(lines[1].trimmed(), QString());
        EXPECT_EQ(lines[2].trimmed(), QStringLiteral("A"));
        EXPECT_EQ(lines[3].trimmed(), QStringLiteral("12/30/2001 10:00:00"));
        EXPECT_EQ(lines[6].trimmed(), QStringLiteral("LABEL 0 0.5"));
        EXPECT_EQ(lines[7].trimmed(), QStringLiteral("LABEL 1 1.5 PSI"));
    }

    // A cancelled printer choice adds no job.
    env.prompts().expectPrinter(std::nullopt);
    form->cmdPrint->click();
    EXPECT_EQ(env.services().printer().jobFiles().size(), 2);
}

TEST(FindWindow, AnswersAnIdOrADate)
{
    // Each case uses a new Find window. The ID box starts disabled, and the picker holds the env
    // clock's date.
    TestEnv env;
    struct Case
    {
        const char* name;
        std::function<void(frmFindInDatabase&)> act;
        std::optional<FindCriterion> expected;
    };
    const QDate today = env.clock().now().date();
    const std::vector<Case> cases{
        {"today left in the picker", [](frmFindInDatabase& f) { f.cmdFind->click(); }, today},
        {"ID 17",
         [](frmFindInDatabase& f) {
             f.cmdEnable[0]->click();
             // The leading blank is ignored, and the ID is read as 17.
             f.medRecordID->setText(QStringLiteral(" 17"));
             f.cmdFind->click();
         },
         qint64{17}},
        {"ID search with an empty box gives the date",
         [](frmFindInDatabase& f) {
             f.cmdEnable[0]->click();
             f.cmdFind->click();
         },
         today},
        {"back to date search empties the ID",
         [](frmFindInDatabase& f) {
             f.cmdEnable[0]->click();
             f.medRecordID->setText(QStringLiteral("17"));
             // Switching back to a date search drops the typed ID, so the answer is the picker's
             // date.
             f.cmdEnable[1]->click();
             f.DTPicker1->setDate(QDate(2001, 12, 31));
             f.cmdFind->click();
         },
         QDate(2001, 12, 31)},
        {"cancel", [](frmFindInDatabase& f) { f.cmdCancel->click(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmFindInDatabase f(env.services());
        f.show();
        EXPECT_FALSE(f.medRecordID->isEnabled());
        c.act(f);
        EXPECT_EQ(f.criterion(), c.expected);
    }
}

TEST(DeleteWindow, AnEmptyDatabaseHasNoSites)
{
    TestEnv env;
    env.prompts().expectMsgBox(QStringLiteral("No records in Database"));
    // With no records, the window reports it when shown and lists no sites. Delete still returns a
    // range, with an empty site.
    frmDeleteDateRange w(env.services());
    w.show();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Error"));
    EXPECT_EQ(w.cboSite->count(), 0);
    EXPECT_EQ(w.DTPicker1->date(), env.clock().now().date());
    w.cmdDelete->click();
    ASSERT_TRUE(w.range());
    EXPECT_EQ(w.range()->site, QString());
}

}  // namespace
