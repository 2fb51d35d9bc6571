// Setting.DBF that is read-only, locked by another program or cut off mid-row: the
// window shows "Ошибка БД" with the engine's message, nothing crashes, start-up goes
// on and the rows already there stay as they are.
#include "page_drivers.h"
#include "local_log_rows.h"
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

struct StoredRows : WindowFixture {
    StoredRows()
    {
        for (qint64 number : {101, 102, 103}) {
            LocalWriteInput in = loggedWrite(number, QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
            in.checkPassword = true;
            in.password = QStringLiteral("12345%1").arg(number % 10);
            appendRow(*this, in);
        }
    }
    // A settings write finishing now, with the readings the window shows.
    void finishWrite(TFormMain& w)
    {
        w.session().data().readings.emplace().currentText = {"1", "2", "3"};
        takeWriteInputs(w);
        w.session().logFinishedWrite();
    }
    // The write was refused with a message naming `reason`, and the file is unchanged.
    void expectRefused(TFormMain& w, const char* reason)
    {
        const QByteArray before = fileBytes(settingPath(*this));
        presenter.boxes.clear();
        finishWrite(w);
        ASSERT_EQ(presenter.boxes.size(), 1);
        EXPECT_EQ(presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
        EXPECT_EQ(presenter.boxes[0].caption, QStringLiteral("Ошибка БД"));
        EXPECT_TRUE(presenter.boxes[0].text.startsWith(QStringLiteral("Ошибка записи в БД: ")));
        EXPECT_TRUE(presenter.boxes[0].text.contains(QString::fromUtf8(reason))) << presenter.boxes[0].text.toStdString();
        EXPECT_EQ(fileBytes(settingPath(*this)), before);
    }
    int browsedRows(TFormMain& w)
    {
        databasePage(w).DTP1->setDate(QDate(2024, 1, 1));
        databasePage(w).DTP2->setDate(QDate(2024, 12, 31));
        WindowDriver(w).action("ActionOpen")->trigger();
        return databasePage(w).DBGrid1->model()->rowCount();
    }
};

} // namespace

TEST(LocalLogSafety, ReadOnlyTable)
{
    StoredRows f;
    ASSERT_TRUE(QFile::setPermissions(settingPath(f), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    auto w = f.start();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());                   // readable: the restore ran
    EXPECT_EQ(setupPage(*w).LabeledPass1->text(), QStringLiteral("123453"));  // newest row of the day

    f.expectRefused(*w, "доступна только для чтения");
    EXPECT_EQ(dbfreadRecords(settingPath(f)).size(), 3);
    EXPECT_EQ(f.browsedRows(*w), 3);
}

TEST(LocalLogSafety, TableLockedByAnotherProgram)
{
    StoredRows f;
    auto w = f.start();
    const WindowDriver d{*w};
    const int other = ::open(QFile::encodeName(settingPath(f)).constData(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    f.expectRefused(*w, "занята другой программой");
    f.presenter.boxes.clear();
    d.action("ActionOpen")->trigger();  // the view cannot read it either, and stays closed
    ASSERT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка БД"));
    EXPECT_TRUE(d.action("ActionOpen")->isEnabled());
    EXPECT_FALSE(d.action("ActionClose")->isEnabled());
    EXPECT_TRUE(databasePage(*w).StatusBar2Panel0->text().isEmpty());

    ::close(other);
    f.presenter.boxes.clear();
    f.finishWrite(*w);
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    EXPECT_EQ(dbfreadRecords(settingPath(f)).size(), 4);
}

TEST(LocalLogSafety, TableCutOffMidRow)
{
    StoredRows f;
    const QByteArray full = fileBytes(settingPath(f));
    const int recordLength = uchar(full[10]) | (uchar(full[11]) << 8);
    {
        QFile file(settingPath(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(full.left(full.size() - 1 - recordLength / 2));  // half of the third row gone
    }
    auto w = f.start();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());  // the whole rows are still readable
    EXPECT_EQ(setupPage(*w).LabeledPass1->text(), QStringLiteral("123452"));  // the newest whole row

    f.expectRefused(*w, "повреждена");
    EXPECT_EQ(f.browsedRows(*w), 2);
    EXPECT_EQ(databasePage(*w).StatusBar2Panel0->text(), QStringLiteral(" Записей: 2"));
}
