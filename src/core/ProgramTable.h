#pragma once

#include <QString>
#include <array>
#include <optional>

namespace kq {

// The device program in memory: one row per command number 0-122, seventeen text columns.
// A cell holds a text or nothing; nothing reads as empty text.
class ProgramTable
{
public:
    static constexpr int kRows = 123;
    static constexpr int kColumns = 17;

    static bool inRange(int row, int column)
    {
        return row >= 0 && row < kRows && column >= 0 && column < kColumns;
    }

    // The cell's text; empty for a cell that holds nothing or lies outside the table.
    QString text(int row, int column) const;
    bool holds(int row, int column) const;
    // Cells outside the table are ignored.
    void set(int row, int column, const QString& value);
    // Every cell to nothing.
    void clear();

    bool operator==(const ProgramTable&) const = default;

private:
    std::array<std::array<std::optional<QString>, kColumns>, kRows> m_cells;
};

}  // namespace kq
