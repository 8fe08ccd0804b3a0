#pragma once

#include <QStringList>

namespace kq::test {

// A window that keeps every status text it shows, in order.
template <class Form>
class StatusWatched : public Form
{
public:
    using Form::Form;
    void showStatus(const QString& text) override
    {
        Form::showStatus(text);
        statuses << text;
    }
    QStringList statuses;
};

}  // namespace kq::test
