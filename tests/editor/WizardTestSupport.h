#pragma once

#include <Forms.h>
#include <ProgramFile.h>
#include <TestEnv.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

namespace kq::test {

// An environment holding default.pgm in its program table and the shipped label list, as
// Configure's Create New leaves it, on new firmware (85 channels).
class WizardEnv : public TestEnv
{
public:
    explicit WizardEnv(int channelLimit = 85)
    {
        state().gChannelLimit = channelLimit;
        state().gFirmwareDate = QStringLiteral("07/23/01");
        BuildInvalidChars(state());
        copyDataFile(QStringLiteral("label.def"));
        QString name = copyDataFile(QStringLiteral("default.pgm"));
        LoadProgramFile(services(), name, 1);
    }

    // Records the steps opened instead of opening them.
    std::function<void(Services&, QWidget*)> recorder(const char* name)
    {
        return [this, name](Services&, QWidget*) { opened << QLatin1String(name); };
    }

    QStringList opened;
};

// Shows the window and makes it the active one, so that focus changes run as for a user.
inline void ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Fixture of one wizard step's tests, on a WizardEnv.
class WizardStepTest : public ::testing::Test
{
protected:
    // Opens the step, shown and active, with the steps it would open recorded under the names
    // given instead of opened (the first step has no previous one).
    template <typename Form>
    std::unique_ptr<Form> openStep(const char* next = "next", const char* previous = "previous")
    {
        auto w = std::make_unique<Form>(env.services());
        w->openNext = env.recorder(next);
        if constexpr (requires { w->openPrevious; })
            w->openPrevious = env.recorder(previous);
        ShowActive(*w);
        return w;
    }
    QString cell(int row, int col) { return env.state().gProgramTable.text(row, col); }

    WizardEnv env;
};

// The line edit of a box, or of an editable combo box.
inline QLineEdit* EditOf(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(box);
}

// Text dropped at the right end of a box, as a drag from another program leaves it; the focus
// stays where it was.
inline void DropText(QWidget* box, const QString& text)
{
    QLineEdit* edit = EditOf(box);
    QMimeData mime;
    mime.setText(text);
    const QPointF at(edit->width() - 2, edit->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
}

// Moves the focus to a widget as a Tab does.
inline void MoveFocus(QWidget* to)
{
    to->setFocus(Qt::TabFocusReason);
}

}  // namespace kq::test
