#pragma once

#include <QDialog>
#include <array>

class QPushButton;

namespace kq {

class Services;
class StatusBar;

// Asks how configuring starts: a new program, the device's program or a program file. The
// answer is the index of the button pressed (gChoice); 3 cancels.
class frm3Button : public QDialog
{
    Q_OBJECT
public:
    explicit frm3Button(Services& services, QWidget* parent = nullptr);
    // The final release: the answer has been taken by then.
    ~frm3Button() override;

    std::array<QPushButton*, 4> cmdButton;
    StatusBar* sb3Button;

    void Form_Load();
    void cmdButton_Click(int index);
    // unloadMode 0: the user closed the window from its close box.
    void Form_QueryUnload(int unloadMode);
    void Form_Terminate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    Services& m_services;
    bool m_byButton = false;
};

// Opens the chooser modally. The instance is released only once the caller is back in the
// event loop, so the caller can take the answer from gChoice before the release resets it.
void openChooser(Services& services, QWidget* owner);

}  // namespace kq
