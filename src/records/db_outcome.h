#pragma once
// Results of database operations: success, or the engine's message text that the
// callers show after their own prefix ("Ошибка записи в БД: ") or alone.
#include <QString>
#include <optional>
#include <utility>

class DbStatus {
public:
    static DbStatus success() { return DbStatus(); }
    // `code`: the engine's own code of the failure (PostgreSQL's SQLSTATE, SQLite's
    // result code, SQL Server's error number), for callers that tell failures apart.
    static DbStatus failure(QString message, QString code = {})
    {
        DbStatus status;
        status.error_ = message.isEmpty() ? QStringLiteral("неизвестная ошибка БД") : std::move(message);
        status.code_ = std::move(code);
        return status;
    }
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    const QString& code() const { return code_; }

private:
    QString error_;
    QString code_;
};

// A value, or the failure that prevented it.
template <class T>
class DbOutcome {
public:
    DbOutcome(T value) : value_(std::move(value)) {}
    DbOutcome(DbStatus failure)
        : error_(failure.ok() ? QStringLiteral("неизвестная ошибка БД") : failure.error()), code_(failure.code())
    {
    }

    bool ok() const { return value_.has_value(); }
    const QString& error() const { return error_; }
    DbStatus status() const { return ok() ? DbStatus::success() : DbStatus::failure(error_, code_); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }

private:
    std::optional<T> value_;
    QString error_;
    QString code_;
};
