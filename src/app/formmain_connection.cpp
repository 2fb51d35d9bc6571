// Port lists, connect and disconnect. Placeholder until the serial port component is
// wired in: no ports are listed and connecting does nothing.
#include "app/formmain.h"
#include <QComboBox>

void TFormMain::WireConnection() {}

void TFormMain::EnumeratePorts(int, int) {}

void TFormMain::ApplyPortSelection()
{
    // The number after "COM" in the selected entry, or the default port.
    auto number = [](const QComboBox* list, int fallback) {
        bool ok = false;
        const int n = list->currentText().mid(3).toInt(&ok);
        return ok ? n : fallback;
    };
    MeterPortNum = number(ComboPort, 1);
    ScannerPortNum = number(ComboScaner, 2);
}

void TFormMain::ActionConnectExecute() {}

void TFormMain::ActionDisconnectExecute() {}

void TFormMain::TimerStartTimer()
{
    TimerStart->stop();
}
