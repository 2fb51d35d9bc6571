// The local settings log: restore, logging a write, the browse view. Placeholders.
#include "app/formmain.h"

void TFormMain::WireLocalLog() {}

void TFormMain::RestoreLastSettingsLocal() {}

void TFormMain::LogWriteLocal() {}

void TFormMain::ActionOpenExecute() {}

void TFormMain::ActionCloseExecute() {}
