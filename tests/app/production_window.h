#pragma once
// A main window in production-database mode on a SQLite production database of its
// own (the [Database] group of its configuration names the file), seeded with this
// workstation, operator and plant. Boxes go to a presenter that keeps the event loop
// running for a moment, as a real modal box does. The machine's clock is never set:
// the window's clock setter is a recording one.
#include "app/config_store.h"
#include "app/formmain.h"
#include "app/mode_choice.h"
#include "session/meter_session.h"
#include "app/recording_presenter.h"
#include "records/sql_database.h"
#include "records/sql_schema.h"
#include "setup_page_driver.h"
#include "window_driver.h"
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

class NestedLoopPresenter : public RecordingPresenter {
public:
    void error(const QString& caption, const QString& text) override { show(Kind::Error, caption, text); }
    void warning(const QString& caption, const QString& text) override { show(Kind::Warning, caption, text); }
    void info(const QString& caption, const QString& text) override { show(Kind::Info, caption, text); }

private:
    void show(Kind kind, const QString& caption, const QString& text)
    {
        boxes.append({kind, caption, text});
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

struct ProductionWindow {
    QTemporaryDir dir;
    NestedLoopPresenter presenter;
    std::unique_ptr<SqlConnection> db;
    std::unique_ptr<TFormMain> w;
    QList<QDateTime> clockSettings;  // what the window asked the machine's clock to be
    bool clockAllowed = false;
    int ended = 0;
    // What the window is started with: workstation "ws1", operator "op", the machine's
    // clock set only in clockSettings, the program's end counted. A test changes it
    // before start().
    WindowEnvironment env{.ports = {dir.filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }},
                          .beep = [] {},
                          .setSystemClock =
                              [this](const QDateTime& to) {
                                  clockSettings.append(to);
                                  return clockAllowed;
                              },
                          .endProgram = [this] { ++ended; },
                          .computerName = [] { return QStringLiteral("ws1"); },
                          .userName = [] { return QStringLiteral("op"); }};

    QString dbPath() const { return dir.filePath(QStringLiteral("duzezerezudu.sqlite")); }

    ProductionWindow()
    {
        SqlSettings settings;
        settings.driver = QStringLiteral("QSQLITE");
        settings.dialect = SqlDialect::Sqlite;
        settings.name = dbPath();
        db = std::make_unique<SqlConnection>(settings);
        const DbStatus created = createProductionSchema(*db);
        EXPECT_TRUE(created.ok()) << created.error().toStdString();
    }

    void exec(const QString& sql)
    {
        SqlStatement q(*db, QStringLiteral("seed"), sql);
        const DbStatus status = q.execute();
        ASSERT_TRUE(status.ok()) << sql.toStdString() << ": " << status.error().toStdString();
    }
    qint64 value(const QString& sql)
    {
        SqlStatement q(*db, QStringLiteral("check"), sql);
        const DbStatus status = q.open();
        EXPECT_TRUE(status.ok()) << sql.toStdString() << ": " << status.error().toStdString();
        return q.field(0).asInteger();
    }
    // This workstation "ws1", operator "op" and its plant on port `port`.
    void seedWorkstation(const QString& port = QStringLiteral("3"))
    {
        exec(QStringLiteral("INSERT INTO computer(name) VALUES('ws1')"));
        exec(QStringLiteral("INSERT INTO operator(login, operating) VALUES('op', 1)"));
        exec(QStringLiteral("INSERT INTO plant(computer_id, type_id, port) VALUES(1, 3, '%1')").arg(port));
    }
    void seedMeter(qint64 number, int typeId = 8)
    {
        exec(QStringLiteral("INSERT INTO duzezerezudu(number, type_id) VALUES(%1, %2)").arg(number).arg(typeId));
    }

    // The seeded workstation with meter `number`, its window started and identified.
    TFormMain& identifiedWithMeter(qint64 number)
    {
        seedWorkstation();
        seedMeter(number);
        TFormMain& window = start();
        activate();
        return window;
    }

    // The window becomes active, as when the operator first comes to it: the
    // workstation is identified.
    void activate()
    {
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w.get(), &activation);
    }

    // The window's clock as the operator sees it: the date and time pickers at the
    // pickers' next tick.
    static QDateTime shownClock(TFormMain& window)
    {
        WindowDriver(window).tick(QStringLiteral("Timer3"));
        return QDateTime(setupPage(window).DatePicker->date(), setupPage(window).TimePicker->time());
    }

    // Starts the window (not yet shown) with the ports COM1 to COM3 listed and the
    // production database in `database` (the seeded file by default) through `driver`.
    TFormMain& start(QString database = {}, const QByteArray& driver = "QSQLITE")
    {
        if (database.isEmpty())
            database = dbPath();
        return startWith("Driver=" + driver + "\nName=" + database.toUtf8() + "\n");
    }

    // The same with the lines of the [Database] group given whole.
    TFormMain& startWith(const QByteArray& databaseGroup)
    {
        QFile f(dir.filePath(QStringLiteral("Lentar-1-2.conf")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Sql=\nNoScaner=\nPort=1\n[Database]\n" + databaseGroup
                + "[Ports]\nCOM1=/dev/null\nCOM2=/dev/null\nCOM3=/dev/null\n");
        f.close();
        w = std::make_unique<TFormMain>(ConfigStore::iniFile(f.fileName()), presenter, dir.path(), env);
        return *w;
    }
};
