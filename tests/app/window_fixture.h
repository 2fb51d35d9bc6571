#pragma once
// A main window started in a temporary working directory with its own configuration
// file and a recording presenter, so nothing touches the user's settings and no box
// blocks.
#include "app/config_store.h"
#include "app/formmain.h"
#include "app/mode_choice.h"
#include "session/meter_session.h"
#include "app/indicator_shape.h"
#include "app/recording_presenter.h"
#include "empty_production_database.h"
#include "take_write_inputs.h"
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtWidgets>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

struct WindowFixture {
    QTemporaryDir dir;
    RecordingPresenter presenter;
    int beeps = 0;

    QString configPath() const { return dir.filePath(QStringLiteral("Lentar-1-2.conf")); }

    // Writes the configuration file as raw text.
    void writeConfig(const QByteArray& text) const
    {
        QFile f(configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void touchMarker() const
    {
        QFile f(dir.filePath(QStringLiteral("SettingSql.kvr")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QByteArray configText() const
    {
        QFile f(configPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The value of `key` as the configuration file holds it now (invalid when absent).
    QVariant configValue(const QString& key) const { return QSettings(configPath(), QSettings::IniFormat).value(key); }

    // The [Database] group of an empty SQLite production database in the working
    // directory, for a window started in production-database mode.
    QByteArray emptyProductionDatabase() const { return ::emptyProductionDatabase(QDir(dir.path())); }
    // The configuration that starts the window in production-database mode on such a
    // database, without the scanner.
    QByteArray productionMode() const { return "Sql=\nNoScaner=\n" + emptyProductionDatabase(); }

    // A machine without serial ports: nothing listed, nothing to probe.
    PortSource noPorts() const { return {dir.filePath(QStringLiteral("no-sys-class-tty")), [](int) { return QString(); }}; }

    // The workstation clock the window reads: the machine's until a test sets it.
    std::optional<QDateTime> clock;
    // What the window is started with: no serial ports, its beeps counted, the clock
    // above. A test changes it before start().
    WindowEnvironment env{.ports = noPorts(),
                          .beep = [this] { ++beeps; },
                          .now = [this] { return clock.value_or(QDateTime::currentDateTime()); }};

    std::unique_ptr<TFormMain> start()
    {
        auto w = std::make_unique<TFormMain>(ConfigStore::iniFile(configPath()), presenter, dir.path(), env);
        beeps = 0;  // the test counts the beeps of what it does
        return w;
    }
};
