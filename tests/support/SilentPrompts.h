#pragma once

#include <Prompts.h>

namespace kq::test {

// Answers every message box with its first button and cancels every file and printer dialog, counting
// the boxes: for runs where nobody watches the screen (benchmarks, fuzzing).
class SilentPrompts : public Prompts
{
public:
    int MsgBox(const QString&, int style, const QString&) override
    {
        ++shown;
        switch (style & 0x0F) {
        case mbYesNoCancel:
        case mbYesNo: return mbYes;
        case mbAbortRetryIgnore: return mbAbort;
        case mbRetryCancel: return mbRetry;
        default: return mbOK;
        }
    }
    std::optional<QString> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<PrinterChoice> ShowPrinter() override { return std::nullopt; }

    int shown = 0;
};

}  // namespace kq::test
