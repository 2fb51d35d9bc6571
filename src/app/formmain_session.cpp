// The window observes the meter session: what the session decoded goes onto the pages,
// and the session's requests of its operator (the terminal log's switch, the "Не
// считывать" boxes, the password fields) are answered from them.
#include "app/formmain_p.h"
#include "app/set_if_changed.h"
#include "link/frame.h"
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>

// The window as the session's operator: the session asks, the pages answer.
class TFormMain::Private::Operator : public SessionOperator {
public:
    explicit Operator(Private& w) : w_(w) {}
    bool terminalEnabled() const override { return w_.terminalEnabled(); }
    bool readsSchedule() const override { return w_.setupPage().readsSchedule(); }
    bool readsDisplaySet() const override { return w_.setupPage().readsDisplaySet(); }
    bool measuresDrift() const override { return w_.recorder->measuresDrift(); }
    bool verifiesWrites() const override { return w_.modes().VerifyWrites; }
    QDateTime now() const override { return w_.seams().now(); }
    void refreshPassword(QByteArray& request) override { w_.RefreshPasswordFrame(request); }

private:
    Private& w_;
};

void TFormMain::Private::createSession()
{
    operator_ = std::make_unique<Operator>(*this);
    session_ = std::make_unique<MeterSession>(*operator_);
    journals_ = std::make_unique<JournalReading>(*session_, [this] { return seams().now().date(); });
}

void TFormMain::Private::ObserveSession()
{
    MeterSession* s = session_.get();
    const MeterData& m = s->data();
    // The engine's requests of its host.
    QObject::connect(s, &MeterSession::logLine, q, [this](const QString& line) { appendLogLine(line); });
    QObject::connect(s, &MeterSession::requestsSent, q, [this](int count) { setStatusPanel(0, QString::number(count)); });
    QObject::connect(s, &MeterSession::lineBreakChanged, q,
            [this](bool received) { setStatusPanel(1, received ? QStringLiteral("Break received") : QString()); });
    // F12 only while the meter is heard; a write's outcome as the indicator's colour.
    QObject::connect(s, &MeterSession::writePossible, q, [this](bool enabled) { setSettingEnabled(enabled); });
    QObject::connect(s, &MeterSession::writeOutcomeStands, q, [this](bool success) { showIndicator(success); });
    QObject::connect(s, &MeterSession::writeOutcomeEnds, q, [this]() { hideIndicator(); });
    QObject::connect(s, &MeterSession::pollingStarts, q, [this] { logPage().clear(); });
    QObject::connect(s, &MeterSession::writeFinished, q, [this]() { recordFinishedWrite(); });
    QObject::connect(s, &MeterSession::writeFailed, q, [this](const QString& detail) { showWriteFailure(detail); });
    QObject::connect(s, &MeterSession::writeStatusChanged, q, [this]() { showWriteStatus(); });
    QObject::connect(s, &MeterSession::answeringChanged, q, [this](bool answering) { meterAnswering(answering); });
    QObject::connect(s, &MeterSession::queueChange, q, [this]() { updateJournalButtons(); });

    // The meter's data onto the pages.
    SetupPage* setup = &setupPage();
    QObject::connect(s, &MeterSession::meterDataCleared, q, [this]() { showMeterDataCleared(); });
    QObject::connect(s, &MeterSession::identityChanged, q, [setup, &m] { setup->showIdentity(m); });
    QObject::connect(s, &MeterSession::numberRead, q, [this, setup](std::uint32_t number) {
        // LastSettingTime for the number now shown. A failing query must not stop the
        // rest of the reply's handling: the date is then unknown, so no drift is
        // measured against another meter's date.
        if (setup->showNumber(number))
            fetchLastProgramming(static_cast<int>(number));
    });
    QObject::connect(s, &MeterSession::clockRead, q, [this, setup, &m] { setup->showClock(m, tickedTexts_); });
    QObject::connect(s, &MeterSession::statusChanged, q, [setup, &m] { setup->showStatus(m); });
    QObject::connect(s, &MeterSession::correctionRead, q, [setup, &m] { setup->showCorrection(*m.correction); });
    QObject::connect(s, &MeterSession::scheduleRead, q, [setup, &m] { setup->showSchedule(*m.schedule); });
    QObject::connect(s, &MeterSession::plcAddressRead, q, [this, &m] {
        plcPage().showAddress(m.plcAddress->group, m.plcAddress->address);
    });
    QObject::connect(s, &MeterSession::displaySetRead, q, [setup, &m] { setup->showDisplaySet(*m.displaySet); });
    QObject::connect(s, &MeterSession::readingsRead, q, [setup, &m] { setup->showReadings(*m.readings); });
    QObject::connect(s, &MeterSession::countersRead, q, [this, setup, &m] { setup->showCounters(*m.counters, tickedTexts_); });
    QObject::connect(s, &MeterSession::billingRead, q, [setup, &m] { setup->showBilling(*m.billing); });
    QObject::connect(s, &MeterSession::routeRead, q,
            [this, &m](int index) { plcPage().showRoute(index, *m.routes[std::size_t(index)]); });
    QObject::connect(s, &MeterSession::writeAcknowledged, q, [this](std::uint8_t code) {
        if (code == FnNewPassword)
            PasswordReply();
    });
    WireJournals();
}
