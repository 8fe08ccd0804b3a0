#pragma once

#include <QString>
#include <memory>
#include <optional>

class QPrinter;

namespace kq {

// Button sets, icons and answers keep the numeric codes the windows were written against.
enum MsgStyle : int {
    mbOKOnly = 0,
    mbOKCancel = 1,
    mbAbortRetryIgnore = 2,
    mbYesNoCancel = 3,
    mbYesNo = 4,
    mbRetryCancel = 5,
    mbCritical = 16,
    mbQuestion = 32,
    mbExclamation = 48,
    mbInformation = 64,
    mbDefaultButton2 = 256,  // the second button answers Enter
};

enum MsgAnswer : int {
    mbOK = 1,
    mbCancel = 2,
    mbAbort = 3,
    mbRetry = 4,
    mbIgnore = 5,
    mbYes = 6,
    mbNo = 7,
};

// What the program shows in a file dialog: a filter in "Name (*.ext)|*.ext" form.
struct FileDialogRequest
{
    QString filter;
    QString title;
    QString initialName;
};

// What the printer dialog answered. The page range is kept because the windows store it; the
// reports print whole, in the number of copies asked for.
struct PrinterChoice
{
    int fromPage = 0;
    int toPage = 0;
    int copies = 1;
    // The dialog's printer as the user left it: destination or output file, paper,
    // orientation, colour, duplex. None: the system's default printer.
    std::shared_ptr<QPrinter> printer;
};

// Every message box, question and file dialog passes through here, so that tests can script
// the answers and see every text the user would have seen.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // style = buttons + icon; returns one of MsgAnswer.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;

    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;

    // The printer dialog; nothing when the user cancelled.
    virtual std::optional<PrinterChoice> ShowPrinter() = 0;
};

}  // namespace kq
