// A machine several users share: start-up names a working directory others can write,
// files in it that another user owns (and then ignores their marker file), and a
// configuration file whose database password others can read.
#include "app/work_dir_check.h"
#include "records/setting_table.h"
#include "window_fixture.h"
#include <pwd.h>
#include <unistd.h>

namespace {

// A user id no one on this machine has: files "planted by another user" are given it.
uid_t strangerUid()
{
    // Starts at a fixed id and steps upward while getpwuid still finds an account, so the id
    // returned has no entry in the password database and no real user's files can carry it.
    uid_t uid = 54321;
    while (::getpwuid(uid))
        ++uid;
    return uid;
}

bool plantAs(const QString& path, uid_t owner)
{
    // lchown changes the owner of a link itself rather than its target, and sets the group to the
    // same id; it fails without root, and the bool lets callers stop with ASSERT_TRUE.
    return ::lchown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

void touch(const QString& path)
{
    QFile f(path);
    // Opening write-only creates an empty file, which the QFile closes when it leaves scope; a
    // failed ASSERT_TRUE here leaves only this helper, so the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The warning boxes shown at start-up, joined.
QString warnings(const RecordingPresenter& presenter)
{
    // Boxes of any other kind are left out; the separator shows in failure output where one box's
    // text ends.
    QStringList texts;
    for (const auto& box : presenter.boxes)
        if (box.kind == RecordingPresenter::Kind::Warning)
            texts << box.text;
    return texts.join(QStringLiteral("\n----\n"));
}

} // namespace

TEST(WorkDirCheck, TheDirectoryCountsAsOpenOnlyWhenOthersMayRemoveTheFiles)
{
    // Only 0777 and 0773 let others write without the sticky bit; 01777 has the sticky bit, and
    // 0775 grants write to the group alone.
    const struct {
        mode_t mode;
        bool open;
    } cases[] = {{0700, false}, {0755, false}, {0775, false}, {0777, true}, {01777, false}, {0773, true}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        // Each case gets a fresh temporary directory, which is removed at the end of the
        // iteration.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.mode), 0);
        // Checked as the current user, who owns the directory, so only its mode decides the
        // result.
        const WorkDirCheck check = checkWorkDir(dir.path(), ::geteuid());
        EXPECT_EQ(check.openToOthers, c.open) << std::oct << c.mode;
        EXPECT_EQ(check.clean(), !c.open) << std::oct << c.mode;
        // The remedy names this exact directory and appears only when the directory was found
        // open.
        EXPECT_EQ(workDirWarningText(dir.path(), check).contains(QStringLiteral("chmod o-w %1").arg(dir.path())), c.open);
    }
}

TEST(WorkDirCheck, FilesOfAnotherUserAndLinksAreNamedWithTheirOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir dir;
    // The table and the marker become real files; the help name becomes a link later.
    const QString table = dir.filePath(QStringLiteral("Setting.DBF"));
    const QString marker = dir.filePath(QStringLiteral("SettingSql.kvr"));
    const QString help = dir.filePath(QStringLiteral("Help_lentar_3dm.rtf"));
    touch(table);
    touch(marker);
    const uid_t stranger = strangerUid();

    // Root's and the user's own files are trusted.
    ASSERT_TRUE(plantAs(table, 0));
    // Both files now belong to root, because the test runs as root and the table was handed to id
    // 0; root's files pass even when another uid starts.
    EXPECT_TRUE(checkWorkDir(dir.path(), stranger + 1).clean());
    EXPECT_TRUE(markerFilePresent(dir.path(), stranger + 1));

    // The table and the marker go to the stranger; the link made next belongs to root, which runs
    // the test.
    ASSERT_TRUE(plantAs(table, stranger));
    ASSERT_TRUE(plantAs(marker, stranger));
    ASSERT_TRUE(QFile::link(table, help));  // the user's own link to it
    WorkDirCheck check = checkWorkDir(dir.path(), 0);
    // Expected order: the table, then the marker, then the link.
    ASSERT_EQ(check.files.size(), 3);
    EXPECT_EQ(check.files[0].path, table);
    EXPECT_EQ(check.files[0].kind, UntrustedFile::OtherOwner);
    // The stranger has no account, so the owner is named by its number.
    EXPECT_EQ(check.files[0].owner, QStringLiteral("пользователь с номером %1").arg(stranger));
    EXPECT_EQ(check.files[2].kind, UntrustedFile::SymbolicLink);
    EXPECT_FALSE(check.markerTrusted());
    EXPECT_FALSE(markerFilePresent(dir.path(), 0));
    const QString text = workDirWarningText(dir.path(), check);
    for (const QString& path : {table, marker, help})
        EXPECT_TRUE(text.contains(QStringLiteral("Файл %1 ").arg(path))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("файл не учитывается"))) << text.toStdString();
    // The stranger's own start finds them all trusted.
    check = checkWorkDir(dir.path(), stranger);
    ASSERT_EQ(check.files.size(), 1);
    EXPECT_EQ(check.files[0].kind, UntrustedFile::SymbolicLink);
    EXPECT_TRUE(markerFilePresent(dir.path(), stranger));

    // A marker that is a link does not count, whoever owns it.
    QFile::remove(marker);
    // The marker is now a link to the stranger's table, and even root's start does not count it.
    ASSERT_TRUE(QFile::link(table, marker));
    EXPECT_FALSE(markerFilePresent(dir.path(), 0));
}

TEST(SharedWorkDir, PlantedFilesAreNamedInABoxAndThePlantedMarkerIgnored)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    WindowFixture f;
    // The sticky bit lets others write here but not remove others' files, so the files are named
    // while the open-directory warning stays away.
    ASSERT_EQ(::chmod(QFile::encodeName(f.dir.path()).constData(), 01777), 0);  // a shared /tmp-like folder
    const uid_t stranger = strangerUid();
    SettingTable planted = SettingTable::inDirectory(f.dir.path());
    ASSERT_TRUE(planted.createIfMissing().ok());
    ASSERT_TRUE(plantAs(planted.path(), stranger));
    f.touchMarker();
    const QString marker = f.dir.filePath(QStringLiteral("SettingSql.kvr"));
    ASSERT_TRUE(plantAs(marker, stranger));

    auto w = f.start();
    const QString text = warnings(f.presenter);
    EXPECT_TRUE(text.contains(QStringLiteral("Файл %1 принадлежит другому пользователю (пользователь с номером %2)")
                                  .arg(planted.path())
                                  .arg(stranger)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Файл %1 принадлежит другому пользователю").arg(marker))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sudo chown root:"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("открыт для записи всем"))) << text.toStdString();  // the sticky bit
    // With the stranger's marker ignored, the window starts with neither master nor SQL mode.
    EXPECT_FALSE(w->mode().MasterMode);
    EXPECT_FALSE(w->mode().SqlMode);
}

TEST(SharedWorkDir, ADirectoryEveryoneMayWriteIsNamedWithTheRemedy)
{
    WindowFixture f;
    // 0777 has no sticky bit, so the working directory itself is named.
    ASSERT_EQ(::chmod(QFile::encodeName(f.dir.path()).constData(), 0777), 0);
    auto w = f.start();
    const QString text = warnings(f.presenter);
    EXPECT_TRUE(text.contains(QStringLiteral("Рабочий каталог %1").arg(f.dir.path()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("--desktop"))) << text.toStdString();
}

TEST(ConfigPassword, AFileOthersCanReadIsNamedWithTheRemedyButNotThePassword)
{
    // The cases show that only read rights for others warn: 0640 gives the group read access and
    // stays quiet, and 0604 warns. The password is found as Password=, as PWD inside Name, or as
    // pwd in Options; an empty password, or a file without the Database section, gives no warning.
    const struct {
        const char* text;
        mode_t mode;
        bool warned;
    } cases[] = {
        {"[Database]\nDriver=QPSQL\nPassword=s3cret\n", 0644, true},
        {"[Database]\nDriver=QPSQL\nPassword=s3cret\n", 0640, false},
        {"[Database]\nDriver=QPSQL\nPassword=s3cret\n", 0600, false},
        {"[Database]\nDriver=QODBC\nName=\"DRIVER={PostgreSQL Unicode};UID=op;PWD=s3cret\"\n", 0604, true},
        {"[Database]\nDriver=QODBC\nOptions=pwd = s3cret\n", 0644, true},
        {"[Database]\nDriver=QPSQL\nPassword=\nUser=op\n", 0644, false},
        {"Port=1\n", 0644, false},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        f.writeConfig(c.text);
        // The mode is set after writing, so the umask in force when the file was created has no
        // say.
        ASSERT_EQ(::chmod(QFile::encodeName(f.configPath()).constData(), c.mode), 0);
        auto w = f.start();
        const QString text = warnings(f.presenter);
        EXPECT_EQ(text.contains(QStringLiteral("chmod 600 %1").arg(f.configPath())), c.warned)
            << c.text << std::oct << c.mode << "\n" << text.toStdString();
        // No warning, in any case, repeats the password itself.
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret")));
    }
}
