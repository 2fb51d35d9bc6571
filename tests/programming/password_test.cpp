/*
 * Checks how passwords become frame bytes: each is encoded in Windows-1251, cut or zero-padded to
 * six bytes, and XOR-scrambled with the meter number and a seconds value. RefreshPasswordFrame
 * rewrites the payload of a queued password frame from the fields, and afterNewPasswordReply
 * settles the fields after a new-password reply. The Cp1251 tests check the encoding table, and
 * they compare it with the platform's converter where one exists.
 */
#include "link/frame.h"
#include "programming/cp1251.h"
#include "programming/password.h"
#include "test_support.h"
#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(Password, Scrambling)
{
    // The key repeats the low three bytes of number, low first, and the low two bytes of seconds;
    // for 0x030201 and 0x0504 the six bytes are 01^04, 02^05, 03^04, 01^05, 02^04, 03^05 = 05 07
    // 07 04 06 06.
    struct Case { QString password; std::uint32_t number, seconds; const char* bytes; };
    const Case cases[] = {
        {"123456", 0, 0, "31 32 33 34 35 36"},
        {"ab", 0, 0, "61 62 00 00 00 00"},
        {"", 0, 0, "00 00 00 00 00 00"},
        {"1234567", 0, 0, "31 32 33 34 35 36"},                 // at most six characters
        {"123456", 0x030201, 0, "30 30 30 35 37 35"},           // XOR 01 02 03 01 02 03
        {"", 0xAA030201, 0, "01 02 03 01 02 03"},               // only the low 24 bits
        {"", 0, 0xFFFF0201, "01 02 01 02 01 02"},               // only the low 16 bits
        {"", 0x030201, 0x0504, "05 07 07 04 06 06"},
        {"Пароль", 0, 0, "CF E0 F0 EE EB FC"},                  // Windows-1251 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexText(scramblePassword(c.password, c.number, c.seconds)), QString(c.bytes))
            << c.password.toStdString();
}

TEST(Password, RefreshPasswordFrameTakesTheFieldOfItsCode)
{
    const PasswordFields fields{"111111", "222222"};
    // An access-password frame takes the first field scrambled: "111111" is 31 bytes XOR 01 02 03
    // repeated, giving 30 33 32 30 33 32.
    QByteArray access = buildRequest(FnAccessPassword, QByteArray(6, '\0'));
    RefreshPasswordFrame(access, fields, 0x030201, 0);
    EXPECT_EQ(hexText(access), hexText(buildRequest(FnAccessPassword, hexBytes("30 33 32 30 33 32"))));

    QByteArray fresh = buildRequest(FnNewPassword, QByteArray(6, '\0'));
    RefreshPasswordFrame(fresh, fields, 0, 0);
    EXPECT_EQ(hexText(fresh), hexText(buildRequest(FnNewPassword, "222222")));

    // Refreshing again starts from the cut-back frame, not from the previous payload.
    RefreshPasswordFrame(fresh, fields, 0, 0);
    EXPECT_EQ(hexText(fresh), hexText(buildRequest(FnNewPassword, "222222")));

    // A frame of any other code is left as it was built.
    QByteArray other = buildRequest(FnReadNumber);
    RefreshPasswordFrame(other, fields, 1, 1);
    EXPECT_EQ(hexText(other), hexText(buildRequest(FnReadNumber)));
}

TEST(Password, NewPasswordReplyMovesItIntoTheAccessField)
{
    // When ticked, the access field takes the new password; otherwise both fields stay as they
    // were.
    struct Case { PasswordFields before; bool ticked; PasswordFields after; };
    const Case cases[] = {
        {{"111111", "222222"}, true, {"222222", "222222"}},
        {{"111111", "222222"}, false, {"111111", "222222"}},
        {{"111111", "111111"}, true, {"111111", "111111"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(afterNewPasswordReply(c.before, c.ticked), c.after);
}

TEST(Password, Hint)
{
    // The hint shows the six unscrambled Windows-1251 bytes as hex, each followed by a space,
    // zero-padded like the frame payload.
    EXPECT_EQ(passwordHint(""), QString("00 00 00 00 00 00 "));
    EXPECT_EQ(passwordHint("1a"), QString("31 61 00 00 00 00 "));
    EXPECT_EQ(passwordHint("Пар1ё:"), QString("CF E0 F0 31 B8 3A "));
}

TEST(Cp1251, EncodableTexts)
{
    EXPECT_TRUE(isCp1251Encodable("Abc123!~ ЁёЖж№€"));
    EXPECT_TRUE(isCp1251Encodable(""));
    EXPECT_FALSE(isCp1251Encodable("中"));
    EXPECT_FALSE(isCp1251Encodable("ä"));
    EXPECT_FALSE(isCp1251Encodable(QString::fromUtf8("\xF0\x9F\x98\x80")));  // outside the BMP
    // A character outside the code page is encoded as '?'.
    EXPECT_EQ(toCp1251("aä"), QByteArray("a?"));
}

// Every byte of the upper half against the platform's own converter, where it has one.
TEST(Cp1251, TableAgreesWithThePlatformConverter)
{
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        GTEST_SKIP() << "no windows-1251 converter on this machine";
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (byte == 0x98)
            continue;  // unassigned in the code page
        const QString ch = decoder(QByteArray(1, static_cast<char>(byte)));
        ASSERT_EQ(ch.size(), 1) << byte;
        const auto encoded = cp1251Byte(ch[0]);
        ASSERT_TRUE(encoded.has_value()) << std::hex << byte;
        EXPECT_EQ(static_cast<std::uint8_t>(*encoded), byte);
    }
}
