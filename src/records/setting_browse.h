#pragma once
// The browse view of the local table on the "База данных" page: the grid's columns
// and titles in order, the computed summer-time column and the row-count text.
#include "records/db_rows.h"
#include <QString>
#include <vector>

struct SettingGridColumn {
    const char* field;  // a column of Setting, or the computed "Sumer_correct"
    const char* title;
};

// DBGrid1's 33 columns, left to right.
const std::vector<SettingGridColumn>& settingGridColumns();

// Sumer_correct: "да" for a true `summer`, "нет" for false, empty for NULL.
QString sumerCorrectText(const DbField& summer);

// StatusBar2 while the view is open: " Записей: N".
QString settingRowCountText(int count);
