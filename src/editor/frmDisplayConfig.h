#pragma once

#include <Forms.h>

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kq {

struct ConfigSheet;
struct PrintTable;
class Services;
class StatusBar;

// How the sheet was opened, read from gRet when it loads: as the wizard's last step, or from
// Print Program File for a loaded program file or for a blank form.
enum SheetMode : int {
    kSheetWizardStep = 0,
    kSheetPrintFile = 7,
    kSheetBlankForm = 8,
};

// The configuration sheet: the whole program of gProgramTable as a read-only grid, with the
// user's comments. From it the configuration is printed, saved as a program file, or sent to
// the device and verified.
class frmDisplayConfig : public QDialog
{
    Q_OBJECT
public:
    explicit frmDisplayConfig(Services& services, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1;
    QTableWidget* vsFlexGrid1;
    // 0 Print Data, 1 Save to File, 2 Program KQ-7400, 3 Exit.
    std::array<QPushButton*, 4> Command1;
    QPushButton* cmdBackAScreen;
    StatusBar* sbDisplayConfig;

    // The mode the sheet was loaded in.
    SheetMode mode() const { return m_mode; }
    // The text of a grid cell; row 0 holds the headings.
    QString TextMatrix(int row, int column) const;

    void Form_Load();
    void Command1_Click(int index);
    void cmdBackAScreen_Click();
    // unloadMode 0: the user closed the window from its close box; the shared files are
    // closed. The close is never refused.
    void Form_QueryUnload(int& cancel, int unloadMode);
    // Sets KeyAscii to 0 when the key is refused.
    void Text1_KeyPress(int& KeyAscii);
    // Writes a row of dashes into grid row iRow.
    void DrawGridLine(int iRow);

    // The grid as it prints: its headings, cells, alignments and column widths, with the
    // separator rows as rules.
    PrintTable printedGrid() const;
    // Prints the sheet, one job per copy asked for in the printer dialog.
    void PrintConfiguration();
    // download 1 writes DOWNLOAD.PGM in the program folder, anything else asks where to save.
    // True when the file was written; gFileName then names it.
    bool CreateProgramFile(int download);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    void showSheet();
    // Widens the columns that the sheet's texts would not fit in.
    void fitColumns(const ConfigSheet& sheet);
    void setTextMatrix(int row, int column, const QString& text);
    void ProgramKQ7400();
    void closeSharedFiles();
    void refuseCharacter();
    void unload();

    Services& m_services;
    SheetMode m_mode = kSheetWizardStep;
    WaitCursor m_waitCursor;
};

// Opens a new configuration sheet modally, owned by owner, and returns when it has closed.
void openDisplayConfig(Services& services, QWidget* owner);

}  // namespace kq
