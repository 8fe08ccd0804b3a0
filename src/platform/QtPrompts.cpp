/*
 * Shows the program's message boxes, file dialogs and printer dialog as Qt dialogs parented to the
 * active window. Message boxes read the low four bits of the style as the button set and bits 0x70
 * as the icon, then map Qt's pressed button back to the numeric answers. File filters are
 * converted from the "|" pair form, and the printer dialog's QPrinter is passed on inside the
 * choice so its settings reach printing.
 */
#include "QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>

namespace kq {

namespace {

QWidget* owner()
{
    return QApplication::activeWindow();
}

}  // namespace

int WidthForTitle(const QString& title)
{
    constexpr int titleBarControls = 140;
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + titleBarControls;
}

int QtPrompts::MsgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(owner());
    // File names and device text are shown as they are: no markup, every blank kept.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(title);
    // Bits 0x70 hold the icon: mbYesNo + mbQuestion is 36, and 36 & 0x70 = 32 picks the question
    // icon.
    switch (style & 0x70) {
    case mbCritical: box.setIcon(QMessageBox::Critical); break;
    case mbQuestion: box.setIcon(QMessageBox::Question); break;
    case mbExclamation: box.setIcon(QMessageBox::Warning); break;
    case mbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    struct Choice
    {
        QMessageBox::StandardButton button;
        int answer;
    };
    // Buttons are listed in the order the style's name gives them, so index 1 is the second button
    // that mbDefaultButton2 refers to.
    std::vector<Choice> choices;
    // The low four bits choose the buttons; an unknown code falls back to OK alone.
    switch (style & 0x0F) {
    case mbOKCancel: choices = {{QMessageBox::Ok, mbOK}, {QMessageBox::Cancel, mbCancel}}; break;
    case mbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, mbAbort},
                   {QMessageBox::Retry, mbRetry},
                   {QMessageBox::Ignore, mbIgnore}};
        break;
    case mbYesNoCancel:
        choices = {{QMessageBox::Yes, mbYes},
                   {QMessageBox::No, mbNo},
                   {QMessageBox::Cancel, mbCancel}};
        break;
    case mbYesNo: choices = {{QMessageBox::Yes, mbYes}, {QMessageBox::No, mbNo}}; break;
    case mbRetryCancel:
        choices = {{QMessageBox::Retry, mbRetry}, {QMessageBox::Cancel, mbCancel}};
        break;
    default: choices = {{QMessageBox::Ok, mbOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // mbDefaultButton2 moves the default to the second button only where there is one; with
    // mbOKOnly the default stays on OK.
    box.setDefaultButton(
        choices[(style & mbDefaultButton2) && choices.size() > 1 ? 1 : 0].button);
    // The box sizes itself to its text; a short text must not cut the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(WidthForTitle(title), 0, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());

    // A result matching none of the listed buttons falls through to the loops below.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& c : choices) {
        if (c.button == pressed)
            return c.answer;
    }
    // The close box answers Cancel where there is one, else the only button.
    for (const auto& c : choices) {
        if (c.answer == mbCancel)
            return mbCancel;
    }
    // With no Cancel in the set, as with Abort/Retry/Ignore, the first button's answer is given.
    return choices.front().answer;
}

QString QtPrompts::toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Entries come in name/pattern pairs, and a trailing name without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // A name without "(" gets its pattern appended, so "Text|*.txt" becomes "Text (*.txt)".
        if (!name.contains(QLatin1Char('(')))
            name += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        out << name;
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<QString> QtPrompts::OpenFile(const FileDialogRequest& request)
{
    const QString path = QFileDialog::getOpenFileName(owner(), request.title, request.initialName,
                                                      toQtFilter(request.filter));
    // Qt returns an empty path when the user cancels, which is reported as no choice.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtPrompts::SaveFile(const FileDialogRequest& request)
{
    const QString path = QFileDialog::getSaveFileName(owner(), request.title, request.initialName,
                                                      toQtFilter(request.filter));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<PrinterChoice> QtPrompts::ShowPrinter()
{
    // Shared so that the choice keeps the printer, with every setting made in the dialog, after
    // this function returns.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), owner());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrinterChoice choice;
    choice.fromPage = printer->fromPage();
    choice.toPage = printer->toPage();
    // At least one copy is recorded even if the printer reports fewer.
    choice.copies = std::max(1, printer->copyCount());
    choice.printer = std::move(printer);
    return choice;
}

}  // namespace kq
