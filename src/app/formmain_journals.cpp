// Reading the annual and consumption journals. Placeholders.
#include "app/formmain.h"

void TFormMain::BitBtn3Click() {}

void TFormMain::BitBtn5Click() {}
