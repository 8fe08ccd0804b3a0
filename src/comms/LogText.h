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
    void setText(const QString& text);
    // Adds text at the end, nothing in between.
    void append(const QString& text);

private:
    QString shown(const QString& part);

    QString m_text;
    bool m_afterCr = false;  // a CR LF may arrive split over two appends
};

}  // namespace kq
