/*
 * Copies the texts of the two journal widgets into JournalTable rows of strings. gridTable takes
 * every cell of the table widget, headings included. ListViewToGrid takes the tree's header
 * captions first, then one row per top-level item; child items are not visited.
 */
#include "app/journal_tables.h"
#include <QTableWidget>
#include <QTreeWidget>

JournalTable gridTable(const QTableWidget* grid)
{
    JournalTable table;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QTableWidgetItem* item = grid->item(row, column);
            // An absent item counts as empty text, so each row keeps columnCount() cells.
            cells << (item ? item->text() : QString());
        }
        table << cells;
    }
    return table;
}

JournalTable ListViewToGrid(const QTreeWidget* list)
{
    const int columns = list->columnCount();
    JournalTable table;
    QStringList captions;
    for (int column = 0; column < columns; ++column)
        captions << list->headerItem()->text(column);
    table << captions;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << item->text(column);
        table << cells;
    }
    return table;
}
