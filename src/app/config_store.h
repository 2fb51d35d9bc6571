#pragma once
// The program's configuration key: a QSettings file. In production the native
// (user-scope) file of organisation "Kovrel", application "Lentar-1-2"; tests name an
// INI file of their own. The file standing for the key: it is created at start-up when
// missing, and at close nothing is written unless it exists.
#include <QSettings>
#include <QString>
#include <memory>

// What start-up takes from the key.
struct StartupConfig {
    int port = 1;            // `Port`: the meter port to preselect
    int scanner = 2;         // `Scaner`: the scanner port to preselect
    bool master = false;     // `Master` present
    bool sql = false;        // `Sql` present
    bool noScanner = false;  // `NoScaner` present
    bool verify = true;      // `Verify`: a settings write is read back before it counts; 0 turns it off
};

class ConfigStore {
public:
    static ConfigStore native();
    static ConfigStore iniFile(const QString& path);

    // The file behind the key.
    QString fileName() const;

    // Opens the key; when it is missing it is created only if `create` is set. Null
    // when it cannot be opened (or created). Other groups (`Ports`, `Database`) are
    // read through this too.
    std::unique_ptr<QSettings> open(bool create) const;

    // Start-up: the values present in the key over `defaults`. The flags count by
    // their presence alone, whatever they hold. A key that cannot be opened leaves the
    // defaults; nothing is reported.
    StartupConfig readStartup(const StartupConfig& defaults) const;

    // Close: `Port` when not 0; `Scaner` when not 0 and in production-database mode;
    // the file is written only when one of them differs from what it holds. A missing
    // key is not created and a failing write is not reported.
    void savePorts(int meterPort, int scannerPort, bool sqlMode) const;

private:
    ConfigStore() = default;
    std::unique_ptr<QSettings> settings() const;

    QString path_;  // empty: the native store
};
