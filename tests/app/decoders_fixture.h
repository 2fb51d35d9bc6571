#pragma once
// A started main window whose reply handlers are fed reply frames directly through the
// engine's dispatch table, with the terminal log switched on.
#include "page_drivers.h"
#include "link/frame.h"
#include "test_support.h"
#include "window_fixture.h"
#include "setup_page_driver.h"

struct DecoderWindow : WindowFixture {
    std::unique_ptr<TFormMain> w;

    // In production-database mode when `production`, else on the local table; in
    // engineering mode when `master`.
    explicit DecoderWindow(bool production = false, bool master = false)
    {
        if (production || master)
            writeConfig((master ? QByteArray("Master=\n") : QByteArray()) + (production ? productionMode() : QByteArray()));
        w = start();
        logPage(*w).CheckBox_Terminal->setChecked(true);
        logPage(*w).Memo_Terminal->clear();
    }

    // Handles a valid reply to `code` carrying `payloadHex` ("05 01 12 80 04") and shows
    // what it decoded, the fields written at the clock's next second included.
    void reply(std::uint8_t code, const char* payloadHex)
    {
        replyUntilTick(code, payloadHex);
        w->tickedTexts().showHeld();
    }
    // The same reply, its clock and operating time left for the pickers' next second.
    void replyUntilTick(std::uint8_t code, const char* payloadHex)
    {
        w->session().engine().dispatch.dispatch(code, buildRequest(code, hexBytes(payloadHex)));
    }

    // The terminal log lines written since the fixture started.
    QStringList terminal() const
    {
        const QString text = logPage(*w).Memo_Terminal->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    int mark(const QWidget* control) const { return setupPage(*w).marks().mark(control); }
};
