// The settings write (F12), the password frame and the "+" button. Placeholders.
#include "app/formmain.h"

void TFormMain::WireSettingsWrite() {}

void TFormMain::ActionSettingExecute() {}

void TFormMain::RefreshPasswordFrame(QByteArray&) {}

void TFormMain::BitBtn1Click() {}

void TFormMain::PasswordReply(const QByteArray&) {}
