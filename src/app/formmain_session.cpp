// The window observes the meter session: what the session decoded goes onto the pages,
// and the session's requests of its operator (the terminal log's switch, the "Не
// считывать" boxes, the password fields) are answered from them.
#include "app/formmain.h"
#include "app/set_if_changed.h"
#include "link/frame.h"
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>

// The window as the session's operator: the session asks, the pages answer.
class TFormMain::Operator : public SessionOperator {
public:
    explicit Operator(TFormMain& w) : w_(w) {}
    bool terminalEnabled() const override { return w_.terminalEnabled(); }
    bool readsSchedule() const override { return w_.setupPage().readsSchedule(); }
    bool readsDisplaySet() const override { return w_.setupPage().readsDisplaySet(); }
    bool measuresDrift() const override { return w_.recorder->measuresDrift(); }
    bool verifiesWrites() const override { return w_.modes().VerifyWrites; }
    QDateTime now() const override { return w_.seams().now(); }
    void refreshPassword(QByteArray& request) override { w_.RefreshPasswordFrame(request); }

private:
    TFormMain& w_;
};

MeterSession& TFormMain::session()
{
    return *session_;
}

const MeterSession& TFormMain::session() const
{
    return *session_;
}

void TFormMain::createSession()
{
    operator_ = std::make_unique<Operator>(*this);
    session_ = std::make_unique<MeterSession>(*operator_);
    journals_ = std::make_unique<JournalReading>(*session_, [this] { return seams().now().date(); });
}

void TFormMain::ObserveSession()
{
    MeterSession* s = session_.get();
    const MeterData& m = s->data();
    // The engine's requests of its host.
    connect(s, &MeterSession::logLine, this, &TFormMain::appendLogLine);
    connect(s, &MeterSession::requestsSent, this, [this](int count) { setStatusPanel(0, QString::number(count)); });
    connect(s, &MeterSession::lineBreakChanged, this,
            [this](bool received) { setStatusPanel(1, received ? QStringLiteral("Break received") : QString()); });
    // F12 only while the meter is heard; a write's outcome as the indicator's colour.
    connect(s, &MeterSession::writePossible, this, &TFormMain::setSettingEnabled);
    connect(s, &MeterSession::writeOutcomeStands, this, &TFormMain::showIndicator);
    connect(s, &MeterSession::writeOutcomeEnds, this, &TFormMain::hideIndicator);
    connect(s, &MeterSession::pollingStarts, this, [this] { logPage().clear(); });
    connect(s, &MeterSession::writeFinished, this, &TFormMain::recordFinishedWrite);
    connect(s, &MeterSession::writeFailed, this, &TFormMain::showWriteFailure);
    connect(s, &MeterSession::writeStatusChanged, this, &TFormMain::showWriteStatus);
    connect(s, &MeterSession::answeringChanged, this, &TFormMain::meterAnswering);
    connect(s, &MeterSession::queueChange, this, &TFormMain::updateJournalButtons);

    // The meter's data onto the pages.
    SetupPage* setup = &setupPage();
    connect(s, &MeterSession::meterDataCleared, this, &TFormMain::showMeterDataCleared);
    connect(s, &MeterSession::identityChanged, this, [setup, &m] { setup->showIdentity(m); });
    connect(s, &MeterSession::numberRead, this, [this, setup](std::uint32_t number) {
        // LastSettingTime for the number now shown. A failing query must not stop the
        // rest of the reply's handling: the date is then unknown, so no drift is
        // measured against another meter's date.
        if (setup->showNumber(number))
            fetchLastProgramming(static_cast<int>(number));
    });
    connect(s, &MeterSession::clockRead, this, [this, setup, &m] { setup->showClock(m, tickedTexts_); });
    connect(s, &MeterSession::statusChanged, this, [setup, &m] { setup->showStatus(m); });
    connect(s, &MeterSession::correctionRead, this, [setup, &m] { setup->showCorrection(*m.correction); });
    connect(s, &MeterSession::scheduleRead, this, [setup, &m] { setup->showSchedule(*m.schedule); });
    connect(s, &MeterSession::plcAddressRead, this, [this, &m] {
        plcPage().showAddress(m.plcAddress->group, m.plcAddress->address);
    });
    connect(s, &MeterSession::displaySetRead, this, [setup, &m] { setup->showDisplaySet(*m.displaySet); });
    connect(s, &MeterSession::readingsRead, this, [setup, &m] { setup->showReadings(*m.readings); });
    connect(s, &MeterSession::countersRead, this, [this, setup, &m] { setup->showCounters(*m.counters, tickedTexts_); });
    connect(s, &MeterSession::billingRead, this, [setup, &m] { setup->showBilling(*m.billing); });
    connect(s, &MeterSession::routeRead, this,
            [this, &m](int index) { plcPage().showRoute(index, *m.routes[std::size_t(index)]); });
    connect(s, &MeterSession::writeAcknowledged, this, [this](std::uint8_t code) {
        if (code == FnNewPassword)
            PasswordReply();
    });
    WireJournals();
}
