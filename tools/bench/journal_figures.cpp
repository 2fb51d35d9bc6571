// A full reading of the consumption journal (69 pages) at 4800 baud against its ideal:
// the exchanges from the request of page 0 complete at the meter to the request that
// follows page 68, each ideally the meter's answer on the line, the 50 ms send timer
// and the 10 ms parity pause (the program's requests cost nothing on a
// pseudo-terminal; see polling_figures.cpp).
#include "app/formmain.h"
#include "bench.h"
#include "journals/journal_replies.h"
#include "link/exchange_engine.h"
#include "link/frame.h"
#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include "window_driver.h"

QList<Figure> journalFigures(BenchSession& session)
{
    const QString name = QStringLiteral("consumption journal / ideal");
    TFormMain& w = session.window();
    QString error;
    if (!WindowDriver(w).action("ActionDisconnect")->isEnabled() && !session.connectMeter(4800, &error))
        return {{name, QStringLiteral("not measured: ") + error, {}}};

    const qsizetype before = session.exchanges().size();
    // The page's controls, found as a user's tools find them.
    w.findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click();
    const QTreeWidget* records = w.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    // Done when the last page is shown and the meter has the request after it.
    qsizetype first = -1, after = -1;
    const auto locate = [&] {
        const QList<MeterExchange> all = session.exchanges();
        first = after = -1;
        for (qsizetype i = before; i < all.size(); ++i) {
            if (all[i].requestCode == FnReadConsumptionJournal) {
                if (first < 0)
                    first = i;
                after = -1;
            } else if (first >= 0 && after < 0) {
                after = i;
            }
        }
        return records->topLevelItemCount() == JournalPageCount && after > first && first >= 0;
    };
    session.run(60000, locate);
    if (!locate())
        return {{name, QStringLiteral("not measured: the reading did not finish"), {}}};

    const QList<MeterExchange> all = session.exchanges();
    double ideal = 0;
    for (qsizetype i = first; i < after; ++i)
        ideal += idealExchangeMs(all[i], session.baud);
    const double measured = all[after].atMs - all[first].atMs;
    return {
        {QStringLiteral("consumption journal, 69 pages, s"), QString::number(measured / 1000.0, 'f', 3), {}},
        {name, QString::number(measured / ideal, 'f', 3), QStringLiteral("<= 1.03")},
    };
}
