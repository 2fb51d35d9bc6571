// "Экспорт" on both journal pages: the workbook written, read back with openpyxl, and
// handed to the desktop, or saved where the operator says when the desktop has none.
#include "page_drivers.h"
#include "journal_window_fixture.h"
#include "workbook_reader.h"
#include "file_modes.h"
#include "wait_until.h"
#include "engine_probe.h"
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// Exports with `button` and reads back the one workbook it handed to the desktop.
WorkbookContents exported(JournalWindow& f, QPushButton* button)
{
    f.opened.clear();
    button->click();
    EXPECT_TRUE(f.presenter.boxes.isEmpty());
    if (f.opened.size() != 1)
        return {QStringLiteral("nothing opened"), {}, {}};
    return readWorkbook(f.opened[0]);
}

} // namespace

TEST(JournalExport, AnnualJournalRightAfterStartUpIsAllText)
{
    JournalWindow f;
    f.w->session().data().ReadNumber = 123;
    journalPage(*f.w).BitBtn3->click();  // the read, still unanswered, empties cells that are empty
    const WorkbookContents book = exported(f, journalPage(*f.w).BtnJournal);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_EQ(QFileInfo(f.opened[0]).fileName(), QStringLiteral("Годовой журнал № 123 2026-12-12 22-10-05.xlsx"));
    EXPECT_EQ(QFileInfo(f.opened[0]).dir().path(), journalPage(*f.w).exporter->exportDir());
    ASSERT_EQ(book.rows.size(), 14);
    EXPECT_EQ(book.cell(1, 1), QStringLiteral("s:Годовой журнал, Счетчик № 123"));
    const QStringList titles{"месяц", "1 тариф", "2 тариф", "3 тариф", "наработка"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(book.cell(2, c + 1), QStringLiteral("s:") + titles[c]);
    const QStringList months{"янв.", "фев.", "март", "апр.", "май", "июнь", "июль", "авг.", "сент.", "окт.", "нояб.", "дек."};
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(book.cell(3 + m, 1), QStringLiteral("s:") + months[m]);
        for (int c = 2; c <= 5; ++c)
            EXPECT_EQ(book.cell(3 + m, c), QStringLiteral("-"));
    }
}

TEST(JournalExport, FullAnnualReadingHasNumericEnergiesAndTextElsewhere)
{
    JournalWindow f;
    for (int m = 0; m < 12; ++m)
        f.w->session().engine().dispatch.dispatch(FnReadAnnualJournal, annualReply(m, 0x07, 10000, -4, m, 5400 + m * 60));
    const WorkbookContents book = exported(f, journalPage(*f.w).BtnJournal);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_EQ(book.cell(1, 1), QStringLiteral("s:Годовой журнал"));  // meter number 0
    EXPECT_EQ(book.cell(3, 1), QStringLiteral("s:07 янв."));
    EXPECT_EQ(book.cell(3, 2), QStringLiteral("n:2.5"));
    EXPECT_EQ(book.cell(3, 3), QStringLiteral("n:-0.001"));
    EXPECT_EQ(book.cell(3, 4), QStringLiteral("n:0"));
    EXPECT_EQ(book.cell(3, 5), QStringLiteral("s:1:30"));
    EXPECT_EQ(book.cell(14, 1), QStringLiteral("s:07 дек."));
    EXPECT_EQ(book.cell(14, 4), QStringLiteral("n:0.00275"));
    EXPECT_EQ(book.cell(14, 5), QStringLiteral("s:1:41"));
}

TEST(JournalExport, EmptyConsumptionJournalHasTheTitleAndSevenCaptions)
{
    JournalWindow f;
    const WorkbookContents book = exported(f, journalPage(*f.w).BtnDiary);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.rows.size(), 2);
    EXPECT_EQ(book.cell(1, 1), QStringLiteral("s:Журнал потребления"));
    const QStringList captions{"Страница", "Запись", "Время", "1 тариф", "2 тариф", "3 тариф", "Наработка"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(book.cell(2, c + 1), QStringLiteral("s:") + captions[c]);
}

TEST(JournalExport, Full69PageConsumptionReading)
{
    JournalWindow f;
    f.w->session().data().ReadNumber = 104711;
    for (int p = 0; p < 69; ++p)
        f.w->session().engine().dispatch.dispatch(FnReadConsumptionJournal,
                                       consumptionReply(p, p + 1, p == 5 ? "00 10 29 02" : "30 14 05 03", 400 * (p + 1),
                                                        0, 1, 3600));
    const WorkbookContents book = exported(f, journalPage(*f.w).BtnDiary);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.rows.size(), 71);
    EXPECT_EQ(book.cell(1, 1), QStringLiteral("s:Журнал потребления, Счетчик № 104711"));
    for (int p = 0; p < 69; ++p) {
        const int row = p + 3;
        EXPECT_EQ(book.cell(row, 1), QStringLiteral("n:%1").arg(p));
        EXPECT_EQ(book.cell(row, 2), QStringLiteral("n:%1").arg(p + 1));
        EXPECT_EQ(book.cell(row, 3), p == 5 ? QStringLiteral("-") : QStringLiteral("s:05.03 14:30"));
        EXPECT_EQ(book.cell(row, 4), QStringLiteral("n:%1").arg(0.1 * (p + 1)));
        EXPECT_EQ(book.cell(row, 6), QStringLiteral("n:0.00025"));
        EXPECT_EQ(book.cell(row, 7), QStringLiteral("s:1:00"));
    }
}

// The workbook takes the journals as the replies gave them; what a table on
// the page happens to show (a cell changed there) is never read back.
TEST(JournalExport, TheWorkbookTakesTheDecodedJournalsNotTheTablesTexts)
{
    JournalWindow f;
    f.w->session().engine().dispatch.dispatch(FnReadAnnualJournal, annualReply(0, 0x07, 10000, -4, 0, 5400));
    f.w->session().engine().dispatch.dispatch(FnReadConsumptionJournal,
                                           consumptionReply(0, 1, "30 14 05 03", 400, 0, 1, 3600));
    journalPage(*f.w).GridJour->item(1, 1)->setText(QStringLiteral("9,00000"));
    journalPage(*f.w).ListView1->topLevelItem(0)->setText(3, QStringLiteral("9,00000"));
    journalPage(*f.w).BitBtn5->click();  // a new consumption reading starts empty
    f.w->session().engine().dispatch.dispatch(FnReadConsumptionJournal,
                                           consumptionReply(0, 2, "30 14 05 03", 800, 0, 1, 3600));

    const WorkbookContents annual = exported(f, journalPage(*f.w).BtnJournal);
    ASSERT_TRUE(annual.error.isEmpty()) << annual.error.toStdString();
    EXPECT_EQ(annual.cell(3, 2), QStringLiteral("n:2.5"));
    const WorkbookContents consumption = exported(f, journalPage(*f.w).BtnDiary);
    ASSERT_TRUE(consumption.error.isEmpty()) << consumption.error.toStdString();
    ASSERT_EQ(consumption.rows.size(), 3);
    EXPECT_EQ(consumption.cell(3, 2), QStringLiteral("n:2"));
    EXPECT_EQ(consumption.cell(3, 4), QStringLiteral("n:0.2"));
}

TEST(JournalExport, TwoExportsInOneSecondKeepBothWorkbooks)
{
    JournalWindow f;
    journalPage(*f.w).BtnJournal->click();
    journalPage(*f.w).BtnJournal->click();
    ASSERT_EQ(f.opened.size(), 2);
    EXPECT_NE(f.opened[0], f.opened[1]);
    EXPECT_TRUE(readWorkbook(f.opened[0]).error.isEmpty());
    EXPECT_TRUE(readWorkbook(f.opened[1]).error.isEmpty());
}

TEST(JournalExport, WithoutASpreadsheetApplicationTheOperatorChoosesWhereToSave)
{
    JournalWindow f;
    f.desktopHasSpreadsheets = false;
    f.saveAnswer = f.dir.filePath(QStringLiteral("мой журнал.xlsx"));
    journalPage(*f.w).BtnDiary->click();
    ASSERT_EQ(f.askedToSave.size(), 1);
    ASSERT_EQ(f.presenter.boxes.size(), 2);
    EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Info);
    EXPECT_TRUE(f.presenter.boxes[0].text.contains(QStringLiteral("нет программы для электронных таблиц")));
    EXPECT_EQ(f.presenter.boxes[1].text, QStringLiteral("Журнал сохранен в файле «%1».").arg(f.saveAnswer));
    EXPECT_FALSE(QFileInfo::exists(f.askedToSave[0]));
    EXPECT_EQ(readWorkbook(f.saveAnswer).cell(1, 1), QStringLiteral("s:Журнал потребления"));

    // Cancelled: the workbook stays where it was written, and the operator is told where.
    f.presenter.boxes.clear();
    f.saveAnswer.clear();
    journalPage(*f.w).BtnDiary->click();
    ASSERT_EQ(f.askedToSave.size(), 2);
    ASSERT_EQ(f.presenter.boxes.size(), 2);
    EXPECT_EQ(f.presenter.boxes[1].text, QStringLiteral("Журнал сохранен в файле «%1».").arg(f.askedToSave[1]));
    EXPECT_TRUE(readWorkbook(f.askedToSave[1]).error.isEmpty());
}

TEST(JournalExport, AnUnwritableFolderShowsTheReasonAndOffersTheSaveQuestion)
{
    JournalWindow f;
    QFile plain(f.dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    journalPage(*f.w).exporter->setExportDir(plain.fileName() + QStringLiteral("/exports"));
    f.saveAnswer = f.dir.filePath(QStringLiteral("сюда.xlsx"));
    journalPage(*f.w).BtnJournal->click();
    EXPECT_TRUE(f.opened.isEmpty());
    ASSERT_EQ(f.presenter.boxes.size(), 2);
    EXPECT_EQ(f.presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
    EXPECT_EQ(f.presenter.boxes[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(f.presenter.boxes[0].text, QStringLiteral("Не удалось создать папку «%1»: путь ведет не в папку. "
                                                        "Укажите, куда сохранить файл.")
                                             .arg(plain.fileName()));
    ASSERT_EQ(f.askedToSave.size(), 1);
    EXPECT_EQ(f.presenter.boxes[1].text, QStringLiteral("Журнал сохранен в файле «%1».").arg(f.saveAnswer));
    EXPECT_EQ(WindowDriver(*f.w).statusPanel("StatusBarExport")->text(), f.presenter.boxes[1].text);
    EXPECT_EQ(readWorkbook(f.saveAnswer).cell(1, 1), QStringLiteral("s:Годовой журнал"));
    EXPECT_EQ(QDir(f.dir.path()).entryList({QStringLiteral(".сюда*")}, QDir::Files | QDir::Hidden), QStringList());

    // Cancelled: nothing is kept, and the status bar says so.
    f.presenter.boxes.clear();
    f.saveAnswer.clear();
    journalPage(*f.w).BtnJournal->click();
    EXPECT_EQ(f.presenter.boxes.size(), 1);
    EXPECT_EQ(WindowDriver(*f.w).statusPanel("StatusBarExport")->text(), QStringLiteral("Журнал не сохранен."));
}

// Another user of a shared export folder waits for the workbook's name to appear and
// puts a link to a file of the operator's in its place: the file stays as it was. The
// moment the link goes in varies, so the export is tried in several rounds.
TEST(JournalExport, ALinkSwappedInUnderTheNameLeadsTheWorkbookNowhere)
{
    JournalWindow f;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("operator's file"));
    const auto victimText = [&] {
        QFile v(victim);
        return v.open(QIODevice::ReadOnly) ? v.readAll() : QByteArray("(none)");
    };
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    ASSERT_TRUE(QDir().mkpath(journalPage(*f.w).exporter->exportDir()));
    const QByteArray link = QFile::encodeName(elsewhere.filePath(QStringLiteral("link")));
    for (int round = 0; round < 100 && victimText() == "keep me"; ++round) {
        const QDateTime at = QDateTime(QDate(2026, 12, 12), QTime(22, 10, 5)).addSecs(round);
        f.clock = at;
        const QByteArray name = QFile::encodeName(QDir(journalPage(*f.w).exporter->exportDir())
                                                      .filePath(exportFileName(QStringLiteral("Годовой журнал"), 0, at)));
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), link.constData()), 0);
        std::atomic<bool> stop{false}, swapped{false};
        std::thread other([&] {
            struct stat st {};
            while (!stop && !swapped) {
                if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode))
                    swapped = ::rename(link.constData(), name.constData()) == 0;
            }
        });
        journalPage(*f.w).BtnJournal->click();
        waitUntil([&] { return swapped.load(); }, 2000);
        stop = true;
        other.join();
        ASSERT_TRUE(swapped) << "round " << round;
    }
    EXPECT_EQ(victimText(), QByteArray("keep me"));
}

// A workbook and its copy elsewhere get the mode the user's umask gives a new file.
TEST(JournalExport, TheWorkbookAndItsCopyFollowTheUmask)
{
    JournalWindow f;
    {
        const ScopedUmask umask(002);  // a plant sharing the folder with its group
        journalPage(*f.w).BtnJournal->click();
        ASSERT_EQ(f.opened.size(), 1);
        EXPECT_EQ(fileMode(f.opened[0]), 0664);
    }
    const ScopedUmask umask(077);
    f.desktopHasSpreadsheets = false;
    f.saveAnswer = f.dir.filePath(QStringLiteral("мой журнал.xlsx"));
    journalPage(*f.w).BtnDiary->click();
    ASSERT_EQ(f.askedToSave.size(), 1);
    EXPECT_EQ(fileMode(f.saveAnswer), 0600);
    EXPECT_EQ(readWorkbook(f.saveAnswer).cell(1, 1), QStringLiteral("s:Журнал потребления"));
}

// The operator picks the written file itself under another path (the documents
// folder behind a link): the workbook stays, and is reported where it is.
TEST(JournalExport, SavingOverTheWrittenFileUnderAnotherPathKeepsIt)
{
    JournalWindow f;
    f.desktopHasSpreadsheets = false;
    ASSERT_TRUE(QDir().mkpath(journalPage(*f.w).exporter->exportDir()));
    const QString link = f.dir.filePath(QStringLiteral("Документы"));
    ASSERT_TRUE(QFile::link(journalPage(*f.w).exporter->exportDir(), link));
    f.saveAnswer = link + QStringLiteral("/Годовой журнал 2026-12-12 22-10-05.xlsx");
    journalPage(*f.w).BtnJournal->click();
    ASSERT_EQ(f.askedToSave.size(), 1);
    ASSERT_EQ(f.presenter.boxes.size(), 2);
    EXPECT_EQ(f.presenter.boxes[1].kind, RecordingPresenter::Kind::Info);
    EXPECT_EQ(f.presenter.boxes[1].text, QStringLiteral("Журнал сохранен в файле «%1».").arg(f.saveAnswer));
    EXPECT_EQ(readWorkbook(f.saveAnswer).cell(1, 1), QStringLiteral("s:Годовой журнал"));
}

// Every export says in the status bar where the workbook is, opened or not.
TEST(JournalExport, TheStatusBarSaysWhereTheWorkbookIs)
{
    JournalWindow f;
    journalPage(*f.w).BtnDiary->click();
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(WindowDriver(*f.w).statusPanel("StatusBarExport")->text(), QStringLiteral("Журнал сохранен в файле «%1».").arg(f.opened[0]));
}

// The journal carries the number of the meter that answered it, whatever the window
// shows when it is exported (another meter, none after a disconnect).
TEST(JournalExport, TheJournalKeepsTheNumberOfTheMeterItWasReadFrom)
{
    JournalWindow f;
    f.w->session().data().ReadNumber = 4711;
    setupPage(*f.w).SpinEdit_Number->setValue(4711);
    journalPage(*f.w).BitBtn3->click();
    journalPage(*f.w).BitBtn5->click();
    f.exchange(annualReply(0, 0x07, 10000, 0, 0, 60));
    ASSERT_EQ(f.head()[0], char(FnReadAnnualJournal));
    ExchangeEngineProbe::dropQueue(f.w->session().engine());  // the rest is dropped, as after a time-out
    f.w->session().clearMeterData();
    f.w->session().data().ReadNumber = 815;  // another meter answers the next poll
    setupPage(*f.w).SpinEdit_Number->setValue(815);
    const WorkbookContents annual = exported(f, journalPage(*f.w).BtnJournal);
    EXPECT_EQ(annual.cell(1, 1), QStringLiteral("s:Годовой журнал, Счетчик № 4711"));
    EXPECT_TRUE(QFileInfo(f.opened[0]).fileName().startsWith(QStringLiteral("Годовой журнал № 4711 ")));
    // The consumption journal was dropped before any answer: read from meter 4711 still.
    const WorkbookContents diary = exported(f, journalPage(*f.w).BtnDiary);
    EXPECT_EQ(diary.cell(1, 1), QStringLiteral("s:Журнал потребления, Счетчик № 4711"));
}

// A default application whose desktop entry is gone counts as none: xdg-open would
// start and open nothing.
TEST(WorkbookDesktop, ADefaultApplicationCountsOnlyWithItsDesktopEntry)
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user")), system = dir.filePath(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(user) && QDir().mkpath(system + QStringLiteral("/kde")));
    for (const QString& entry : {user + QStringLiteral("/libreoffice-calc.desktop"),
                                 system + QStringLiteral("/kde/calligrasheets.desktop")}) {
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList dirs{user, system};
    const struct {
        const char* id;
        bool installed;
    } cases[] = {
        {"libreoffice-calc.desktop", true},   {"kde-calligrasheets.desktop", true},
        {"gnumeric.desktop", false},          {"libreoffice-calc", false},
        {"../user/libreoffice-calc.desktop", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopEntryInstalled(QString::fromUtf8(c.id), dirs), c.installed) << c.id;
}
