#pragma once
// A started main window, connected as far as the engine is concerned, on a port that
// answers what the test tells it; exports go to a temporary folder and the desktop's
// side is recorded instead of launched.
#include "page_drivers.h"
#include "link/frame.h"
#include "test_support.h"
#include "window_fixture.h"
#include <cstdint>
#include <vector>
#include "window_driver.h"

// Little-endian 32-bit fields of a reply payload.
inline QByteArray le32(std::int32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return b;
}

// A month entry of the annual journal: year byte, three energies, working time.
inline QByteArray annualReply(int month, std::uint8_t year, std::int32_t e1, std::int32_t e2, std::int32_t e3,
                              std::int32_t seconds)
{
    QByteArray p;
    p.append(static_cast<char>(month));
    p.append(static_cast<char>(year));
    p += le32(e1) + le32(e2) + le32(e3) + le32(seconds);
    return buildRequest(FnReadAnnualJournal, p);
}

// A record of the consumption journal; minute, hour, day, month as BCD bytes.
inline QByteArray consumptionReply(int page, int record, const char* minuteHourDayMonthHex, std::int32_t e1,
                                   std::int32_t e2, std::int32_t e3, std::int32_t seconds)
{
    QByteArray p;
    p.append(static_cast<char>(page));
    p.append(static_cast<char>(record));
    p += QByteArray::fromHex(QByteArray(minuteHourDayMonthHex).replace(' ', ""));
    p += le32(e1) + le32(e2) + le32(e3) + le32(seconds);
    return buildRequest(FnReadConsumptionJournal, p);
}

struct JournalWindow : WindowFixture {
    struct ScriptPort : MeterPort {
        QByteArray incoming;
        std::vector<QByteArray> written;
        bool isActive() const override { return true; }
        void setMarkParity(bool) override {}
        bool writeText(const QByteArray& bytes) override
        {
            written.push_back(bytes);
            return true;
        }
        QByteArray readText() override { return std::exchange(incoming, {}); }
    };

    std::unique_ptr<TFormMain> w = start();
    const WindowDriver d{*w};
    ScriptPort* port = nullptr;
    QStringList opened;         // workbooks handed to the desktop
    QStringList askedToSave;    // suggested paths of the save question
    bool desktopHasSpreadsheets = true;
    QString saveAnswer;         // the operator's choice in the save question

    JournalWindow()
    {
        auto p = std::make_unique<ScriptPort>();
        port = p.get();
        w->session().setPort(std::move(p));
        w->session().engine().setParityPauseMs(0);
        d.action("ActionDisconnect")->setEnabled(true);  // connected, as far as the engine is concerned
        w->session().setConnected(true);
        d.action("ActionConnect")->setEnabled(false);
        logPage(*w).CheckBox_Terminal->setChecked(true);
        logPage(*w).Memo_Terminal->clear();
        clock = QDateTime(QDate(2026, 12, 12), QTime(22, 10, 5));
        journalPage(*w).exporter->setExportDir(dir.filePath(QStringLiteral("exports")));
        journalPage(*w).exporter->desktop().open = [this](const QString& path) {
            opened << path;
            return desktopHasSpreadsheets;
        };
        journalPage(*w).exporter->desktop().askSavePath = [this](const QString& suggested) {
            askedToSave << suggested;
            return saveAnswer;
        };
    }

    // Sends the head of the queue and answers it with `reply`.
    void exchange(const QByteArray& reply)
    {
        w->session().engine().Timer1Timer();
        port->incoming = reply;
        w->session().engine().VaComm1RxChar();
    }
    // The request the engine has in flight or will send next.
    QByteArray head() const { return w->session().engine().commands().isEmpty() ? QByteArray() : w->session().engine().commands().head(); }

    QStringList gridRow(int row) const
    {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << journalPage(*w).GridJour->item(row, c)->text();
        return cells;
    }
    QStringList terminal() const
    {
        const QString text = logPage(*w).Memo_Terminal->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
};
