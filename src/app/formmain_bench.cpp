// The bench window opened from the main window: its positions from the configuration,
// and the main window's choices, clock and recorder as the bench's host.
#include "app/formmain_p.h"
#include "session/meter_line.h"
#include "app/bench/bench_config.h"
#include "app/bench/bench_log.h"
#include "app/bench/bench_window.h"
#include "app/pages/setup_page.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>

namespace {

// `[Bench] Positions=`: the settings file parses a list of names by itself.
QString benchListValue(QSettings& settings, const QString& key)
{
    // With a comma-separated value QSettings hands back a string list; joining it with commas
    // gives parseBenchPositions the single string it takes either way.
    const QVariant value = settings.value(key);
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
}

// Splits on commas, trims each name and drops empty parts: " Com1, ,Com2" gives Com1 and Com2.
QStringList namesOf(const QString& list)
{
    QStringList names;
    for (const QString& part : list.split(u','))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    return names;
}

} // namespace

void TFormMain::Private::NBenchClick()
{
    // The window is built on the first click; while it exists, a later click only shows and raises
    // it.
    if (!benchWindow_) {
        const auto settings = config().open(false);
        QList<BenchPositionConfig> positions = parseBenchPositions(
            settings ? benchListValue(*settings, QStringLiteral("Bench/Positions")) : QString(), portList_);
        // Without a readable configuration both keys read as empty strings, so no position is off.
        const QStringList off = namesOf(settings ? benchListValue(*settings, QStringLiteral("Bench/Off")) : QString());
        // Matching ignores case: Off=com3 turns off the position on port Com3.
        for (BenchPositionConfig& position : positions)
            position.off = off.contains(position.portName, Qt::CaseInsensitive);
        // Each host call is a lambda over this window, so it reads the setup page, recorder and
        // modes at the moment the bench asks, not when the bench window is built.
        BenchHost host;
        host.readsSchedule = [this] { return setupPage().readsSchedule(); };
        host.readsDisplaySet = [this] { return setupPage().readsDisplaySet(); };
        host.measuresDrift = [this] { return recorder->measuresDrift(); };
        host.verifiesWrites = [this] { return modes().VerifyWrites; };
        host.now = [this] { return seams().now(); };
        host.baudrate = [this] { return line_->baudrate(); };  // the speed chosen for the meter port
        host.settings = [this]() -> SettingsWriteRead {
            // A password refusal wins: the bench gets no settings, only the refusal text.
            if (const QString refusal = setupPage().passwordRefusal(); !refusal.isEmpty())
                return {std::nullopt, refusal};
            return setupPage().settingsWriteInput();
        };
        host.prepareWrite = [this] { return recorder->prepareWrite(); };
        host.lastProgramming = [this](int number, int typeId) -> std::optional<QDateTime> {
            const LastProgramming last = recorder->lastProgramming(number, typeId);
            // A bench holds up no position with a box: what the recorder says goes to the log.
            for (const RecorderNotice& notice : last.notices)
                terminalWarning(notice.text);
            // Only when the recorder reports it asked is a time passed on; otherwise the bench
            // gets nullopt.
            return last.asked ? std::optional<QDateTime>(last.time) : std::nullopt;
        };
        host.record = [this](const MeterSession& position) { return recordBenchWrite(position); };
        host.terminalLine = [this](const QString& line) { terminalWarning(line); };
        host.log = [this](const BenchLogEntry& entry) { return BenchLog(workDir()).append(entry); };
        host.dayCounts = [this](const QDate& day) { return BenchLog(workDir()).countsOf(day); };
        host.newPasswordTaken = [this](const PasswordFields& fields) { setupPage().newPasswordTakenOnBench(fields); };
        host.lockSettings = [this](const QString& why) { setupPage().setLocked(why); };
        host.savePositionsOff = [this](const QStringList& ports) {
            if (const auto settings = config().open(true)) {
                // An empty list removes the key instead of storing an empty value; when the
                // configuration cannot be opened, nothing is saved.
                if (ports.isEmpty())
                    settings->remove(QStringLiteral("Bench/Off"));
                else
                    settings->setValue(QStringLiteral("Bench/Off"), ports.join(u','));
            }
        };
        // The host is moved into the window, so this local copy is not used afterwards.
        benchWindow_ = new BenchWindow(positions, std::move(host), q);
        benchWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    benchWindow_->show();
    benchWindow_->raise();
    benchWindow_->activateWindow();
}
