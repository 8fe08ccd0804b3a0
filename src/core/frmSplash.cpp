#include "frmSplash.h"

#include "Forms.h"
#include "Pictures.h"
#include "Services.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kq {

namespace {

QLabel* namedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

frmSplash::frmSplash(Services& services, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_services(services)
{
    setObjectName(QStringLiteral("frmSplash"));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);

    imgLogo = namedLabel("imgLogo", frame);
    imgLogo->setPixmap(DrawPanelPicture(128));

    lblProductName = namedLabel("lblProductName", frame);
    QFont big = lblProductName->font();
    big.setPointSizeF(big.pointSizeF() * 2.0);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = namedLabel("lblVersion", frame);
    lblPlatform = namedLabel("lblPlatform", frame);
    lblCompany = namedLabel("lblCompany", frame);
    lblCopyright = namedLabel("lblCopyright", frame);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblProductName);
    texts->addWidget(lblVersion);
    texts->addWidget(lblPlatform);
    texts->addStretch();
    texts->addWidget(lblCompany);
    texts->addWidget(lblCopyright);

    auto* inner = new QHBoxLayout(frame);
    inner->setContentsMargins(18, 18, 18, 18);
    inner->setSpacing(18);
    inner->addWidget(imgLogo, 0, Qt::AlignTop);
    inner->addLayout(texts, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    Form_Load();
}

void frmSplash::Form_Load()
{
    const AppState& s = m_services.state;
    lblProductName->setText(QStringLiteral("KQ-7400 Annunciator"));
    lblVersion->setText(QStringLiteral("Version : ") + s.gVersion + QStringLiteral("   ") +
                        s.gVersionDate);
    lblPlatform->setText(QStringLiteral("Windows 95/98/ME/NT4"));
    lblCompany->setText(QStringLiteral("Norvane Inc."));
    lblCopyright->setText(QStringLiteral("Annunciator panels and their companion software"));
    adjustSize();
    CenterForm(this);
}

}  // namespace kq
