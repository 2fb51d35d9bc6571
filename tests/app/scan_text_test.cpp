// Gathering scanner input into codes and reading a code as a meter number.
#include "app/scan_text.h"
#include <gtest/gtest.h>

namespace {

// One parameter case: the pieces are fed one after another into the same ScanText, as the port
// delivers them, and codes and rest are checked after the last piece.
struct Deliveries {
    const char* name;
    QList<QByteArray> pieces;
    QStringList codes;  // every code completed, in order
    QString rest;       // ScanText after the last piece
};

class TakeScans : public testing::TestWithParam<Deliveries> {};

TEST_P(TakeScans, GivesTheCodesOfEveryLineEnd)
{
    const Deliveries& c = GetParam();
    QString scanText;
    QStringList codes;
    // The pieces share one scanText, so a code split across deliveries, or a CR whose LF comes in
    // the next piece, still gives one code each: "12345\r" then "\n678\r" gives "12345" and "678",
    // with no empty code from the lone LF.
    for (const QByteArray& piece : c.pieces)
        codes += takeScans(scanText, piece);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(scanText, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    ScannerInput, TakeScans,
    testing::Values(
        Deliveries{"Cr", {"12345\r"}, {"12345"}, ""},
        Deliveries{"Lf", {"12345\n"}, {"12345"}, ""},
        Deliveries{"CrLfTogether", {"12345\r\n", "678\r\n"}, {"12345", "678"}, ""},
        Deliveries{"CrLfApart", {"12345\r", "\n", "678\r", "\n"}, {"12345", "678"}, ""},
        Deliveries{"LfStartsTheNextDelivery", {"12345\r", "\n678\r"}, {"12345", "678"}, ""},
        Deliveries{"InPieces", {"12", "34", "5", "\r"}, {"12345"}, ""},
        Deliveries{"UnfinishedIsKept", {"123\r45"}, {"123"}, "45"},
        Deliveries{"TwoCodesInOneDelivery", {"1\r2\r"}, {"1", "2"}, ""},
        Deliveries{"BlanksAndControlsAroundTrimmed", {" \x02" "42\t \r"}, {"42"}, ""},
        Deliveries{"EmptyLinesDropped", {"\r\n\r\n \r"}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TakeScans, NoiseWithoutLineEndIsCapped)
{
    QString scanText;
    // A hundred deliveries of 50 'x', 5000 characters in all, with no line end: none gives a code,
    // and the kept text stops growing at ScanTextLimit.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(takeScans(scanText, QByteArray(50, 'x')).isEmpty());
    EXPECT_EQ(scanText.size(), ScanTextLimit);
    // The kept noise ends as a code of its own at the next line end; the code after
    // it comes whole.
    EXPECT_EQ(takeScans(scanText, "\r777\r"), (QStringList{QString(ScanTextLimit, u'x'), "777"}));
}

// The expected result pairs the verdict with the value read; the value is 0 whenever the verdict
// is not Number.
struct NumberCase {
    const char* code;
    ScanNumber expected;
};

class ReadScanNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ReadScanNumber, OnlyDecimalDigitsInRangeAreANumber)
{
    EXPECT_EQ(readScanNumber(QString::fromLatin1(GetParam().code)), GetParam().expected) << GetParam().code;
}

// Leading zeros are accepted ("0001" reads as 1), but zero itself is not a number; 131071 is the
// largest accepted, and a sign, blank, letter or line break makes the code NotNumber.
INSTANTIATE_TEST_SUITE_P(
    ScannerInput, ReadScanNumber,
    testing::Values(NumberCase{"12345", {ScanNumber::Number, 12345}}, NumberCase{"0", {ScanNumber::NotNumber, 0}},
                    NumberCase{"000", {ScanNumber::NotNumber, 0}}, NumberCase{"0001", {ScanNumber::Number, 1}},
                    NumberCase{"000131071", {ScanNumber::Number, 131071}},
                    NumberCase{"131072", {ScanNumber::AboveRange, 0}},
                    NumberCase{"99999999999999999999", {ScanNumber::AboveRange, 0}},
                    NumberCase{"12a45", {ScanNumber::NotNumber, 0}}, NumberCase{"-5", {ScanNumber::NotNumber, 0}},
                    NumberCase{"+5", {ScanNumber::NotNumber, 0}}, NumberCase{"12 34", {ScanNumber::NotNumber, 0}},
                    NumberCase{"11111\n22222", {ScanNumber::NotNumber, 0}}, NumberCase{"", {ScanNumber::NotNumber, 0}}));

TEST(ScanRejectText, ShowsWhatWasReceived)
{
    // An accepted code gives an empty text; a control byte is shown escaped as \x01 inside «», and
    // a number above range names the limit.
    EXPECT_TRUE(scanRejectText("5", readScanNumber("5")).isEmpty());
    const QString notNumber = scanRejectText("1\x01" "2", readScanNumber("1\x01" "2"));
    EXPECT_TRUE(notNumber.contains(QStringLiteral("«1\\x012»"))) << notNumber.toStdString();
    EXPECT_TRUE(scanRejectText("200000", readScanNumber("200000")).contains("200000 больше 131071"));
}

} // namespace
