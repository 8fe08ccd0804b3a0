/*
 * Keeps the program table as optional texts in a fixed 123 by 17 array; each accessor checks
 * bounds with inRange, so reads outside give empty text and writes outside are dropped.
 */
#include "ProgramTable.h"

namespace kq {

QString ProgramTable::text(int row, int column) const
{
    if (!inRange(row, column))
        return {};
    const auto& cell = m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
    // An absent cell and a cell set to empty text both read as empty; holds tells them apart.
    return cell ? *cell : QString();
}

bool ProgramTable::holds(int row, int column) const
{
    return inRange(row, column) &&
           m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)].has_value();
}

void ProgramTable::set(int row, int column, const QString& value)
{
    if (inRange(row, column))
        m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)] = value;
}

void ProgramTable::clear()
{
    for (auto& row : m_cells)
        row.fill(std::nullopt);
}

}  // namespace kq
