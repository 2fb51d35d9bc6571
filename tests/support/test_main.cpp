// Test entry point: one QApplication (offscreen unless told otherwise) and Russian
// regional settings, so texts and numbers do not depend on the machine's locale.
#include "pg_test_server.h"
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
// The PostgreSQL server a test program started is stopped when its tests end.
class StopTestPostgres : public ::testing::Environment {
public:
    void TearDown() override { stopTestPostgres(); }
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new StopTestPostgres);
    return RUN_ALL_TESTS();
}
