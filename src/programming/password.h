#pragma once
// The access and new passwords: what goes on the line for codes 20 and 21, the hint
// that shows a field's bytes, and what the reply to code 21 does to the two fields.
#include <QByteArray>
#include <QString>
#include <cstdint>

// The two password fields of the main window.
struct PasswordFields {
    QString LabeledPass2;  // "Пароль для доступа : ", the access password (code 20)
    QString LabeledPass1;  // "Пароль для записи : ", the new password (code 21)
    bool operator==(const PasswordFields&) const = default;
};

inline constexpr int PasswordLength = 6;

// Shown when the operator types a character the meter's code page cannot carry.
extern const QString PasswordCharacterHint;

// A new password must not end with a blank: the log's text column pads with blanks and
// gives the password back without them, and the restore would then program the next
// meter with another password than this one.
bool endsWithBlank(const QString& password);
extern const QString PasswordTrailingBlankHint;

// The six payload bytes of a password request: the text's Windows-1251 bytes (at most
// six, zero-filled), XORed with the meter's number and operating-time counter, so that
// the bytes on the line differ from meter to meter and from minute to minute.
QByteArray scramblePassword(const QString& password, std::uint32_t ReadNumber, std::uint32_t OperatingSeconds);

// Rebuilds a request of code 20 or 21 just before it is sent: the queued copy holds
// zeros, the password goes on the line only in the frame being sent. Other requests
// are left as they are.
void RefreshPasswordFrame(QByteArray& request, const PasswordFields& fields, std::uint32_t ReadNumber,
                          std::uint32_t OperatingSeconds);

// True when the settings write sends a new password (code 21).
bool writesNewPassword(const PasswordFields& fields, bool CheckPassword);

// The fields after the meter accepted code 21: the new password is now the access one.
PasswordFields afterNewPasswordReply(const PasswordFields& fields, bool CheckPassword);

// Hint of a password field: each byte as two upper-case hexadecimal digits and a
// blank, then "00 " for every missing position up to six.
QString passwordHint(const QString& text);
