#pragma once
// What the operator is told about a settings or PLC modem write that did not finish:
// which request failed and why, and what the meter had already taken before it.
#include "link/exchange_failure.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// A request in the operator's words ("пароль для доступа", "чтение показаний").
QString writeRequestName(std::uint8_t code);

// Why the write stopped: the request and the meter's refusal, the faulty reply or the
// time-out. One sentence ending in a full stop.
QString writeFailureReason(const ExchangeFailure& failure);

// The settings the meter acknowledged before the failure (they are in the meter now),
// or that none were, as one sentence.
QString writtenBeforeFailure(const QList<std::uint8_t>& acknowledgedCodes);

// The write requests among `frames` (their function codes, in order): what a write
// asks the meter to take.
QList<std::uint8_t> writeCodesOf(const QList<QByteArray>& frames);
// Request names joined with commas ("время и дата, новый пароль").
QString writeRequestNames(const QList<std::uint8_t>& codes);

// The short form for the status bar: the reason without its full stop.
QString writeFailureStatus(const ExchangeFailure& failure);
