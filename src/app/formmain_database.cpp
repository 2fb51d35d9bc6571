// The production database: restore, logging a write, workstation identification.
// Placeholders.
#include "app/formmain.h"

void TFormMain::RestoreLastSettingsSql() {}

void TFormMain::LogWriteSql() {}

void TFormMain::IdentifyWorkstation() {}
