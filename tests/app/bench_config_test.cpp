// The bench's positions as the configuration names them.
#include "app/bench/bench_config.h"
#include <gtest/gtest.h>

namespace {

// COM7 shares its device with COM3, so the table can test one device named under two port names.
const QList<PortEntry> Ports = {
    {QStringLiteral("COM1"), 1, QStringLiteral("/dev/ttyS0")},
    {QStringLiteral("COM3"), 3, QStringLiteral("/dev/ttyUSB0")},
    {QStringLiteral("COM4"), 4, QStringLiteral("/dev/ttyUSB1")},
    {QStringLiteral("COM7"), 7, QStringLiteral("/dev/ttyUSB0")},  // the same device as COM3
};

struct PositionsCase {
    const char* value;
    QStringList names;
    QStringList paths;
    // True where the position is expected to carry a problem text; the wording itself is not
    // compared.
    QList<bool> problems;
};

class BenchPositions : public testing::TestWithParam<PositionsCase> {};

TEST_P(BenchPositions, NamesDevicesAndProblemsInOrder)
{
    const PositionsCase& c = GetParam();
    const QList<BenchPositionConfig> positions = parseBenchPositions(QString::fromUtf8(c.value), Ports);
    // Checked first so that the loop below may index the expected lists.
    ASSERT_EQ(positions.size(), c.names.size());
    for (int i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(positions[i].portName, c.names[i]) << i;
        EXPECT_EQ(positions[i].devicePath, c.paths[i]) << i;
        EXPECT_EQ(!positions[i].problem.isEmpty(), c.problems[i]) << i << positions[i].problem.toStdString();
    }
}

// An empty value, or one of only blanks and commas, gives no positions. The last case shows that a
// position with a problem is still kept in the list, and that a name missing from Ports gets an
// empty path.
INSTANTIATE_TEST_SUITE_P(
    Table, BenchPositions,
    testing::Values(
        PositionsCase{"", {}, {}, {}},
        PositionsCase{" , ,", {}, {}, {}},
        PositionsCase{"COM3,COM4", {"COM3", "COM4"}, {"/dev/ttyUSB0", "/dev/ttyUSB1"}, {false, false}},
        // Blanks around names, any case, the configured order kept.
        PositionsCase{" com4 , COM1 ,", {"com4", "COM1"}, {"/dev/ttyUSB1", "/dev/ttyS0"}, {false, false}},
        // A name without a port, and one device named twice: only the later one fails.
        PositionsCase{"COM9,COM3,COM7,COM3",
                      {"COM9", "COM3", "COM7", "COM3"},
                      {"", "/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"},
                      {true, false, true, true}}));

TEST(BenchPositionsText, SaysWhatToFix)
{
    const QList<BenchPositionConfig> positions = parseBenchPositions(QStringLiteral("COM9"), Ports);
    ASSERT_EQ(positions.size(), 1);
    // The problem text names both the unknown port and the section where it would be configured.
    EXPECT_TRUE(positions[0].problem.contains(QStringLiteral("COM9")));
    EXPECT_TRUE(positions[0].problem.contains(QStringLiteral("[Ports]")));
}

} // namespace
