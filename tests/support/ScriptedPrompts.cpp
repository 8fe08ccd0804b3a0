/*
 * Tests queue expected prompts in a deque. Every prompt the code raises is logged in m_shown and
 * then checked by take against the front step. A match pops the step and supplies its answer. A
 * mismatch adds a non-fatal failure, leaves the script as it was and answers as if cancelled. The
 * destructor reports every step still queued.
 */
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace kq::test {

namespace {

const char* kindName(ScriptedPrompts::Kind k)
{
    switch (k) {
        case ScriptedPrompts::Kind::MsgBox:
            return "message box";
        case ScriptedPrompts::Kind::OpenFile:
            return "open-file dialog";
        case ScriptedPrompts::Kind::SaveFile:
            return "save-file dialog";
        case ScriptedPrompts::Kind::Printer:
            return "printer dialog";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

}  // namespace

ScriptedPrompts::~ScriptedPrompts()
{
    for (const Step& s : m_script) {
        ADD_FAILURE() << "expected " << kindName(s.kind) << " \"" << s.textPart.toStdString()
                      << "\" was never shown";
    }
}

ScriptedPrompts& ScriptedPrompts::expectMsgBox(const QString& textPart, int answer)
{
    m_script.push_back({Kind::MsgBox, textPart, answer, std::nullopt, std::nullopt});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectOpenFile(std::optional<QString> path)
{
    m_script.push_back({Kind::OpenFile, {}, 0, std::move(path), std::nullopt});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectSaveFile(std::optional<QString> path)
{
    m_script.push_back({Kind::SaveFile, {}, 0, std::move(path), std::nullopt});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectPrinter(std::optional<PrinterChoice> choice)
{
    m_script.push_back({Kind::Printer, {}, 0, std::nullopt, std::move(choice)});
    return *this;
}

bool ScriptedPrompts::take(Kind kind, const QString& text, Step& step)
{
    // The shown text must contain the step's textPart. File and printer dialogs pass empty text,
    // and their steps hold an empty textPart, so for them only the kind is compared.
    if (m_script.empty() || m_script.front().kind != kind ||
        !text.contains(m_script.front().textPart)) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": \"" << text.toStdString() << "\""
                      << (m_script.empty()
                              ? std::string(" (nothing expected)")
                              : " (expected " + std::string(kindName(m_script.front().kind)) +
                                    " \"" + m_script.front().textPart.toStdString() + "\")");
        // The front step is kept, so later prompts are still checked against it.
        return false;
    }
    step = std::move(m_script.front());
    m_script.pop_front();
    return true;
}

int ScriptedPrompts::MsgBox(const QString& text, int style, const QString& title)
{
    m_shown.push_back({Kind::MsgBox, text, style, title});
    Step step;
    if (!take(Kind::MsgBox, text, step)) {
        // The low four bits of style pick the button set: an OK-only box gets OK, and any other
        // set gets Cancel.
        const int buttons = style & 0x0F;
        return buttons == mbOKOnly ? mbOK : mbCancel;
    }
    return step.answer;
}

std::optional<QString> ScriptedPrompts::OpenFile(const FileDialogRequest& request)
{
    // For file dialogs the filter is logged as the text and the request's title as the title, with
    // style zero.
    m_shown.push_back({Kind::OpenFile, request.filter, 0, request.title});
    Step step;
    return take(Kind::OpenFile, {}, step) ? step.path : std::nullopt;
}

std::optional<QString> ScriptedPrompts::SaveFile(const FileDialogRequest& request)
{
    m_shown.push_back({Kind::SaveFile, request.filter, 0, request.title});
    Step step;
    return take(Kind::SaveFile, {}, step) ? step.path : std::nullopt;
}

std::optional<PrinterChoice> ScriptedPrompts::ShowPrinter()
{
    m_shown.push_back({Kind::Printer, {}, 0, {}});
    Step step;
    return take(Kind::Printer, {}, step) ? step.printer : std::nullopt;
}

}  // namespace kq::test
