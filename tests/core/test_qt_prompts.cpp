#include <Prompts.h>
#include <QtPrompts.h>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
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
