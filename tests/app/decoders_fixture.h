#pragma once
// A started main window whose reply handlers are fed reply frames directly through the
// engine's dispatch table, with the terminal log switched on.
#include "page_drivers.h"
#include "link/frame.h"
#include "test_support.h"
#include "window_fixture.h"
#include "setup_page_driver.h"
#include "window_driver.h"
#include <functional>
#include <optional>

struct DecoderWindow : WindowFixture {
    std::unique_ptr<TFormMain> w;

    // In production-database mode when `production`, else on the local table; in
    // engineering mode when `master`; `adjust` changes what else the window is started with.
    explicit DecoderWindow(bool production = false, bool master = false,
                           const std::function<void(WindowEnvironment&)>& adjust = {})
    {
        if (production || master)
            writeConfig((master ? QByteArray("Master=\n") : QByteArray()) + (production ? productionMode() : QByteArray()));
        // The workstation clock stands still unless the test moves it.
        clock = QDateTime(QDate(2024, 3, 11), QTime(12, 0));
        env.now = [this] { return tickAt ? *tickAt : *clock; };
        if (adjust)
            adjust(env);
        w = start();
        // The pickers tick when the test says, at the seconds it chooses.
        WindowDriver(*w).get<QTimer>(QStringLiteral("Timer3"))->stop();
        logPage(*w).CheckBox_Terminal->setChecked(true);
        logPage(*w).Memo_Terminal->clear();
    }

    // Handles a valid reply to `code` carrying `payloadHex` ("05 01 12 80 04") and shows
    // what it decoded, the fields written at the clock's next second included.
    void reply(std::uint8_t code, const char* payloadHex)
    {
        replyUntilTick(code, payloadHex);
        tickAtANewSecond();
    }
    // The pickers' tick of a new second, which writes the fields held for it: one a
    // second before the clock's, then the clock's, so that the pickers show the clock
    // as before.
    void tickAtANewSecond()
    {
        tickAt = clock->addSecs(-1);
        WindowDriver(*w).tick(QStringLiteral("Timer3"));
        tickAt = clock;
        WindowDriver(*w).tick(QStringLiteral("Timer3"));
        tickAt.reset();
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

private:
    std::optional<QDateTime> tickAt;  // the clock during the fixture's own tick
};
