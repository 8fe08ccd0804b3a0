#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace kq {

// A read-only log box that keeps its text exactly as given (CR LF, lone CRs and all), for
// printing and for the tests, while showing each kind of line end as a line break.
class LogText : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit LogText(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // The log as shown, and as it prints: text() less the padding of what a device sent.
    const QString& shownText() const { return m_shownText; }
    void setText(const QString& text);
    // Adds text at the end, nothing in between.
    void append(const QString& text);
    // Adds what a device sent. Its NUL padding stays in text() as blanks, but is shown and
    // printed as nothing: a page's padding would otherwise push the next line along.
    void appendReceived(const QString& received);

private:
    void add(const QString& logged, const QString& shownPart);
    QString shown(const QString& part);

    QString m_text;
    QString m_shownText;
    bool m_afterCr = false;  // a CR LF may arrive split over two appends
};

}  // namespace kq
