/*
 * Keeps two copies of an append-only log, the text exactly as logged and the text as displayed,
 * and inserts each new piece at the end of the widget with CR, LF and CR LF each turned into one
 * line break. setText resets both copies and the pending-CR state before adding the new text.
 */
#include "LogText.h"

#include <QScrollBar>
#include <QTextCursor>

namespace kq {

LogText::LogText(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void LogText::setText(const QString& text)
{
    m_text.clear();
    m_shownText.clear();
    m_afterCr = false;
    QPlainTextEdit::clear();
    append(text);
}

void LogText::append(const QString& text)
{
    add(text, text);
}

void LogText::appendReceived(const QString& received)
{
    const QChar nul(0);
    // A NUL becomes a blank in the logged copy but vanishes from the shown copy, so the two copies
    // can differ in length.
    add(QString(received).replace(nul, QLatin1Char(' ')), QString(received).remove(nul));
}

void LogText::add(const QString& logged, const QString& shownPart)
{
    m_text += logged;
    // A piece that shows nothing, such as all NULs, still goes into text() but leaves the widget
    // and shownText() untouched.
    if (shownPart.isEmpty())
        return;
    m_shownText += shownPart;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown(shownPart));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QString LogText::shown(const QString& part)
{
    QString out;
    out.reserve(part.size());
    for (const QChar c : part) {
        // An LF right after a CR, even a CR from the previous append, is dropped because the CR
        // has already made the break.
        if (c == QLatin1Char('\n') && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == QLatin1Char('\r');
        out += m_afterCr ? QChar(QLatin1Char('\n')) : c;
    }
    return out;
}

}  // namespace kq
