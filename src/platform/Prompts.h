#pragma once

#include <QString>
#include <optional>

namespace kq {

// Button sets, icons and answers keep the numeric codes the windows were written against.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};

enum MsgAnswer : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// What the program shows in a file dialog: a filter in "Name (*.ext)|*.ext" form.
struct FileDialogRequest
{
    QString filter;
    QString title;
    QString initialName;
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
};

}  // namespace kq
