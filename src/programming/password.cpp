/*
 * Builds the password bytes sent to the meter and the hints shown beside the password fields.
 * scramblePassword masks the text with the meter's number and operating counter.
 * RefreshPasswordFrame calls it on a queued code 20 or 21 request right before sending, with the
 * values it is given at that moment.
 */
#include "programming/password.h"
#include "link/frame.h"
#include "programming/cp1251.h"

const QString PasswordCharacterHint = QStringLiteral(
    "Пароль может содержать только латинские и русские буквы, цифры и знаки "
    "(кодовая страница Windows-1251)");

const QString PasswordTrailingBlankHint = QStringLiteral(
    "Новый пароль не может оканчиваться пробелом: журнал установок не сохраняет пробелы в конце "
    "пароля. Уберите пробел в конце или поставьте после него другой знак.");

bool endsWithBlank(const QString& password)
{
    return password.endsWith(QLatin1Char(' '));
}

QByteArray scramblePassword(const QString& password, std::uint32_t ReadNumber, std::uint32_t OperatingSeconds)
{
    // The buffer is zero-filled to six bytes, so a shorter password leaves zeros that are still
    // masked below.
    QByteArray p(PasswordLength, '\0');
    const QByteArray text = toCp1251(password.left(PasswordLength));
    for (qsizetype i = 0; i < text.size(); ++i)
        p[i] = text[i];
    // Each of the number's three bytes masks two positions: byte i goes into p[i] and p[i+3].
    for (int i = 0; i < 3; ++i) {
        const char s = static_cast<char>((ReadNumber >> (8 * i)) & 0xFF);
        p[i] ^= s;
        p[i + 3] ^= s;
    }
    // Each of the counter's two low bytes masks three positions, i, i+2 and i+4. Byte 0 covers 0,
    // 2 and 4, and byte 1 covers 1, 3 and 5, so all six get one counter byte.
    for (int i = 0; i < 2; ++i) {
        const char c = static_cast<char>((OperatingSeconds >> (8 * i)) & 0xFF);
        p[i] ^= c;
        p[i + 2] ^= c;
        p[i + 4] ^= c;
    }
    return p;
}

void RefreshPasswordFrame(QByteArray& request, const PasswordFields& fields, std::uint32_t ReadNumber,
                          std::uint32_t OperatingSeconds)
{
    if (request.size() < 2)
        return;
    const auto code = static_cast<std::uint8_t>(request[0]);
    if (code != FnAccessPassword && code != FnNewPassword)
        return;
    const QString& password = code == FnAccessPassword ? fields.LabeledPass2 : fields.LabeledPass1;
    // Drops the queued zero payload and the old checksum and keeps the code and length byte. The
    // scrambled bytes and a fresh checksum are then appended.
    request.truncate(2);
    request.append(scramblePassword(password, ReadNumber, OperatingSeconds));
    AppendCrc(request);
}

bool writesNewPassword(const PasswordFields& fields, bool CheckPassword)
{
    return CheckPassword && fields.LabeledPass1 != fields.LabeledPass2;
}

PasswordFields afterNewPasswordReply(const PasswordFields& fields, bool CheckPassword)
{
    PasswordFields result = fields;
    if (writesNewPassword(fields, CheckPassword))
        result.LabeledPass2 = fields.LabeledPass1;
    return result;
}

QString passwordHint(const QString& text)
{
    QString hint;
    const QByteArray bytes = toCp1251(text);
    for (const char byte : bytes)
        hint += QStringLiteral("%1 ").arg(static_cast<std::uint8_t>(byte), 2, 16, QLatin1Char('0')).toUpper();
    for (qsizetype i = bytes.size(); i < PasswordLength; ++i)
        hint += QStringLiteral("00 ");
    return hint;
}
