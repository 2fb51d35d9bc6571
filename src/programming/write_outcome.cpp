/*
 * Turns request codes and exchange failures into the texts shown when a write stops. A failure is
 * phrased with the name of the request it hit. The codes the meter acknowledged give the sentence
 * on what it already holds. writeCodesOf picks out of a frame list only the codes that change the
 * meter, so those can be named too.
 */
#include "programming/write_outcome.h"
#include "link/frame.h"
#include <QStringList>

QString writeRequestName(std::uint8_t code)
{
    switch (code) {
    case FnIdentification: return QStringLiteral("идентификация счетчика");
    case FnReadNumber: return QStringLiteral("чтение заводского номера");
    case FnReadCounters: return QStringLiteral("чтение счетчика работы");
    case FnAccessPassword: return QStringLiteral("пароль для доступа");
    case FnWriteClock: return QStringLiteral("время и дата");
    case FnNewPassword: return QStringLiteral("новый пароль");
    case FnWriteNumber: return QStringLiteral("заводской номер");
    case FnWritePlcAddress: return QStringLiteral("группа и адрес PLC-модема");
    case FnWriteCorrection: return QStringLiteral("суточная коррекция");
    case FnWriteSchedule: return QStringLiteral("расписание");
    case FnWriteBilling: return QStringLiteral("расчетный день и час");
    case FnWriteDisplay: return QStringLiteral("индикация");
    case FnResetBilling: return QStringLiteral("сброс показаний на расч. день и час");
    case FnWriteRoute: return QStringLiteral("маршрут ретрансляции");
    case FnReadClock: return QStringLiteral("чтение часов");
    case FnReadCorrection: return QStringLiteral("чтение суточной коррекции");
    case FnReadSchedule: return QStringLiteral("чтение расписания");
    case FnReadPlcAddress: return QStringLiteral("чтение адреса PLC-модема");
    case FnReadDisplay: return QStringLiteral("чтение индикации");
    case FnReadReadings: return QStringLiteral("чтение показаний");
    case FnReadRoute: return QStringLiteral("чтение маршрута");
    case FnReadBilling: return QStringLiteral("чтение расчетного дня и часа");
    case FnReadAnnualJournal: return QStringLiteral("чтение годового журнала");
    case FnReadConsumptionJournal: return QStringLiteral("чтение журнала потребления");
    // An unknown code falls back to a generic name with its decimal value, so every code gets a
    // text.
    default: return QStringLiteral("запрос с кодом %1").arg(code);
    }
}

QString writeFailureStatus(const ExchangeFailure& failure)
{
    // The name goes in guillemets, e.g. «новый пароль», inside every status sentence.
    const QString request = QStringLiteral("«%1»").arg(writeRequestName(failure.code));
    switch (failure.kind) {
    case ExchangeFailure::Kind::Refused:
        // Refused and Faulty add the failure's text in parentheses. TimedOut, PortLost and
        // Disconnected use only the name.
        return QStringLiteral("счетчик отказал на запросе %1 (%2)").arg(request, failure.text);
    case ExchangeFailure::Kind::Faulty:
        return QStringLiteral("неверный ответ счетчика на запрос %1 (%2)").arg(request, failure.text);
    case ExchangeFailure::Kind::TimedOut:
        return QStringLiteral("счетчик не ответил на запрос %1").arg(request);
    case ExchangeFailure::Kind::PortLost:
        return QStringLiteral("порт потерян во время запроса %1").arg(request);
    case ExchangeFailure::Kind::Disconnected:
        return QStringLiteral("связь разорвана во время запроса %1").arg(request);
    case ExchangeFailure::Kind::NumberUnknown:
        return QStringLiteral("заводской номер счетчика не известен (не считан или сброшен), поэтому запрос %1 "
                              "не отправлен; повторите запись")
            .arg(request);
    case ExchangeFailure::Kind::MeterReplaced:
        // Here failure.text names the other meter and comes before the request name, which sets
        // the order of the arguments.
        return QStringLiteral("на линии уже другой счетчик (%1), поэтому запрос %2 не отправлен и в него ничего не "
                              "записано")
            .arg(failure.text, request);
    }
    // Reached only for a kind value outside the enumerators, which gives an empty text.
    return {};
}

QString writeFailureReason(const ExchangeFailure& failure)
{
    // Makes the status a whole sentence, with "Причина: " before it and a full stop after it.
    return QStringLiteral("Причина: ") + writeFailureStatus(failure) + QLatin1Char('.');
}

QString writtenBeforeFailure(const QList<std::uint8_t>& acknowledgedCodes)
{
    // An empty list gives the sentence that nothing was written before the error.
    if (acknowledgedCodes.isEmpty())
        return QStringLiteral("До ошибки в счетчик ничего не записано.");
    QStringList names;
    // The names keep the order of acknowledgedCodes, duplicates included.
    for (std::uint8_t code : acknowledgedCodes)
        names << writeRequestName(code);
    return QStringLiteral("До ошибки счетчик уже принял и хранит: %1.").arg(names.join(QStringLiteral(", ")));
}

QList<std::uint8_t> writeCodesOf(const QList<QByteArray>& frames)
{
    QList<std::uint8_t> codes;
    for (const QByteArray& frame : frames) {
        // An empty frame carries no code and is skipped.
        if (frame.isEmpty())
            continue;
        // Only the write codes, the reset and the new password count. Reads, including the
        // preamble's number and counter reads, and the access password are dropped.
        switch (const auto code = std::uint8_t(frame[0])) {
        case FnWriteNumber: case FnWriteClock: case FnWriteCorrection: case FnWriteSchedule: case FnWritePlcAddress:
        case FnWriteDisplay: case FnWriteRoute: case FnWriteBilling: case FnResetBilling: case FnNewPassword:
            codes.append(code);
            break;
        default:
            break;
        }
    }
    return codes;
}

QString writeRequestNames(const QList<std::uint8_t>& codes)
{
    QStringList names;
    for (std::uint8_t code : codes)
        names << writeRequestName(code);
    // Unlike writtenBeforeFailure, an empty list gives an empty text here.
    return names.join(QStringLiteral(", "));
}
