#pragma once

#include "Prompts.h"

class QWidget;

namespace kq {

// The width a window needs for its whole title: the title in the title bar's bold type plus
// the window manager's icon and buttons.
int WidthForTitle(const QString& title);

// Prompts shown as ordinary Qt dialogs, owned by the active window.
class QtPrompts : public Prompts
{
public:
    int MsgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> OpenFile(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<PrinterChoice> ShowPrinter() override;

    // Turns "Name (*.ext)|*.ext|Other (*.x)|*.x" into Qt's ";;"-separated form.
    static QString toQtFilter(const QString& filter);
};

}  // namespace kq
