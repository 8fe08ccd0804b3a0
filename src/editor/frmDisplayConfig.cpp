/*
 * Shows the program table as a read-only configuration sheet and lets the user print it, save it
 * to a .pgm file, send it to the device or go back a step. The constructor builds the widgets and
 * runs Form_Load, which picks the mode from gRet, fills the comments box and calls showSheet.
 * showSheet writes a ConfigSheet into the grid through setTextMatrix, then widens the columns with
 * fitColumns. Saving and programming both pass through CreateProgramFile, and programming repeats
 * the write and the transfer window until the upload check passes or three attempts are used.
 * Closing goes through unload, and the close box also closes the shared files.
 */
#include "frmDisplayConfig.h"

#include "ConfigSheet.h"
#include "EditorKit.h"

#include <DeviceCommands.h>
#include <FileRoutines.h>
#include <Forms.h>
#include <ProgramFile.h>
#include <ProgramFolder.h>
#include <Services.h>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kq {

namespace {

const QString kSelectOption = QStringLiteral("Please Select an Option");
constexpr int kCommentsLength = 80;

// Converts twips (1440 per inch) to pixels, rounding to the nearest pixel; for example, 2000 twips
// at 96 dpi gives (192000 + 720) / 1440 = 133.
int twipsToPixels(int twips, int dpi)
{
    return (twips * dpi + 720) / 1440;
}

// A character the comments may hold: they become the program file's first line, which must
// never read as a command line.
bool commentCharAllowed(QChar c)
{
    // A character passes only if IsFileOrDeviceChar accepts it and its code lies in 32 to 124
    // without being one of the three codes refused below.
    const char16_t code = c.unicode();
    return IsFileOrDeviceChar(c) && code >= 32 && code <= 124 && code != 41 && code != 62 &&
           code != 92;
}

// The name chosen in the save dialog as a program file name: one without an extension gets
// ".pgm", any other extension becomes "pgm" (for a three-letter one, its last three
// characters). Only the name is renamed, never its folder.
QString programFileName(const QString& chosen)
{
    // Splitting off the folder first keeps a dot in a folder name from being read as the
    // extension: "a.b/plan" becomes "a.b/plan.pgm".
    qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    slash = std::max(slash, chosen.lastIndexOf(QLatin1Char('\\')));
#endif
    const QString folder = chosen.left(slash + 1);
    const QString name = chosen.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return chosen + QStringLiteral(".pgm");
    // The comparison is case-sensitive, so "plan.PGM" is rewritten as "plan.pgm", and
    // "plan.tar.gz" becomes "plan.tar.pgm".
    if (name.mid(dot + 1) == QLatin1String("pgm"))
        return chosen;
    return folder + name.left(dot + 1) + QStringLiteral("pgm");
}

Qt::Alignment columnAlignment(int column)
{
    // Centred columns are centred horizontally; every column is centred vertically.
    return (ConfigSheet::kCentred[static_cast<size_t>(column)] ? Qt::AlignHCenter : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

QFont printFont()
{
    // Fixed-pitch bold font for the printed page frame.
    QFont font(QStringLiteral("Courier New"), 12, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

frmDisplayConfig::frmDisplayConfig(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmDisplayConfig"));
    setWindowTitle(QStringLiteral("Display Configuration Data"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Label1 = NamedLabel("Label1", this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    Label1->setFont(titleFont);

    Label2 = NamedLabel("Label2", this);
    Label2->setText(QStringLiteral("User Comments:"));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(kCommentsLength);
    // The filter sends typed characters through Text1_KeyPress before the line edit sees them.
    Text1->installEventFilter(this);
    // Comments read from a file may hold refused characters; they stay, but none is added and
    // no edit makes them read as a command line.
    new InputGuard(
        Text1, commentCharAllowed, [this](QChar) { refuseCharacter(); }, QStringLiteral(">("));
    Label2->setBuddy(Text1);

    vsFlexGrid1 = new QTableWidget(this);
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    buildGrid();

    struct Button
    {
        const char* caption;
        const char* tip;
    };
    const Button buttons[] = {
        {"&Print Data", "Prints Displayed data."},
        {"&Save to File", "Saves dispalyed data to a file."},
        {"Program &KQ-7400", "Programs KQ-7400 with displayed data."},
        {"&Exit", "Exits Programming mode."},
    };
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        button->setToolTip(QString::fromLatin1(buttons[i].tip));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = button;
    }
    cmdBackAScreen = new QPushButton(QStringLiteral("&Previous Screen"), this);
    cmdBackAScreen->setObjectName(QStringLiteral("cmdBackAScreen"));
    cmdBackAScreen->setToolTip(QStringLiteral("Returns to View Process Screen."));
    cmdBackAScreen->setAutoDefault(false);
    connect(cmdBackAScreen, &QPushButton::clicked, this, &frmDisplayConfig::cmdBackAScreen_Click);

    sbDisplayConfig = new StatusBar(this);
    sbDisplayConfig->setObjectName(QStringLiteral("sbDisplayConfig"));
    sbDisplayConfig->addPanel(sbrText, {}, 1);

    auto* comments = new QHBoxLayout;
    comments->addWidget(Label2);
    comments->addWidget(Text1, 1);

    auto* row = new QHBoxLayout;
    // The row shows the buttons in a different order from their indexes; Command1_Click still
    // dispatches by index.
    for (QPushButton* b : {cmdBackAScreen, Command1[2], Command1[1], Command1[0], Command1[3]})
        row->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(Label1);
    layout->addLayout(comments);
    layout->addWidget(vsFlexGrid1, 1);
    layout->addLayout(row);
    layout->addWidget(sbDisplayConfig);

    // Form_Load runs before the window is sized, because fitColumns may widen columns and the
    // window width is the sum of the final column widths plus a margin.
    Form_Load();

    int gridWidth = 0;
    for (int c = 0; c < ConfigSheet::kColumns; ++c)
        gridWidth += vsFlexGrid1->columnWidth(c);
    resize(gridWidth + 60, 600);
}

void frmDisplayConfig::buildGrid()
{
    QTableWidget* grid = vsFlexGrid1;
    // Sheet row 0 is the heading row, shown as the horizontal header, so the grid holds one row
    // fewer and sheet row r sits in grid row r - 1.
    grid->setRowCount(ConfigSheet::kRows - 1);
    grid->setColumnCount(ConfigSheet::kColumns);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height from the grid font keeps every row the same height.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);

    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHighlightSections(false);
    header->setFixedHeight(twipsToPixels(ConfigSheet::kHeadingTwips, logicalDpiY()));
    const auto headings = ConfigSheet::headings();
    for (int c = 0; c < ConfigSheet::kColumns; ++c) {
        const auto column = static_cast<size_t>(c);
        grid->setColumnWidth(c, twipsToPixels(ConfigSheet::kColumnTwips[column], logicalDpiX()));
        auto* item = new QTableWidgetItem(headings[column]);
        item->setTextAlignment(columnAlignment(c));
        grid->setHorizontalHeaderItem(c, item);
    }
}

void frmDisplayConfig::Form_Load()
{
    AppState& s = m_services.state;
    CenterForm(this);
    SetStatusText(m_services, sbDisplayConfig, 1, kSelectOption);

    // Any gRet other than the print-file and blank-form values means the sheet was reached as a
    // wizard step.
    m_mode = s.gRet == kSheetPrintFile   ? kSheetPrintFile
             : s.gRet == kSheetBlankForm ? kSheetBlankForm
                                         : kSheetWizardStep;
    if (m_mode != kSheetWizardStep) {
        // Outside the wizard, Previous Screen, Save to File and Program are disabled, which leaves
        // only Print and Exit.
        cmdBackAScreen->setEnabled(false);
        Command1[1]->setEnabled(false);
        Command1[2]->setEnabled(false);
    }

    Label1->setText(QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR SYSTEM\nUser: ") + s.gUserName);
    repaint();

    if (m_mode != kSheetBlankForm) {
        // Only the text before the first carriage return is shown, so comments stored with the
        // CrLf that CreateProgramFile adds show the same way as comments stored without it.
        const QString comments = s.gUserComments.section(QLatin1Char('\r'), 0, 0);
        // Comments from a file are shown whole, even beyond what may be typed.
        Text1->setMaxLength(std::max<int>(kCommentsLength, int(comments.size())));
        Text1->setText(comments);
    }
    showSheet();
}

void frmDisplayConfig::showSheet()
{
    const AppState& s = m_services.state;
    // A blank form ignores the program table and uses only the channel limit.
    const ConfigSheet sheet = m_mode == kSheetBlankForm
                                  ? ConfigSheet::blankForm(s.gChannelLimit)
                                  : ConfigSheet::of(s.gProgramTable, s.gChannelLimit);
    for (int row = 1; row < ConfigSheet::kRows; ++row) {
        for (int column = 0; column < ConfigSheet::kColumns; ++column) {
            const QString& text = sheet.at(row, column);
            // Empty cells are skipped, so their grid items are never created; TextMatrix reads a
            // missing item as empty.
            if (!text.isEmpty())
                setTextMatrix(row, column, text);
        }
    }
    fitColumns(sheet);
}

void frmDisplayConfig::fitColumns(const ConfigSheet& sheet)
{
    // Room the grid keeps beside a cell's text.
    constexpr int cellPadding = 12;
    const QFontMetrics cells = vsFlexGrid1->fontMetrics();
    const QFontMetrics headings = vsFlexGrid1->horizontalHeader()->fontMetrics();
    for (int column = 0; column < ConfigSheet::kColumns; ++column) {
        const auto c = static_cast<size_t>(column);
        // Each column starts at its design width and only ever grows, to fit the widest heading
        // line or cell text plus padding.
        int width = twipsToPixels(ConfigSheet::kColumnTwips[c], logicalDpiX());
        for (const QString& line : ConfigSheet::headings()[c].split(QLatin1Char('\n')))
            width = std::max(width, headings.horizontalAdvance(line) + cellPadding);
        // A line of dashes fills whatever width its column has.
        for (int row = 1; row < ConfigSheet::kRows; ++row) {
            const QString& text = sheet.at(row, column);
            if (!ConfigSheet::isSeparator(column, text))
                width = std::max(width, cells.horizontalAdvance(text) + cellPadding);
        }
        vsFlexGrid1->setColumnWidth(column, width);
    }
}

void frmDisplayConfig::DrawGridLine(int iRow)
{
    const auto dashes = ConfigSheet::separator();
    // Fills one sheet row with the separator dashes of every column.
    for (int column = 0; column < ConfigSheet::kColumns; ++column)
        setTextMatrix(iRow, column, dashes[static_cast<size_t>(column)]);
}

void frmDisplayConfig::setTextMatrix(int row, int column, const QString& text)
{
    // Out-of-range positions are silently ignored, and so is row 0: headings cannot be changed
    // here.
    if (row < 1 || row >= ConfigSheet::kRows || column < 0 || column >= ConfigSheet::kColumns)
        return;
    // Items are created on first write, with their column's alignment.
    QTableWidgetItem* item = vsFlexGrid1->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(columnAlignment(column));
        vsFlexGrid1->setItem(row - 1, column, item);
    }
    item->setText(text);
}

QString frmDisplayConfig::TextMatrix(int row, int column) const
{
    if (column < 0 || column >= ConfigSheet::kColumns)
        return {};
    // Row 0 reads the heading, matching the sheet's row numbering.
    if (row == 0)
        return vsFlexGrid1->horizontalHeaderItem(column)->text();
    const QTableWidgetItem* item = vsFlexGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

void frmDisplayConfig::Command1_Click(int index)
{
    AppState& s = m_services.state;
    switch (index) {
        case 0:
            SetStatusText(m_services, sbDisplayConfig, 1,
                          QStringLiteral("Printing Configuration Data"));
            PrintConfiguration();
            repaint();
            break;
        case 1:
            SetStatusText(m_services, sbDisplayConfig, 1, QStringLiteral("Saving Data to a File"));
            CreateProgramFile(0);
            break;
        case 2:
            ProgramKQ7400();
            break;
        case 3:
            // The answer is kept in gChoice; only Yes closes the shared files and unloads.
            s.gChoice = m_services.prompts().MsgBox(
                QStringLiteral("Are You SURE you want to EXIT?"), mbYesNo, QStringLiteral("Exit"));
            if (s.gChoice == mbYes) {
                closeSharedFiles();
                unload();
            }
            break;
        default:
            // An unknown index returns before the cursor and status are touched.
            return;
    }
    // CreateProgramFile and ProgramKQ7400 may leave the wait cursor on, so it is cleared here for
    // every handled button.
    m_waitCursor.set(false);
    // After Exit the status is not reset, since the window may be closing.
    if (index <= 2)
        SetStatusText(m_services, sbDisplayConfig, 1, kSelectOption);
}

void frmDisplayConfig::ProgramKQ7400()
{
    AppState& s = m_services.state;
    s.gRetryCount = 0;
    // Nothing is written unless the device reports that it is stopped.
    CheckDeviceStopped(m_services, s.gDeviceStopped);
    if (s.gDeviceStopped != 1) {
        m_services.prompts().MsgBox(
            QStringLiteral("KQ-7400 MUST be in MANUAL STOP\r\nBefore you can Program the unit."),
            mbOKOnly, QStringLiteral("KQ-7400 MUST be in MANUAL STOP!"));
        return;
    }

    // The read-back of each attempt decodes the device into the table: every attempt must
    // send the user's configuration again, not what the device returned.
    const ProgramTable table = s.gProgramTable;
    const QString comments = s.gUserComments;
    bool written = true;
    // The loop ends on a confirmed upload, on the third attempt, on a failed or cancelled file
    // write, or when gRunFlag is 0 after the transfer window.
    do {
        s.gProgramTable = table;
        s.gUserComments = comments;
        s.gUploadCheck = 0;
        m_waitCursor.set(true);
        // Each attempt rewrites DOWNLOAD.PGM from the restored table.
        written = CreateProgramFile(1);
        if (!written)
            break;
        s.gTransferMode = 2;
        // Without a transfer window nothing sets gUploadCheck, so all three attempts run and the
        // error message follows.
        if (m_services.windows.frmTransferData)
            m_services.windows.frmTransferData(m_services, this);
        ++s.gRetryCount;
        // Cancel in the transfer window ends the attempts.
        if (s.gRunFlag == 0)
            break;
    } while (s.gUploadCheck != 1 && s.gRetryCount < 3);
    // The user's table and comments are restored whatever the last read-back left in the state.
    s.gProgramTable = table;
    s.gUserComments = comments;

    // The error is reported only when the file was written, the transfer was not cancelled and the
    // upload check still failed.
    if (written && s.gRunFlag != 0 && s.gUploadCheck != 1) {
        m_waitCursor.set(false);
        m_services.prompts().MsgBox(
            QStringLiteral("Programming Error Occurred!\r\nPlease Reprogram the KQ-7400"), mbOKOnly,
            QStringLiteral("Programming Error"));
    }
}

void frmDisplayConfig::cmdBackAScreen_Click()
{
    // Comments are stored without the CrLf that CreateProgramFile appends; Form_Load reads both
    // forms alike.
    m_services.state.gUserComments = Text1->text();
    unload();
    // The view-screens step opens with this window's parent as owner, after this window has been
    // hidden.
    if (m_services.windows.frmViewScreens)
        m_services.windows.frmViewScreens(m_services, parentWidget());
}

void frmDisplayConfig::Form_QueryUnload(int& cancel, int unloadMode)
{
    // Closing is never refused here.
    cancel = 0;
    if (unloadMode == 0)
        closeSharedFiles();
}

void frmDisplayConfig::closeEvent(QCloseEvent* event)
{
    int cancel = 0;
    // A spontaneous close comes from the window system, so it counts as the user's (mode 0) and
    // closes the shared files; a close from code does not.
    Form_QueryUnload(cancel, event->spontaneous() ? 0 : 1);
    if (cancel == 0)
        unload();
    event->accept();
}

void frmDisplayConfig::reject()
{
    // Escape does not close the sheet: the configuration would be gone with it.
}

void frmDisplayConfig::closeSharedFiles()
{
    AppState& s = m_services.state;
    for (int* number : {&s.gFileNum, &s.gFileNum4, &s.gFileNum3}) {
        // A number above 0 marks an open file; zeroing it after closing keeps a later call from
        // closing it again.
        if (*number > 0) {
            m_services.files.FClose(*number);
            *number = 0;
        }
    }
}

void frmDisplayConfig::unload()
{
    // done() hides without a close event, so unloading by code never counts as the user's.
    QDialog::done(QDialog::Accepted);
}

bool frmDisplayConfig::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the comments box are screened.
    if (watched != Text1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Focus moves, editing keys and the clipboard chords are not characters; what a paste
    // brings is checked by the box's validator.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        key->key() == Qt::Key_Delete || key->matches(QKeySequence::Paste) ||
        key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
        key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo) || key->text().isEmpty())
        return false;
    // Only the first character of the key text is checked.
    int code = key->text().at(0).unicode();
    Text1_KeyPress(code);
    // Returning true consumes the key when Text1_KeyPress has refused it by zeroing the code.
    return code == 0;
}

void frmDisplayConfig::Text1_KeyPress(int& KeyAscii)
{
    // Code 8 and allowed characters pass unchanged; the range check keeps the QChar construction
    // within 16 bits.
    if (KeyAscii == 8 ||
        (KeyAscii >= 0 && KeyAscii <= 0xFFFF && commentCharAllowed(QChar(KeyAscii))))
        return;
    refuseCharacter();
    // Zeroing the code tells eventFilter to drop the key.
    KeyAscii = 0;
}

void frmDisplayConfig::refuseCharacter()
{
    // Shared by the key filter and the input guard, so a refusal from either sets gbInvalidEntry
    // and shows the same message.
    m_services.state.gbInvalidEntry = true;
    m_services.prompts().MsgBox(QStringLiteral("Invalid Character, Cannot use this Character!"),
                                mbOKOnly, QStringLiteral("Invalid Character"));
}

bool frmDisplayConfig::CreateProgramFile(int download)
{
    AppState& s = m_services.state;
    // The comments become the file's first line, ended with CrLf.
    s.gUserComments = Text1->text() + kCrLf;
    if (download == 1) {
        // Programming writes a fixed file in the program folder with no prompt and no overwrite
        // question.
        s.gFileName = m_services.folder().file(QStringLiteral("\\DOWNLOAD.PGM"));
    } else {
        CenterForm(this);
        const auto chosen = m_services.prompts().SaveFile(
            {QStringLiteral("(KQ7400 Program File *.pgm)|*.pgm"), {}, {}});
        // A cancelled dialog returns false, and Command1_Click then restores the status text.
        if (!chosen)
            return false;
        const QString fileName = programFileName(*chosen);
        // The save dialog asked only about the name chosen in it; the renamed file (found
        // whatever its letter case, as the writer finds it) may be another one.
        const QFileInfo existing(resolveFileName(fileName));
        const QFileInfo confirmed(*chosen);
        // A second question is asked only when the renamed file exists and is not the file the
        // dialog already confirmed; choosing an existing "plan.pgm" asks once, while choosing
        // "plan.txt" when "plan.pgm" exists asks here.
        if (existing.isFile() && !(confirmed.exists() &&
                                   existing.canonicalFilePath() == confirmed.canonicalFilePath())) {
            const int answer = m_services.prompts().MsgBox(
                QDir::toNativeSeparators(existing.filePath()) + QStringLiteral(" already exists.") +
                    kCrLf + QStringLiteral("Do you want to replace it?"),
                mbYesNo + mbExclamation + mbDefaultButton2, QStringLiteral("Save to File"));
            if (answer != mbYes)
                return false;
        }
        // An existing file keeps the path found on disk, with its own letter case.
        s.gFileName = existing.isFile() ? existing.filePath() : fileName;
        repaint();
    }

    m_waitCursor.set(true);
    SetStatusText(m_services, sbDisplayConfig, 1,
                  QStringLiteral("Creating ") + s.gFileName + QStringLiteral(" Program File"));
    // On failure the wait cursor is left on for the caller to clear.
    if (!SaveProgramFile(m_services, s.gFileName))
        return false;
    SetStatusText(m_services, sbDisplayConfig, 1,
                  s.gFileName + QStringLiteral(" Created Successfully!"));
    // Holds the success message on the status bar before returning.
    m_services.clock().pause(3000);
    return true;
}

PrintTable frmDisplayConfig::printedGrid() const
{
    PrintTable table;
    table.headingTwips = ConfigSheet::kHeadingTwips;
    for (int c = 0; c < ConfigSheet::kColumns; ++c) {
        table.columnTwips << ConfigSheet::kColumnTwips[static_cast<size_t>(c)];
        table.centred << ConfigSheet::kCentred[static_cast<size_t>(c)];
        table.heading << TextMatrix(0, c);
    }
    for (int row = 1; row < ConfigSheet::kRows; ++row) {
        QStringList cells;
        bool separator = true;
        for (int c = 0; c < ConfigSheet::kColumns; ++c) {
            cells << TextMatrix(row, c);
            separator = separator && ConfigSheet::isSeparator(c, cells.back());
        }
        // A row counts as a rule only if every cell is its column's separator; its index is taken
        // before the row is appended, so it names that row.
        if (separator)
            table.ruleRows.insert(table.rows.size());
        table.rows << cells;
    }
    table.font = vsFlexGrid1->font();
    // A font sized in pixels has no point size, so one is derived; for example, 16 px at 96 dpi
    // gives 16 × 72 / 96 = 12 pt.
    if (table.font.pointSizeF() <= 0)
        table.font.setPointSizeF(table.font.pixelSize() * 72.0 / logicalDpiY());
    return table;
}

void frmDisplayConfig::PrintConfiguration()
{
    const AppState& s = m_services.state;
    // The page header carries the title, the user name and the comments as currently typed, not as
    // last stored.
    const PageFrame frame{QStringLiteral(" | NORVANE KQ-7400 ANNUNCIATOR SYSTEM\r\nUser: ") +
                              s.gUserName + kCrLf + Text1->text() + QLatin1Char('|'),
                          QStringLiteral(" | Page %d | "), printFont()};
    const PrintTable table = printedGrid();
    // The print callback runs once for each printer choice PrintCopies makes.
    PrintCopies(m_services, [&](const PrinterChoice& choice) {
        return m_services.printer().printTable(choice, windowTitle(), table, frame, 2);
    });
}

void openDisplayConfig(Services& services, QWidget* owner)
{
    OpenModal<frmDisplayConfig>(services, owner);
}

}  // namespace kq
