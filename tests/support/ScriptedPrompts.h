#pragma once

#include <Prompts.h>

#include <deque>
#include <vector>

namespace kq::test {

// Answers prompts from a script, in order, and fails the running test on any prompt that
// the script did not expect (or on expectations left over at the end).
class ScriptedPrompts : public Prompts
{
public:
    enum class Kind { MsgBox, OpenFile, SaveFile, Printer };

    struct Shown
    {
        Kind kind;
        QString text;
        int style = 0;
        QString title;
    };

    ~ScriptedPrompts() override;

    // The next message box must contain textPart; it is answered with answer.
    ScriptedPrompts& expectMsgBox(const QString& textPart, int answer = mbOK);
    // The next file dialog answers with path, or cancels when there is none.
    ScriptedPrompts& expectOpenFile(std::optional<QString> path);
    ScriptedPrompts& expectSaveFile(std::optional<QString> path);
    // The next printer dialog answers with choice, or cancels when there is none.
    ScriptedPrompts& expectPrinter(std::optional<PrinterChoice> choice);

    int MsgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> OpenFile(const FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const FileDialogRequest& request) override;
    std::optional<PrinterChoice> ShowPrinter() override;

    const std::vector<Shown>& shown() const { return m_shown; }
    const Shown& last() const { return m_shown.back(); }
    bool allAnswered() const { return m_script.empty(); }
    // Drops what is left of the script without failing.
    void forget() { m_script.clear(); }

private:
    struct Step
    {
        Kind kind = Kind::MsgBox;
        QString textPart;
        int answer = mbOK;
        std::optional<QString> path;
        std::optional<PrinterChoice> printer;
    };
    bool take(Kind kind, const QString& text, Step& step);

    std::deque<Step> m_script;
    std::vector<Shown> m_shown;
};

}  // namespace kq::test
