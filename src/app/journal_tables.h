#pragma once
// The texts of the journal widgets as plain tables (row 0 the titles), the form the
// export and the chart take them in.
#include "journals/journal_export.h"

class QTableWidget;
class QTreeWidget;

// Every cell of the grid, its heading row and column included.
JournalTable gridTable(const QTableWidget* grid);

// Row 0 the column captions; then per item its caption and sub-items, a missing
// sub-item as empty text.
JournalTable ListViewToGrid(const QTreeWidget* list);
