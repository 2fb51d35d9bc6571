/*
 * Tests ConfigStore over a real INI file in a temporary folder. readStartup fills a StartupConfig
 * from the key's General group and creates a missing file readable by its owner alone; savePorts
 * writes Port and Scaner back only into an existing file and only when a value changes. The
 * fixture's path lies in a subfolder that does not exist yet, so the first read has to make that
 * folder too. write() replaces the whole file before a case reads it, and each test gets its own
 * fixture and temporary folder.
 */
#include "app/config_store.h"
#include "file_modes.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// dir is declared before path and store because members are initialised in declaration order, and
// both initialisers need the folder to exist already.
struct ConfigStoreTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("sub/Lentar-1-2.conf"));
    ConfigStore store = ConfigStore::iniFile(path);

    // Makes the folder first because the fixture's path is in a subfolder that the temporary
    // folder lacks; Truncate drops an earlier case's text so each case reads only its own.
    void write(const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

// The brace initialisers of expected give port, scanner, master, sql and noScanner in that order,
// as the cases below rely on.
struct FlagCase {
    const char* text;
    StartupConfig expected;
};

} // namespace

TEST_F(ConfigStoreTest, MissingKeyGivesDefaultsAndIsCreated)
{
    // StartupConfig{} defaults are port 1 and scanner 2 with every flag off; a missing key gives
    // them back and leaves the file created.
    const StartupConfig c = store.readStartup(StartupConfig{});
    EXPECT_EQ(c.port, 1);
    EXPECT_EQ(c.scanner, 2);
    EXPECT_FALSE(c.master || c.sql || c.noScanner);
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(ConfigStoreTest, ACreatedKeyIsReadableByTheUserAloneAndStaysSo)
{
    // It may come to hold the database password.
    const ScopedUmask umask(022);
    // With umask 022 a plain new file would get 0644, so 0600 here shows that the store sets the
    // mode itself.
    store.readStartup(StartupConfig{});
    EXPECT_EQ(fileMode(path), 0600);
    store.savePorts(5, 3, true);  // rewritten through a new file
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Port")).toInt(), 5);
    // Checked again after the save, because a file rewritten through a replacement would otherwise
    // take fresh permissions.
    EXPECT_EQ(fileMode(path), 0600);
}

TEST_F(ConfigStoreTest, ValuesAndFlagsByPresenceWhateverTheirContent)
{
    // A flag counts by its key's presence in the General group, so Master=0, Sql=false or
    // NoScaner=no still turn it on; keys above any group header belong to General in the INI
    // format.
    const FlagCase cases[] = {
        {"[General]\nPort=3\nScaner=5\n", {3, 5, false, false, false}},
        {"Master=\n", {1, 2, true, false, false}},
        {"Master=0\nSql=false\nNoScaner=no\n", {1, 2, true, true, true}},
        {"[General]\nSql=@ByteArray(\\0\\x1)\n", {1, 2, false, true, false}},
        {"Sql=\"some text, with a comma\"\nNoScaner=\n", {1, 2, false, true, true}},
        // Port values that are not numbers leave the defaults.
        {"Port=abc\nScaner=\n", {1, 2, false, false, false}},
        // Flags in another group are not the key's own values.
        {"[Ports]\nMaster=1\nCOM7=/dev/ttyUSB0\n", {1, 2, false, false, false}},
    };
    // One store reads each case's freshly written text, so no value may carry over from the
    // previous case.
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        const StartupConfig got = store.readStartup(StartupConfig{});
        EXPECT_EQ(got.port, c.expected.port);
        EXPECT_EQ(got.scanner, c.expected.scanner);
        EXPECT_EQ(got.master, c.expected.master);
        EXPECT_EQ(got.sql, c.expected.sql);
        EXPECT_EQ(got.noScanner, c.expected.noScanner);
    }
}

TEST_F(ConfigStoreTest, OnlyVerifyZeroTurnsTheReadBackOff)
{
    // Verify goes off only for a General Verify of 0, a leading space allowed; a missing, empty or
    // 1 value, or Verify=0 under another group, leaves it on.
    const std::pair<const char*, bool> cases[] = {
        {"Port=3\n", true}, {"Verify=0\n", false}, {"[General]\nVerify= 0\n", false},
        {"Verify=1\n", true}, {"Verify=\n", true}, {"[Ports]\nVerify=0\n", true},
    };
    for (const auto& [text, verify] : cases) {
        SCOPED_TRACE(text);
        write(text);
        EXPECT_EQ(store.readStartup(StartupConfig{}).verify, verify);
    }
}

TEST_F(ConfigStoreTest, SavePortsFollowsTheModeAndSkipsZero)
{
    write("Master=\n");
    // With the third argument false the scanner is not written: Port becomes 4 and Scaner stays
    // absent.
    store.savePorts(4, 6, false);
    QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(s.value("Port").toInt(), 4);
    EXPECT_FALSE(s.contains("Scaner"));
    EXPECT_TRUE(s.contains("Master"));  // the flags stay

    store.savePorts(0, 7, true);
    // s was opened before this save; sync() reloads the file so the store's change is visible.
    s.sync();
    EXPECT_EQ(s.value("Port").toInt(), 4);  // 0 is not written
    EXPECT_EQ(s.value("Scaner").toInt(), 7);

    // A zero scanner is skipped on its own: Port becomes 9 while Scaner keeps the 7 saved before.
    store.savePorts(9, 0, true);
    s.sync();
    EXPECT_EQ(s.value("Port").toInt(), 9);
    EXPECT_EQ(s.value("Scaner").toInt(), 7);
}

TEST_F(ConfigStoreTest, SavingUnchangedPortsLeavesTheHandEditedFileAsItIs)
{
    // A QSettings rewrite would lose the comments, the spaces around '=' and this key order, so
    // the byte-for-byte check below proves that none of the three saves wrote.
    const QByteArray text = "; edited by the plant's administrator\n"
                            "[General]\n"
                            "Port = 3\n"
                            "# the scanner on the second adapter\n"
                            "Scaner=5\n"
                            "Sql=\n";
    write(text);
    const auto contents = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // 3 and 5 equal the file, false skips the scanner and 0 means no value, so each save has
    // nothing new to write.
    store.savePorts(3, 5, true);
    store.savePorts(3, 0, false);
    store.savePorts(0, 0, true);
    EXPECT_EQ(contents(), text);

    // A port that changed is saved.
    store.savePorts(4, 5, true);
    // Read back through QSettings because only the saved value is checked, not the file's layout
    // after a real write.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("Port").toInt(), 4);
}

TEST_F(ConfigStoreTest, SavePortsDoesNotCreateAMissingKey)
{
    // No file exists before this save, and unlike readStartup the save must not create one.
    store.savePorts(3, 4, true);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ConfigStoreTest, StoreThatCannotBeOpenedLeavesDefaults)
{
    // The key's folder would have to be a regular file: nothing can be created there.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ConfigStore broken = ConfigStore::iniFile(dir.filePath(QStringLiteral("blocker/Lentar-1-2.conf")));
    StartupConfig defaults;
    defaults.port = 7;
    // The defaults passed in come back untouched: port 7 as set here and scanner 2 from
    // StartupConfig's own default.
    const StartupConfig got = broken.readStartup(defaults);
    EXPECT_EQ(got.port, 7);
    EXPECT_EQ(got.scanner, 2);
    EXPECT_FALSE(got.master || got.sql || got.noScanner);
    broken.savePorts(3, 4, true);  // nothing to write to, nothing reported
    // open(false) on the unreachable path gives nullptr instead of a settings object.
    EXPECT_EQ(broken.open(false), nullptr);
}

TEST(ConfigStoreNative, UsesTheOrganisationAndApplicationNames)
{
    // The file name must end with the organisation folder and the application's file name,
    // whatever the platform's base path is.
    EXPECT_TRUE(ConfigStore::native().fileName().endsWith(QStringLiteral("/Kovrel/Lentar-1-2.conf")))
        << ConfigStore::native().fileName().toStdString();
}
