#include "app/config_store.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

ConfigStore ConfigStore::native()
{
    return ConfigStore();
}

ConfigStore ConfigStore::iniFile(const QString& path)
{
    ConfigStore store;
    store.path_ = path;
    return store;
}

std::unique_ptr<QSettings> ConfigStore::settings() const
{
    if (path_.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kovrel"),
                                           QStringLiteral("Lentar-1-2"));
    return std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

QString ConfigStore::fileName() const
{
    return settings()->fileName();
}

std::unique_ptr<QSettings> ConfigStore::open(bool create) const
{
    auto s = settings();
    const QString file = s->fileName();
    if (!QFileInfo(file).isFile()) {
        if (!create)
            return nullptr;
        // Creating the key: an empty file, so that the values saved at close have a
        // place to go. Readable by the user alone: it may come to hold the database
        // password (rewrites keep the mode).
        QDir().mkpath(QFileInfo(file).absolutePath());
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return nullptr;
        if (fd >= 0)
            ::close(fd);
        s = settings();
    }
    if (s->status() != QSettings::NoError)
        return nullptr;
    return s;
}

StartupConfig ConfigStore::readStartup(const StartupConfig& defaults) const
{
    StartupConfig config = defaults;
    const auto s = open(true);
    if (!s)
        return config;
    bool ok = false;
    if (s->contains(QStringLiteral("Port"))) {
        const int port = s->value(QStringLiteral("Port")).toInt(&ok);
        if (ok)
            config.port = port;
    }
    if (s->contains(QStringLiteral("Scaner"))) {
        const int scanner = s->value(QStringLiteral("Scaner")).toInt(&ok);
        if (ok)
            config.scanner = scanner;
    }
    if (s->contains(QStringLiteral("Master")))
        config.master = true;
    if (s->contains(QStringLiteral("Sql")))
        config.sql = true;
    if (s->contains(QStringLiteral("NoScaner")))
        config.noScanner = true;
    // Only an explicit 0 turns the read-back off: proof is the default.
    if (s->contains(QStringLiteral("Verify")))
        config.verify = s->value(QStringLiteral("Verify")).toString().trimmed() != QLatin1String("0");
    return config;
}

void ConfigStore::savePorts(int meterPort, int scannerPort, bool sqlMode) const
{
    const auto s = open(false);
    if (!s || !s->isWritable())
        return;
    // Administrators edit the file by hand; writing it back drops their comments and
    // any line QSettings cannot parse, so it is written only for a value that changed.
    const auto differs = [&](const QString& key, int value) {
        bool ok = false;
        const int stored = s->value(key).toInt(&ok);
        return !s->contains(key) || !ok || stored != value;
    };
    bool changed = false;
    if (meterPort != 0 && differs(QStringLiteral("Port"), meterPort)) {
        s->setValue(QStringLiteral("Port"), meterPort);
        changed = true;
    }
    if (scannerPort != 0 && sqlMode && differs(QStringLiteral("Scaner"), scannerPort)) {
        s->setValue(QStringLiteral("Scaner"), scannerPort);
        changed = true;
    }
    // The outcome of the write is not reported: the ports are only a preselection.
    if (changed)
        s->sync();
}
