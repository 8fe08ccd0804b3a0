#include <Forms.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace kq;

namespace {

void ShowActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A window that asks a question and closes on the answer, before the focus has come back to it
// from the question, as the configuration sheet's Exit does.
TEST(FocusReturn, AWindowClosingRightAfterItsQuestionHandsTheFocusToItsOpener)
{
    ReturnFocusOnClose();
    QDialog opener;
    opener.setWindowModality(Qt::ApplicationModal);
    ShowActive(opener);

    auto* window = new QDialog(&opener);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(0, window, [window] {
        QMessageBox question(window);
        question.setText(QStringLiteral("Are You SURE you want to EXIT?"));
        QTimer::singleShot(0, &question, [&question] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&question));
            question.accept();
        });
        question.exec();
        window->close();
    });
    window->exec();

    EXPECT_TRUE(QTest::qWaitForWindowActive(&opener));
    EXPECT_EQ(QApplication::activeWindow(), &opener);
}

}  // namespace
