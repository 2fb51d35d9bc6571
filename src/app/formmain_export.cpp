// Spreadsheet export of the journals. Placeholders: no spreadsheet application known.
#include "app/formmain.h"

void TFormMain::BtnJournalClick() {}

void TFormMain::BtnDiaryClick() {}

bool TFormMain::SpreadsheetAvailable()
{
    return false;
}
