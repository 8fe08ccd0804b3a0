#include "frmSplash.h"

#include "Forms.h"
#include "Pictures.h"
#include "Services.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kq {

frmSplash::frmSplash(Services& services, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_services(services)
{
    setObjectName(QStringLiteral("frmSplash"));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);

    imgLogo = NamedLabel("imgLogo", frame);
    imgLogo->setPixmap(DrawPanelPicture(128));

    lblProductName = NamedLabel("lblProductName", frame);
    QFont big = lblProductName->font();
    big.setPointSizeF(big.pointSizeF() * 2.0);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = NamedLabel("lblVersion", frame);
    lblPlatform = NamedLabel("lblPlatform", frame);
    lblCompany = NamedLabel("lblCompany", frame);
    lblCopyright = NamedLabel("lblCopyright", frame);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblProductName);
    texts->addWidget(lblVersion);
    texts->addWidget(lblPlatform);
    // The stretch takes up whatever height the logo adds beyond the texts, so the last two lines
    // line up with the bottom of the frame.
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

    // This has to come after the label pointers are set above, because Form_Load writes into every
    // one of them.
    Form_Load();
}

void frmSplash::Form_Load()
{
    const AppState& s = m_services.state;
    lblProductName->setText(QStringLiteral("KQ-7400 Annunciator"));
    lblVersion->setText(VersionText(s));
    lblPlatform->setText(QStringLiteral("Windows 95/98/ME/NT4"));
    lblCompany->setText(QStringLiteral("Norvane Inc."));
    lblCopyright->setText(QStringLiteral("Annunciator panels and their companion software"));
    // The window is resized to the final texts before it is centred, so the centring uses the real
    // size.
    adjustSize();
    CenterForm(this);
}

}  // namespace kq
