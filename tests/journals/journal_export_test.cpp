#include "journals/journal_export.h"
#include "workbook_reader.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ExportCells, NumbersWithTheRegionalSeparatorOnly)
{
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
        if (const double* n = std::get_if<double>(&cell))
            shown = QStringLiteral("n:") + QString::number(*n);
        else if (const QString* s = std::get_if<QString>(&cell))
            shown = QStringLiteral("s:") + *s;
        EXPECT_EQ(shown, QString::fromUtf8(c.cell)) << c.text;
    }
}

TEST(ExportNames, TitleAndFileName)
{
    const QString name = QStringLiteral("Годовой журнал");
    EXPECT_EQ(exportTitle(name, 123), QStringLiteral("Годовой журнал, Счетчик № 123"));
    EXPECT_EQ(exportTitle(name, 0), name);
    const QDateTime at(QDate(2026, 12, 12), QTime(22, 10, 5));
    EXPECT_EQ(exportFileName(name, 123, at), QStringLiteral("Годовой журнал № 123 2026-12-12 22-10-05.xlsx"));
    EXPECT_EQ(exportFileName(name, 0, at), QStringLiteral("Годовой журнал 2026-12-12 22-10-05.xlsx"));
}

TEST(ExportFiles, TwoExportsNeverShareAFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Журналы/2026"));  // made when missing
    const QString name = QStringLiteral("Журнал потребления 2026-12-12 22-10-05.xlsx");
    QString error;
    const auto first = reserveExportFile(folder, name, &error);
    const auto second = reserveExportFile(folder, name, &error);
    ASSERT_TRUE(first && second) << error.toStdString();
    EXPECT_EQ(QFileInfo(*first).fileName(), name);
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("Журнал потребления 2026-12-12 22-10-05 (2).xlsx"));
    EXPECT_TRUE(QFile::exists(*first));
    EXPECT_TRUE(QFile::exists(*second));
}

TEST(ExportFiles, UnwritablePlacesGiveTheReasonInRussian)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QString error;
    EXPECT_FALSE(reserveExportFile(plain.fileName() + QStringLiteral("/sub"), QStringLiteral("a.xlsx"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось создать файл «"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("путь ведет не в папку"))) << error.toStdString();

    const QString missing = dir.filePath(QStringLiteral("missing/a.xlsx"));
    error = writeWorkbook(missing, QStringLiteral("Лист"), {{QStringLiteral("x")}});
    EXPECT_EQ(error, QStringLiteral("Не удалось записать файл «%1»: папка не существует.").arg(missing));
}

TEST(ExportFiles, WorkbookCellsReadBackByAnIndependentReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.xlsx"));
    const JournalTable table = {
        {QStringLiteral("месяц"), QStringLiteral("1 тариф"), QStringLiteral("наработка")},
        {QStringLiteral("07 янв."), QStringLiteral("2,50000"), QStringLiteral("1:30")},
        {QStringLiteral("фев."), QString(), QString()},
    };
    ASSERT_EQ(writeWorkbook(path, QStringLiteral("Годовой журнал"),
                            exportSheet(QStringLiteral("Годовой журнал, Счетчик № 7"), table)),
              QString());
    const WorkbookContents book = readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_EQ(book.sheetName, QStringLiteral("Годовой журнал"));
    ASSERT_EQ(book.rows.size(), 4);
    const QStringList expected[] = {
        {"s:Годовой журнал, Счетчик № 7", "-", "-"},
        {"s:месяц", "s:1 тариф", "s:наработка"},
        {"s:07 янв.", "n:2.5", "s:1:30"},
        {"s:фев.", "-", "-"},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(book.cell(r + 1, c + 1), expected[r][c]) << r + 1 << "," << c + 1;
}
