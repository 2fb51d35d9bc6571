// The barcode scanner port. Placeholder until the serial port component is wired in.
#include "app/formmain.h"

void TFormMain::WireScanner() {}

void TFormMain::OpenScannerAtStart() {}

void TFormMain::CloseScanner() {}
