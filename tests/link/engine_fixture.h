#pragma once
// A scripted port and a recording host for driving the exchange engine by hand:
// the tests call the timer and port handlers themselves, so no timing is involved.
#include "link/exchange_engine.h"
#include "link/frame.h"
#include "link/meter_port.h"
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

struct ScriptedPort : MeterPort {
    bool active = true;
    bool mark = true;
    bool failWrites = false;
    std::vector<std::pair<char, bool>> line;  // every byte with its parity (true = mark)
    QByteArray incoming;

    bool isActive() const override { return active; }
    void setMarkParity(bool m) override { mark = m; }
    bool writeText(const QByteArray& bytes) override
    {
        if (failWrites)
            throw std::runtime_error("write failed");
        for (char b : bytes)
            line.emplace_back(b, mark);
        return true;
    }
    QByteArray readText() override { return std::exchange(incoming, {}); }
    int baud = 4800;
    int baudRate() const override { return baud; }
    QList<int> expected;  // every expectBytes call
    void expectBytes(int count) override { expected << count; }

    // A port that writes the rest of a request after the pause itself: the test says
    // when it goes out.
    bool writesRestItself = false;
    QByteArray laterRest;
    int laterPauseMs = 0;
    bool writeRestLater(const QByteArray& rest, int pauseMs) override
    {
        if (!writesRestItself)
            return false;
        laterRest = rest;
        laterPauseMs = pauseMs;
        return true;
    }
    bool restPending() const override { return !laterRest.isEmpty() || !laterRequest.isEmpty(); }
    void dropRest() override
    {
        laterRest.clear();
        laterRequest.clear();
    }
    void restGoesOut()
    {
        for (char b : std::exchange(laterRest, {}))
            line.emplace_back(b, false);
    }

    // A port that sends whole requests at their time itself: the test says when the
    // code byte goes out, and then when the rest does.
    bool sendsItself = false;
    QByteArray laterRequest;
    int laterDelayMs = 0;
    bool sendLater(const QByteArray& request, int delayMs, int pauseMs) override
    {
        if (!sendsItself)
            return false;
        laterRequest = request;
        laterDelayMs = delayMs;
        laterPauseMs = pauseMs;
        return true;
    }
    bool takeBackSend() override { return !std::exchange(laterRequest, {}).isEmpty(); }
    void codeByteGoesOut()
    {
        line.emplace_back(laterRequest[0], true);
        laterRest = std::exchange(laterRequest, {}).mid(1);
    }

    // The frames sent so far, split at each mark-parity byte.
    QList<QByteArray> frames() const
    {
        QList<QByteArray> out;
        for (const auto& [b, m] : line) {
            if (m || out.isEmpty())
                out.append(QByteArray());
            out.last().append(b);
        }
        return out;
    }
};

struct RecordingHost : ExchangeHost {
    bool connected = true;
    bool terminal = true;
    QStringList log;
    QString panels[2];
    bool settingEnabled = false;
    QStringList events;  // indicator, box, logged write, clear
    QList<ExchangeFailure> failures;
    QList<bool> answering;  // meterAnswering calls
    // Runs while the failure box is open, as the events a real modal box lets through.
    std::function<void()> whileBoxIsOpen;

    bool isConnected() const override { return connected; }
    bool terminalEnabled() const override { return terminal; }
    void appendLogLine(const QString& line) override { log << line; }
    // What the status bar's two panels would show.
    void requestsCounted(int sent) override { panels[0] = QString::number(sent); }
    void lineBreak(bool received) override { panels[1] = received ? QStringLiteral("Break received") : QString(); }
    void meterHeard(bool e) override { settingEnabled = e; }
    void writeOutcome(bool success) override { events << (success ? "green" : "red"); }
    void writeOutcomeOver() override { events << "hide"; }
    void settingsWriteFailed() override
    {
        events << "failure box";
        if (whileBoxIsOpen)
            whileBoxIsOpen();
    }
    void logFinishedWrite() override { events << "logged"; }
    void clearMeterData() override { events << "clear"; }
    void exchangeFailed(const ExchangeFailure& failure) override
    {
        failures << failure;
        events << "failed";
    }
    void meterAnswering(bool a) override { answering << a; }
    // The clock's send, ms from now, each time it is timed (first to last); -1 when
    // the list runs out: sent as queued.
    QList<int> clockWaits;
    int refreshClock(QByteArray&, int, double) override { return clockWaits.isEmpty() ? -1 : clockWaits.takeFirst(); }
    bool passwordBuildable = true;  // false: the meter's number is not known
    bool refreshPassword(QByteArray& request) override
    {
        if (!passwordBuildable)
            return false;
        request.truncate(2);
        request.append(QByteArray("\x01\x02\x03\x04\x05\x06", 6));
        AppendCrc(request);
        return true;
    }
};

struct EngineFixture {
    ScriptedPort port;
    RecordingHost host;
    ExchangeEngine engine{host, port};

    EngineFixture()
    {
        engine.setParityPauseMs(0);
        engine.setLogsTraffic(true);  // engineering mode: the traffic in the log
    }

    // Sends the request at the head (one tick of Timer1) and returns it.
    QByteArray send()
    {
        const auto before = port.frames().size();
        engine.Timer1Timer();
        const auto frames = port.frames();
        return frames.size() > before ? frames.last() : QByteArray();
    }
    // Delivers bytes from the meter.
    void receive(const QByteArray& bytes)
    {
        port.incoming += bytes;
        engine.VaComm1RxChar();
    }
    // Connects and has the identification answered, then queues a settings write of
    // `frames` and lets the poll request queued before it be sent and answered: the
    // write's first request is next.
    void queueWriteAfterAPoll(std::initializer_list<QByteArray> frames)
    {
        engine.startAfterConnect();
        send();
        answer();
        engine.setWriteInProgress(true);
        for (const QByteArray& frame : frames)
            engine.queue(frame);
        send();
        answer();
    }
    // Answers the request in flight with a valid reply carrying `payload`.
    void answer(const QByteArray& payload = {})
    {
        receive(buildRequest(static_cast<std::uint8_t>(engine.request()[0]), payload));
    }
};
