// The settings write (F12), the password frame and its reply and the "+" button beside
// the factory number.
#include "app/formmain_p.h"
#include "programming/write_outcome.h"
#include "app/message_presenter.h"
#include "programming/number_proposal.h"
#include "programming/settings_write.h"
#include <QAction>

void TFormMain::Private::WireSettingsWrite()
{
    QObject::connect(&setupPage(), &SetupPage::nextNumberAsked, q, [this] { BitBtn1Click(); });
    // The code-21 reply reaches PasswordReply through the reply handler table.
}

void TFormMain::Private::ActionSettingExecute()
{
    // One write at a time: a second sequence behind the first would end the first
    // one's success check early and log the write twice. Without a connection the
    // engine drops whatever is queued, so nothing is started either.
    if (session_->engine().writeInProgress() || !isConnected())
        return;

    if (const QString refusal = setupPage().passwordRefusal(); !refusal.isEmpty()) {
        presenter().error(QStringLiteral("Ошибка"), refusal);
        return;
    }

    // 1. What the recorder needs first (the server's clock, in production-database mode).
    if (const QString refusal = recorder->prepareWrite(); !refusal.isEmpty()) {
        if (!ending_)  // a stopped program has said why already
            presenter().error(QStringLiteral("Ошибка"), refusal);
        return;
    }

    const SettingsWriteRead read = setupPage().settingsWriteInput();
    if (!read.input) {
        presenter().error(QStringLiteral("Ошибка"), read.error);
        return;
    }

    // 2.-10. The whole sequence in one go; the engine sends it request by request. The
    // session keeps the inputs: editing the page from now on changes neither what is
    // written nor what is recorded.
    writeAsked_ = writeCodesOf(buildSettingsWrite(*read.input));
    session_->startSettingsWrite(*read.input);
}

void TFormMain::Private::RefreshPasswordFrame(QByteArray& request)
{
    // A PLC modem write: the access password as the field holds it now.
    const MeterData& meter = session_->data();
    ::RefreshPasswordFrame(request, setupPage().passwords(), meter.ReadNumber, meter.OperatingSeconds);
}

void TFormMain::Private::PasswordReply()
{
    // The password the meter took is the one the write was started with.
    setupPage().newPasswordTaken(session_->writeInput());
}

void TFormMain::Private::BitBtn1Click()
{
    const ProposalOutcome outcome = recorder->proposeNumber(session_->engine().meterTypeId());
    showNotices(outcome.notices);
    switch (outcome.proposal.kind) {
    case NumberProposal::Kind::NoNumber:
        return;  // nothing to propose, or the query failed: the recorder has said why
    case NumberProposal::Kind::OutOfRange:
        presenter().warning(QStringLiteral("Заводской номер"),
                          QStringLiteral("Следующий номер не помещается в поле номера (от 0 до %1). "
                                         "Номер не изменен.")
                              .arg(FactoryNumberMax));
        return;
    case NumberProposal::Kind::Proposed:
        setupPage().takeProposedNumber(outcome.proposal.number);
        return;
    }
}
