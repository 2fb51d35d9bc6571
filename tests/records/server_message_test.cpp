// The server's message as a box shows it: what happened and its detail, without the
// severity word, the statement's context and position, and the codes behind them.
#include "records/server_message.h"
#include <gtest/gtest.h>

TEST(ServerMessage, KeepsTheDiagnosisAndDetailDropsContextPositionAndCodes)
{
    const struct {
        const char* engine;
        const char* box;
    } cases[] = {
        {"ERROR:  cached plan must not change result type\n(0A000)", "cached plan must not change result type"},
        {"ERROR:  duplicate key value violates unique constraint \"set_dm_number\"\n"
         "DETAIL:  Key (plm_number)=(777) already exists.\n"
         "CONTEXT:  SQL statement \"INSERT INTO audit VALUES (1)\"\nPL/pgSQL function log_op() line 3 at SQL statement\n"
         "QPSQL: Unable to create query",
         "duplicate key value violates unique constraint \"set_dm_number\"\nDETAIL:  Key (plm_number)=(777) already exists."},
        {"ОШИБКА:  целое вне диапазона\nСТРОКА 1: INSERT INTO t VALUES (4294967295)\n                              ^",
         "целое вне диапазона"},
        {"UNIQUE constraint failed: set_dm.plm_number Unable to fetch row", "UNIQUE constraint failed: set_dm.plm_number Unable to fetch row"},
        {"  \n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverMessageForBox(QString::fromUtf8(c.engine)), QString::fromUtf8(c.box)) << c.engine;
}
