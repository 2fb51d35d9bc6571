#pragma once
// EVaCommError: every failure of the serial port component. The message names the
// failed step and carries the system's error number and text where the step has them.
#include <QString>
#include <stdexcept>

class EVaCommError : public std::runtime_error {
public:
    explicit EVaCommError(const QString& message, int systemError = 0)
        : std::runtime_error(message.toStdString()), message_(message), systemError_(systemError)
    {
    }
    QString Message() const { return message_; }
    // The system's error number behind the failure (errno); 0 when there is none.
    int SystemError() const { return systemError_; }

private:
    QString message_;
    int systemError_ = 0;
};

// Fills a message pattern printf-style, but safely: each "%d" or "%s" takes the next
// argument as text, "%%" gives "%", and anything else is copied as it stands. Missing
// arguments leave the placeholder empty; surplus ones are ignored.
QString fillCommMessage(const QString& pattern, const QStringList& args);

// The step's text filled with the error number and the system's text for it, as in
// "Error writing dcb (%d), %s" -> "Error writing dcb (5), Input/output error".
QString commErrorText(const QString& pattern, int err);

// Throws EVaCommError with commErrorText(pattern, err).
[[noreturn]] void raiseCommError(const QString& pattern, int err);
