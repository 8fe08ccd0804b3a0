#pragma once

#include <QString>
#include <array>

namespace kq {

class ProgramTable;

// The configuration sheet as text: 121 rows by 7 columns, row 0 the column headings. Cells
// that the sheet does not write are empty.
struct ConfigSheet
{
    static constexpr int kRows = 121;
    static constexpr int kColumns = 7;

    // Column widths in twips and whether a column is centred (else left-aligned).
    static constexpr std::array<int, kColumns> kColumnTwips = {900,  2800, 800, 1100,
                                                               1240, 1240, 1000};
    static constexpr std::array<bool, kColumns> kCentred = {true,  false, true, true,
                                                            false, false, false};
    static constexpr int kHeadingTwips = 600;
    // Rows holding a line of dashes between the blocks.
    static constexpr std::array<int, 7> kSeparatorRows = {87, 90, 94, 97, 103, 114, 120};

    std::array<std::array<QString, kColumns>, kRows> cells;

    const QString& at(int row, int column) const;

    // The sheet of a configuration.
    static ConfigSheet of(const ProgramTable& table, int channelLimit);
    // The captions alone, for filling in by hand.
    static ConfigSheet blankForm(int channelLimit);

    // The headings; a line feed breaks a heading into two lines.
    static std::array<QString, kColumns> headings();
    // What a separator row holds: 20 dashes in column 0, 60 in column 1, 20 in the others.
    static std::array<QString, kColumns> separator();
    // Whether text is what a separator row holds in column: a rule, not a text to make room for.
    static bool isSeparator(int column, const QString& text);
};

// The outputs named by a hexadecimal digit, " 1 " to " 4 " for bits 1, 2, 4 and 8.
QString OutputList(const QString& field);

}  // namespace kq
