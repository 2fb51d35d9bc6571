#include "journals/journal_export.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

std::optional<double> exportNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ExportCell exportCell(const QString& text)
{
    if (text.isEmpty())
        return std::monostate{};
    if (const auto number = exportNumber(text))
        return *number;
    return text;
}

QString exportTitle(const QString& name, int meterNumber)
{
    if (meterNumber < 1)
        return name;
    return name + QStringLiteral(", Счетчик № ") + QString::number(meterNumber);
}

QList<QList<ExportCell>> exportSheet(const QString& title, const JournalTable& table)
{
    qsizetype columns = 1;
    for (const QStringList& row : table)
        columns = std::max(columns, row.size());
    QList<QList<ExportCell>> sheet;
    QList<ExportCell> titleRow(columns, std::monostate{});
    titleRow[0] = title;
    sheet.append(titleRow);
    for (const QStringList& row : table) {
        QList<ExportCell> cells(columns, std::monostate{});
        for (qsizetype c = 0; c < row.size(); ++c)
            cells[c] = exportCell(row[c]);
        sheet.append(cells);
    }
    return sheet;
}

QString exportFileName(const QString& name, int meterNumber, const QDateTime& at)
{
    QString fileName = name;
    if (meterNumber >= 1)
        fileName += QStringLiteral(" № ") + QString::number(meterNumber);
    return fileName + u' ' + at.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".xlsx");
}

QString fileErrorText(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM: return QStringLiteral("нет прав на запись");
    case ENOENT: return QStringLiteral("папка не существует");
    case ENOTDIR: return QStringLiteral("путь ведет не в папку");
    case ENOSPC: return QStringLiteral("на диске нет места");
    case EDQUOT: return QStringLiteral("исчерпана квота на диске");
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    default: return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

std::optional<QString> reserveExportFile(const QString& dir, const QString& fileName, QString* error)
{
    const auto fail = [&](const QString& path, int errorNumber) -> std::optional<QString> {
        if (error)
            *error = QStringLiteral("Не удалось создать файл «%1»: %2. Проверьте, что папка доступна для записи.")
                         .arg(QDir::toNativeSeparators(path), fileErrorText(errorNumber));
        return std::nullopt;
    };
    if (!QDir().mkpath(dir)) {
        // mkpath keeps the reason to itself: one more try at the last step tells it.
        errno = 0;
        const int made = ::mkdir(QFile::encodeName(dir).constData(), 0755);
        return fail(QDir(dir).filePath(fileName), made == 0 || errno == 0 ? EACCES : errno);
    }
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName(), suffix = info.suffix();
    for (int copy = 1; copy < 1000; ++copy) {
        const QString candidate = copy == 1 ? fileName : QStringLiteral("%1 (%2).%3").arg(base).arg(copy).arg(suffix);
        const QString path = QDir(dir).filePath(candidate);
        // O_EXCL: the name is ours only if this call created it, even with another
        // copy of the program exporting at the same moment.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return fail(path, errno);
    }
    return fail(QDir(dir).filePath(fileName), EEXIST);
}

QString writeWorkbook(const QString& path, const QString& sheetName, const QList<QList<ExportCell>>& rows)
{
    const QByteArray file = QFile::encodeName(path);
    const auto failed = [&](const QString& reason) {
        QFile::remove(path);
        return QStringLiteral("Не удалось записать файл «%1»: %2.").arg(QDir::toNativeSeparators(path), reason);
    };
    errno = 0;
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook)
        return failed(errno ? fileErrorText(errno) : QStringLiteral("не хватает памяти"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, nullptr);  // a name the format does not allow
    lxw_error status = LXW_NO_ERROR;
    for (qsizetype r = 0; r < rows.size() && status == LXW_NO_ERROR; ++r) {
        for (qsizetype c = 0; c < rows[r].size() && status == LXW_NO_ERROR; ++c) {
            const ExportCell& cell = rows[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            if (const double* number = std::get_if<double>(&cell))
                status = worksheet_write_number(sheet, row, column, *number, nullptr);
            else if (const QString* text = std::get_if<QString>(&cell))
                status = worksheet_write_string(sheet, row, column, text->toUtf8().constData(), nullptr);
        }
    }
    errno = 0;
    const lxw_error closed = workbook_close(workbook);  // frees the workbook in every case
    if (status != LXW_NO_ERROR)
        return failed(QString::fromUtf8(lxw_strerror(status)));
    if (closed != LXW_NO_ERROR) {
        // Creating the file or its temporary parts fails for a system reason.
        const int systemError = errno;
        const bool systemStep = closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE;
        return failed(systemStep && systemError ? fileErrorText(systemError) : QString::fromUtf8(lxw_strerror(closed)));
    }
    return {};
}

AnnualEnergies annualEnergies(const JournalTable& table)
{
    AnnualEnergies energies{};
    for (int month = 0; month < 12 && month + 1 < table.size(); ++month) {
        const QStringList& row = table[month + 1];
        for (int tariff = 0; tariff < 3 && tariff + 1 < row.size(); ++tariff)
            energies[month][tariff] = exportNumber(row[tariff + 1]);
    }
    return energies;
}
