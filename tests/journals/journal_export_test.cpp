/*
 * Tests the workbook export: how journal cell texts become numbers or text, how titles and file
 * names are built, how saving picks a free name without following links, and what file modes
 * result. They also cover the Russian error texts for unwritable places, copying over a target,
 * and reading cells back with a separate reader, including under decimal-comma C locales. Saved
 * workbooks are checked through readWorkbook, which shows a cell as "n:" plus the number, "s:"
 * plus the text, or "-" when empty.
 */
#include "journals/journal_export.h"
#include "file_modes.h"
#include "workbook_reader.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <string>
#include <gtest/gtest.h>

TEST(ExportCells, NumbersWithTheRegionalSeparatorOnly)
{
    // Only a plain comma decimal with optional surrounding spaces becomes a number, so "2.5", a
    // no-break-space thousands group, "nan" and "inf" all stay text, and an empty input gives an
    // empty cell.
    const struct {
        const char* text;
        const char* cell;  // "n:…" number, "s:…" text, "-" empty
    } cases[] = {
        {"2,50000", "n:2.5"},   {" 12 ", "n:12"},     {"-0,00025", "n:-0.00025"}, {"0", "n:0"},
        {"", "-"},              {"1:30", "s:1:30"},   {"07 янв.", "s:07 янв."},   {"05.03 14:30", "s:05.03 14:30"},
        {"2.5", "s:2.5"},       {"1\u00A0234,5", "s:1\u00A0234,5"},             {"nan", "s:nan"},
        {"inf", "s:inf"},       {"наработка", "s:наработка"},
    };
    for (const auto& c : cases) {
        const ExportCell cell = exportCell(QString::fromUtf8(c.text));
        QString shown = QStringLiteral("-");
        // ExportCell is a variant; neither a double nor a QString means an empty cell and keeps
        // the "-".
        if (const double* n = std::get_if<double>(&cell))
            shown = QStringLiteral("n:") + QString::number(*n);
        else if (const QString* s = std::get_if<QString>(&cell))
            shown = QStringLiteral("s:") + *s;
        // The input text is streamed on failure so the failing case can be told apart.
        EXPECT_EQ(shown, QString::fromUtf8(c.cell)) << c.text;
    }
}

TEST(ExportNames, TitleAndFileName)
{
    const QString name = QStringLiteral("Годовой журнал");
    // A counter number of 0 leaves the title and file name without the number part.
    EXPECT_EQ(exportTitle(name, 123), QStringLiteral("Годовой журнал, Счетчик № 123"));
    EXPECT_EQ(exportTitle(name, 0), name);
    const QDateTime at(QDate(2026, 12, 12), QTime(22, 10, 5));
    // The stamp is date then time with hyphens between the time fields, and the ".xlsx" extension
    // is appended.
    EXPECT_EQ(exportFileName(name, 123, at), QStringLiteral("Годовой журнал № 123 2026-12-12 22-10-05.xlsx"));
    EXPECT_EQ(exportFileName(name, 0, at), QStringLiteral("Годовой журнал 2026-12-12 22-10-05.xlsx"));
}

// Saving twice under one name keeps the first file and gives the second " (2)" before the
// extension.
TEST(ExportFiles, TwoExportsNeverShareAFile)
{
    QTemporaryDir dir;
    // The nested folder does not exist yet, so the save must create it.
    const QString folder = dir.filePath(QStringLiteral("Журналы/2026"));  // made when missing
    const QString name = QStringLiteral("Журнал потребления 2026-12-12 22-10-05.xlsx");
    const SavedWorkbook first = saveWorkbookInFolder(folder, name, QStringLiteral("Лист"), {{QStringLiteral("1")}});
    const SavedWorkbook second = saveWorkbookInFolder(folder, name, QStringLiteral("Лист"), {{QStringLiteral("2")}});
    // Both errors are streamed so a failure of either save shows its reason.
    ASSERT_TRUE(first.path && second.path) << first.error.toStdString() << second.error.toStdString();
    EXPECT_EQ(QFileInfo(*first.path).fileName(), name);
    EXPECT_EQ(QFileInfo(*second.path).fileName(), QStringLiteral("Журнал потребления 2026-12-12 22-10-05 (2).xlsx"));
    // Rows and columns of cell() count from 1.
    EXPECT_EQ(readWorkbook(*first.path).cell(1, 1), QStringLiteral("s:1"));
    EXPECT_EQ(readWorkbook(*second.path).cell(1, 1), QStringLiteral("s:2"));
    // Nothing else is left in the folder: no private folder, no temporary file.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

// Names "j.xlsx" to "j (3).xlsx" are each taken, by a plain file, a link to an existing file and a
// dangling link, so the first free name is "j (4).xlsx".
TEST(ExportFiles, ANameTakenByAFileOrALinkIsNeitherWrittenThroughNorReplaced)
{
    QTemporaryDir dir, elsewhere;
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    const QString nowhere = elsewhere.filePath(QStringLiteral("nowhere"));
    ASSERT_TRUE(write(victim, "victim's file"));
    ASSERT_TRUE(write(dir.filePath(QStringLiteral("j.xlsx")), "planted"));
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("j (2).xlsx"))));
    ASSERT_TRUE(QFile::link(nowhere, dir.filePath(QStringLiteral("j (3).xlsx"))));  // dangling

    const SavedWorkbook saved = saveWorkbookInFolder(dir.path(), QStringLiteral("j.xlsx"), QStringLiteral("Лист"),
                                                     {{QStringLiteral("x")}});
    ASSERT_TRUE(saved.path) << saved.error.toStdString();
    EXPECT_EQ(*saved.path, dir.filePath(QStringLiteral("j (4).xlsx")));
    EXPECT_EQ(readWorkbook(*saved.path).cell(1, 1), QStringLiteral("s:x"));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("j.xlsx"))), QByteArray("planted"));
    EXPECT_EQ(read(victim), QByteArray("victim's file"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST(ExportFiles, AWorkbookAndACopyHaveTheModeTheUmaskGives)
{
    // Each expected mode is 0666 with the mask's bits cleared, e.g. 022 gives 0644 and 077 gives
    // 0600.
    for (const auto& [mask, mode] : {std::pair{022, 0644}, {002, 0664}, {077, 0600}}) {
        QTemporaryDir dir;
        const ScopedUmask umask(mask);
        const SavedWorkbook saved = saveWorkbookInFolder(dir.path(), QStringLiteral("j.xlsx"), QStringLiteral("Лист"),
                                                         {{QStringLiteral("x")}});
        ASSERT_TRUE(saved.path) << saved.error.toStdString();
        EXPECT_EQ(fileMode(*saved.path), mode) << "umask " << std::oct << mask;
        const QString copy = dir.filePath(QStringLiteral("copy.xlsx"));
        // An empty returned string means the copy succeeded.
        ASSERT_EQ(copyFileOver(*saved.path, copy), QString());
        EXPECT_EQ(fileMode(copy), mode) << "umask " << std::oct << mask;
    }
}

TEST(ExportFiles, UnwritablePlacesGiveTheReasonInRussian)
{
    QTemporaryDir dir;
    // A plain file is created so that a path through it cannot lead to a folder.
    QFile plain(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QList<QList<ExportCell>> rows{{QStringLiteral("x")}};
    SavedWorkbook saved = saveWorkbookInFolder(plain.fileName() + QStringLiteral("/sub"), QStringLiteral("a.xlsx"), QStringLiteral("Лист"), rows);
    EXPECT_FALSE(saved.path);
    EXPECT_TRUE(saved.folderRefused);
    // The message names the plain file, the first part that is not a folder, rather than the full
    // requested path with "/sub".
    EXPECT_EQ(saved.error, QStringLiteral("Не удалось создать папку «%1»: путь ведет не в папку.").arg(plain.fileName()));

    // A documents folder that is missing because its parent takes no folders: the
    // parent's reason, not "does not exist" (/sys refuses new folders, even to root).
    saved = saveWorkbookInFolder(QStringLiteral("/sys/lentar-documents/Журналы"), QStringLiteral("a.xlsx"), QStringLiteral("Лист"), rows);
    EXPECT_TRUE(saved.folderRefused);
    // The reported folder is the first missing ancestor, the one whose creation was refused.
    EXPECT_EQ(saved.error, QStringLiteral("Не удалось создать папку «/sys/lentar-documents»: нет прав на запись."));
    // A folder that is there but takes no file.
    saved = saveWorkbookInFolder(QStringLiteral("/sys"), QStringLiteral("a.xlsx"), QStringLiteral("Лист"), rows);
    EXPECT_TRUE(saved.folderRefused);
    // folderRefused is also set when the folder exists but refuses the new file.
    EXPECT_EQ(saved.error, QStringLiteral("Не удалось создать файл «/sys/a.xlsx»: нет прав на запись."));

    QString error;
    const QString missing = dir.filePath(QStringLiteral("missing/a.xlsx"));
    // writeWorkbook makes no folders: a missing parent is reported, not created.
    error = writeWorkbook(missing, QStringLiteral("Лист"), {{QStringLiteral("x")}});
    EXPECT_EQ(error, QStringLiteral("Не удалось записать файл «%1»: папка не существует.").arg(missing));

    // The library's own faults: said in Russian, the library's text after it.
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    // 40000 characters exceed the 32767-character cell limit; the Russian reason comes first and
    // the library's own text follows in parentheses.
    error = writeWorkbook(path, QStringLiteral("Лист"), {{QString(40000, u'x')}});
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл «%1»: текст ячейки длиннее 32767 знаков (libxlsxwriter: ")
                                     .arg(path)))
        << error.toStdString();
    // A failed write leaves no partial workbook at the path.
    EXPECT_FALSE(QFile::exists(path));
    // The same fault in the export folder names the workbook's own name, and leaves
    // nothing behind.
    const QString folder = dir.filePath(QStringLiteral("exports"));
    saved = saveWorkbookInFolder(folder, QStringLiteral("a.xlsx"), QStringLiteral("Лист"), {{QString(40000, u'x')}});
    EXPECT_FALSE(saved.path);
    // The folder itself was fine, so the fault is in the content and folderRefused stays false.
    EXPECT_FALSE(saved.folderRefused);
    EXPECT_TRUE(saved.error.startsWith(QStringLiteral("Не удалось записать файл «%1/a.xlsx»: текст ячейки").arg(folder)))
        << saved.error.toStdString();
    // The export folder was created for the save but holds nothing afterwards, not even a
    // temporary file.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(ExportFiles, ACopyReplacesATargetOnlyWhenWhole)
{
    QTemporaryDir dir;
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QString from = dir.filePath(QStringLiteral("written.xlsx"));
    const QString to = dir.filePath(QStringLiteral("operator.xlsx"));
    ASSERT_TRUE(write(from, "new workbook"));
    ASSERT_TRUE(write(to, "operator's file"));
    // Copying over an existing file replaces its content whole.
    EXPECT_EQ(copyFileOver(from, to), QString());
    EXPECT_EQ(read(to), QByteArray("new workbook"));
    EXPECT_EQ(read(from), QByteArray("new workbook"));  // the caller removes it
    // Only the source and the target remain in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left

    // A target that cannot be written: the reason, and nothing changed.
    const QString intoFile = to + QStringLiteral("/x.xlsx");
    // A target under a plain file fails with the reason, and the existing target is untouched.
    EXPECT_EQ(copyFileOver(from, intoFile),
              QStringLiteral("Не удалось сохранить файл «%1»: путь ведет не в папку.").arg(intoFile));
    EXPECT_EQ(read(to), QByteArray("new workbook"));

    // One file under two names, through a folder link.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("link"))));
    // sameFile resolves the folder link, so two paths to one file match, while different or
    // missing files do not.
    EXPECT_TRUE(sameFile(to, dir.filePath(QStringLiteral("link/operator.xlsx"))));
    EXPECT_FALSE(sameFile(to, from));
    EXPECT_FALSE(sameFile(to, dir.filePath(QStringLiteral("missing.xlsx"))));
}

TEST(ExportFiles, WorkbookCellsReadBackByAnIndependentReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.xlsx"));
    // The first row is the header; "2,50000" should be exported as a number and "1:30" as text.
    const JournalTable table = {
        {QStringLiteral("месяц"), QStringLiteral("1 тариф"), QStringLiteral("наработка")},
        {QStringLiteral("07 янв."), QStringLiteral("2,50000"), QStringLiteral("1:30")},
        {QStringLiteral("фев."), QString(), QString()},
    };
    // exportSheet puts the title in its own row above the table and converts each table text by
    // the exportCell rules.
    ASSERT_EQ(writeWorkbook(path, QStringLiteral("Годовой журнал"),
                            exportSheet(QStringLiteral("Годовой журнал, Счетчик № 7"), table)),
              QString());
    const WorkbookContents book = readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_EQ(book.sheetName, QStringLiteral("Годовой журнал"));
    // Four rows: the title row plus the three table rows.
    ASSERT_EQ(book.rows.size(), 4);
    const QStringList expected[] = {
        {"s:Годовой журнал, Счетчик № 7", "-", "-"},
        {"s:месяц", "s:1 тариф", "s:наработка"},
        {"s:07 янв.", "n:2.5", "s:1:30"},
        {"s:фев.", "-", "-"},
    };
    // The title row has only its first cell; the rest read as empty.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(book.cell(r + 1, c + 1), expected[r][c]) << r + 1 << "," << c + 1;
}

// The program runs with the desktop's C locale; where it has a decimal comma the
// numeric cells must still be written the one way the workbook format knows.
TEST(ExportFiles, NumbersReadBackUnderADecimalCommaLocale)
{
    // The locale name is copied into a std::string because later setlocale calls may overwrite the
    // string it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    int tried = 0;
    // Locales that are not installed are skipped; tried counts those actually exercised.
    for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8", "sv_SE.UTF-8"}) {
        if (!std::setlocale(LC_ALL, name))
            continue;
        ++tried;
        // The case only tests something when the locale really uses a comma as its decimal point.
        ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",") << name;  // the case under test
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.xlsx"));
        // Each row mixes ExportCell alternatives; the second row is shorter than the first.
        const QString error = writeWorkbook(path, QStringLiteral("Журнал"),
                                            {{QStringLiteral("x"), 2.5, -0.00025, 12345678.25}, {1e-7, 0.0}});
        // The locale is restored right after the write so the reader and the checks below run in
        // the saved locale.
        std::setlocale(LC_ALL, before.c_str());  // the reader runs in the usual locale again
        ASSERT_EQ(error, QString()) << name;
        const WorkbookContents book = readWorkbook(path);
        ASSERT_TRUE(book.error.isEmpty()) << name << ": " << book.error.toStdString();
        EXPECT_EQ(book.cell(1, 2), QStringLiteral("n:2.5")) << name;
        EXPECT_EQ(book.cell(1, 3), QStringLiteral("n:-0.00025")) << name;
        EXPECT_EQ(book.cell(1, 4), QStringLiteral("n:1.23457e+07")) << name;
        EXPECT_EQ(book.rows.at(0).toArray().at(3).toDouble(), 12345678.25) << name;
        EXPECT_EQ(book.cell(2, 1), QStringLiteral("n:1e-07")) << name;
        EXPECT_EQ(book.cell(2, 2), QStringLiteral("n:0")) << name;
        // Calc reads each number whole in its own cell: a decimal comma inside a
        // value would cut it short and shift the cells after it.
        QString calcError;
        // readWorkbookWithCalc returns one comma-separated line per row.
        const QStringList csv = readWorkbookWithCalc(path, &calcError);
        ASSERT_TRUE(calcError.isEmpty()) << name << ": " << calcError.toStdString();
        ASSERT_EQ(csv.size(), 2) << name;
        EXPECT_EQ(csv[0].toStdString(), "x,2.5,-0.00025,12345678.25") << name;
        // 1e-7 comes back as 0.0000001, and the short second row is padded to four fields, giving
        // two trailing empty fields.
        EXPECT_EQ(csv[1].toStdString(), "0.0000001,0,,") << name;
    }
    std::setlocale(LC_ALL, before.c_str());
    // The skip comes only after the locale is restored, and only when no decimal-comma locale
    // could be set.
    if (tried == 0)
        GTEST_SKIP() << "none of the decimal-comma locales is installed (scripts/install-deps.sh makes them)";
}
