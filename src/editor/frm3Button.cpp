/*
 * Shows a four-button modal chooser and leaves the index of the pressed button in the shared
 * state's gChoice. The constructor builds the buttons and status bar, then runs Form_Load, which
 * sets the captions only when g3ButtonMode is 1. A press records its index and accepts. The close
 * box, Escape and the destructor each reset gChoice to 3 and g3ButtonMode to 0, so openChooser
 * copies gChoice into gDefaultChoice before the form leaves scope.
 */
#include "frm3Button.h"

#include <Forms.h>
#include <Services.h>

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq {

frm3Button::frm3Button(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frm3Button"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        button->setAutoDefault(false);
        // Each button reports its own index, 0 to 3, and that index becomes the answer.
        connect(button, &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
        layout->addWidget(button);
        cmdButton[static_cast<size_t>(i)] = button;
    }
    sb3Button = new StatusBar(this);
    sb3Button->setObjectName(QStringLiteral("sb3Button"));
    sb3Button->addPanel(sbrText, {}, 1);
    layout->addWidget(sb3Button);
    Form_Load();
}

frm3Button::~frm3Button()
{
    Form_Terminate();
}

void frm3Button::Form_Load()
{
    adjustSize();
    CenterForm(this);
    SetStatusText(m_services, sb3Button, 1, QStringLiteral("Please Select an Option"));
    // With any other mode the buttons keep the empty captions they were built with.
    if (m_services.state.g3ButtonMode == 1) {
        setWindowTitle(QStringLiteral("Configure KQ-7400 Annunciator"));
        const char* captions[] = {"Create New", "Retrieve from KQ-7400", "Retrieve from File",
                                  "Cancel"};
        for (int i = 0; i < 4; ++i)
            cmdButton[static_cast<size_t>(i)]->setText(QLatin1String(captions[i]));
    }
}

void frm3Button::cmdButton_Click(int index)
{
    m_services.state.gChoice = index;
    // Flags the answer as chosen, so closeEvent does not turn it into Cancel.
    m_byButton = true;
    accept();
}

void frm3Button::Form_QueryUnload(int unloadMode)
{
    if (unloadMode == 0) {
        m_services.state.gChoice = 3;
        m_services.state.g3ButtonMode = 0;
    }
}

void frm3Button::Form_Terminate()
{
    m_services.state.gChoice = 3;
    m_services.state.g3ButtonMode = 0;
}

void frm3Button::closeEvent(QCloseEvent* event)
{
    // Only a close that no button caused counts as Cancel.
    if (!m_byButton)
        Form_QueryUnload(0);
    QDialog::closeEvent(event);
}

void frm3Button::reject()
{
    // Escape and the close box both end here: the answer is Cancel.
    Form_QueryUnload(0);
    QDialog::reject();
}

void openChooser(Services& services, QWidget* owner)
{
    {
        frm3Button form(services, owner);
        form.exec();
        // The caller's copy of the answer, taken before the release.
        services.state.gDefaultChoice = services.state.gChoice;
    }
    // Released here (gChoice 3, g3ButtonMode 0), not when the whole command has ended: the
    // editor windows opened next read gChoice.
}

}  // namespace kq
