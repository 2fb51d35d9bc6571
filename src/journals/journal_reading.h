#pragma once
// Reading the meter's two journals, a part beside the meter session: it queues every
// request of a journal behind the request in progress on the session's line, decodes
// the replies the session passes on into the journal tables, and says what changed.
// It needs no widget: the window shows the tables, the chart and the gauges.
#include "journals/journal_export.h"
#include <QDate>
#include <QObject>
#include <cstdint>
#include <functional>

class MeterSession;

class JournalReading : public QObject {
    Q_OBJECT
public:
    // `today`: the workstation's date, whose year the consumption journal's records
    // (which carry none) are shown in.
    JournalReading(MeterSession& session, std::function<QDate()> today, QObject* parent = nullptr);

    // Queues the twelve months of the annual journal and empties their rows; the
    // journal is the meter's on the line. Nothing is queued while it cannot start.
    void readAnnual();
    // Queues the pages of the consumption journal; its table keeps only its titles.
    void readConsumption();
    // A reading can start: no write is under way (journal requests queued behind it
    // would decide its outcome) and none of that journal's requests is queued or on
    // the line (it would be read twice).
    bool canReadAnnual() const;
    bool canReadConsumption() const;

    // The journals as the replies gave them, row 0 their titles: the annual journal one
    // row a month, the consumption journal one row a record. The export and the chart
    // take these values; the page only shows them.
    const JournalTable& annual() const { return annual_; }
    const JournalTable& consumption() const { return consumption_; }
    // The number of the meter each journal was read from (0: none read yet).
    std::uint32_t annualNumber() const { return annualNumber_; }
    std::uint32_t consumptionNumber() const { return consumptionNumber_; }

signals:
    // A reading of the annual journal was queued: rows 1 to 12 hold no values.
    void annualStarted();
    // A month's reply wrote row `row`: its column 0, and with `values` columns 1 to 4.
    void annualRowChanged(int row, bool values);
    void annualProgress(int months);
    // A reading of the consumption journal was queued: the table holds its titles only.
    void consumptionStarted();
    // A page's reply brought a record (page, record, time, energies, working time).
    void consumptionRecordAdded(const QStringList& record);
    void consumptionProgress(int page);
    // A decoder's warning, for the terminal log.
    void warning(const QString& line);

private:
    void annualReply(const QByteArray& reply);
    void consumptionReply(const QByteArray& reply);
    // True while requests of the journal with this function code are queued or on the line.
    bool reading(std::uint8_t code) const;

    MeterSession& session_;
    std::function<QDate()> today_;
    JournalTable annual_;
    JournalTable consumption_;
    std::uint32_t annualNumber_ = 0;
    std::uint32_t consumptionNumber_ = 0;
};
