// Decoding of the poll replies into the window. Placeholder: no reply is decoded yet.
#include "app/formmain.h"

void TFormMain::InstallReplyHandlers() {}
