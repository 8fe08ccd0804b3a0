#pragma once

#include <QWidget>

class QLabel;

namespace kq {

class Services;

// The window shown while the program starts.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(Services& services, QWidget* parent = nullptr);

    void Form_Load();

    QLabel* lblProductName;
    QLabel* lblVersion;
    QLabel* lblPlatform;
    QLabel* lblCompany;
    QLabel* lblCopyright;
    QLabel* imgLogo;

private:
    Services& m_services;
};

}  // namespace kq
