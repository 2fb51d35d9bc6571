#include "journals/journal_export.h"
#include "journals/journal_replies.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <clocale>
#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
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

namespace {

// Creates `dir` and its missing parents. On failure, the errno of the step that
// failed and the folder it failed on.
bool makeFolders(const QString& dir, int* errorNumber, QString* failedFolder)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    QString path;
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        path += u'/' + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0755) == 0)
            continue;
        const int mkdirError = errno;
        struct stat st {};
        if (::stat(name.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                continue;
            *errorNumber = ENOTDIR;
        } else {
            // A folder that is missing because its parent cannot take it: the
            // parent's reason, not "does not exist".
            *errorNumber = mkdirError;
        }
        *failedFolder = path;
        return false;
    }
    return true;
}

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString copyFileOver(const QString& from, const QString& to)
{
    const auto failed = [&](int errorNumber) {
        return QStringLiteral("Не удалось сохранить файл «%1»: %2.")
            .arg(QDir::toNativeSeparators(to), fileErrorText(errorNumber));
    };
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("Не удалось прочитать файл «%1».").arg(QDir::toNativeSeparators(from));
    const QByteArray bytes = source.readAll();
    // The copy is written whole under a temporary name beside the target and only
    // then renamed over it: a file already there stays as it was until then. Created
    // with the mode a new file gets under the user's umask.
    const QFileInfo target(to);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(QStringLiteral("%1/.%2.%3").arg(target.absolutePath(), target.fileName())
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(errno);
    }
    if (fd < 0)
        return failed(EEXIST);
    qsizetype done = 0;
    int writeError = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            writeError = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (!writeError && ::fsync(fd) != 0)
        writeError = errno;
    if (::close(fd) != 0 && !writeError)
        writeError = errno;
    if (!writeError && ::rename(temporary.constData(), QFile::encodeName(to).constData()) != 0)
        writeError = errno;
    if (writeError) {
        ::unlink(temporary.constData());
        return failed(writeError);
    }
    return {};
}

namespace {

// The C library's number formatting follows LC_NUMERIC, and the program runs with the
// desktop's locale: under a decimal comma the workbook library would write numeric
// cells as "2,5", which no spreadsheet reads. While an object of this class lives, the
// calling thread formats numbers the C way; other threads keep their locale.
class CNumericLocale {
public:
    CNumericLocale()
        : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))), previous_(c_ ? uselocale(c_) : nullptr)
    {
    }
    ~CNumericLocale()
    {
        if (!c_)
            return;
        uselocale(previous_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

// What the workbook library reports, in Russian, with the library's own text after it
// for whoever looks into it.
QString workbookErrorText(lxw_error error)
{
    QString text;
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: text = QStringLiteral("не хватает памяти"); break;
    case LXW_ERROR_CREATING_XLSX_FILE: text = QStringLiteral("файл не создается"); break;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE: text = QStringLiteral("не удалось записать временный файл"); break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: text = QStringLiteral("не удалось упаковать книгу (возможно, на диске нет места)"); break;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: text = QStringLiteral("текст ячейки длиннее 32767 знаков"); break;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: text = QStringLiteral("таблица не помещается на лист"); break;
    default: text = QStringLiteral("ошибка при составлении книги"); break;
    }
    return text + QStringLiteral(" (libxlsxwriter: ") + QString::fromUtf8(lxw_strerror(error)) + u')';
}

} // namespace

namespace {

// writeWorkbook, naming `shownPath` in its messages.
QString writeWorkbookAs(const QString& path, const QString& shownPath, const QString& sheetName,
                        const QList<QList<ExportCell>>& rows)
{
    const CNumericLocale numbers;
    const QByteArray file = QFile::encodeName(path);
    const auto failed = [&](const QString& reason) {
        QFile::remove(path);
        return QStringLiteral("Не удалось записать файл «%1»: %2.").arg(QDir::toNativeSeparators(shownPath), reason);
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
        return failed(workbookErrorText(status));
    if (closed != LXW_NO_ERROR) {
        // Creating the file or its temporary parts fails for a system reason.
        const int systemError = errno;
        const bool systemStep = closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE;
        return failed(systemStep && systemError ? fileErrorText(systemError) : workbookErrorText(closed));
    }
    return {};
}

// Gives the file `from` the name `to` unless something (a file, a link, a folder) has
// that name already: 0, or the error number (EEXIST for a taken name).
int moveWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int renameError = errno;
    // Refused as unsupported (some file systems, sandboxes): a hard link, which never
    // replaces a name either, then the first name goes.
    if (renameError != EINVAL && renameError != ENOSYS && renameError != EPERM)
        return renameError;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

QString writeWorkbook(const QString& path, const QString& sheetName, const QList<QList<ExportCell>>& rows)
{
    return writeWorkbookAs(path, path, sheetName, rows);
}

SavedWorkbook saveWorkbookInFolder(const QString& dir, const QString& fileName, const QString& sheetName,
                                   const QList<QList<ExportCell>>& rows)
{
    SavedWorkbook saved;
    int folderError = 0;
    QString failedFolder;
    if (!makeFolders(dir, &folderError, &failedFolder)) {
        saved.error = QStringLiteral("Не удалось создать папку «%1»: %2.")
                          .arg(QDir::toNativeSeparators(failedFolder), fileErrorText(folderError));
        saved.folderRefused = true;
        return saved;
    }
    const auto cannotCreate = [&](const QString& path, int errorNumber) {
        saved.error = QStringLiteral("Не удалось создать файл «%1»: %2.")
                          .arg(QDir::toNativeSeparators(path), fileErrorText(errorNumber));
        saved.folderRefused = true;
        return saved;
    };
    // The workbook library opens its file by name. It does so in a folder of the user's
    // own that no one else may enter; in the export folder, which others may share, the
    // file only ever appears whole, under a name nothing else held.
    QByteArray privateDir = QFile::encodeName(QDir(dir).filePath(QStringLiteral(".lentar-export-XXXXXX")));
    if (!::mkdtemp(privateDir.data()))
        return cannotCreate(QDir(dir).filePath(fileName), errno);
    const QString written = QDir(QFile::decodeName(privateDir)).filePath(QStringLiteral("journal.xlsx"));
    const QByteArray writtenName = QFile::encodeName(written);
    const auto cleanUp = [&] {
        ::unlink(writtenName.constData());
        ::rmdir(privateDir.constData());
    };
    const QString error = writeWorkbookAs(written, QDir(dir).filePath(fileName), sheetName, rows);
    if (!error.isEmpty()) {
        cleanUp();
        saved.error = error;
        return saved;
    }
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName(), suffix = info.suffix();
    for (int copy = 1; copy < 1000; ++copy) {
        const QString candidate = copy == 1 ? fileName : QStringLiteral("%1 (%2).%3").arg(base).arg(copy).arg(suffix);
        const QString path = QDir(dir).filePath(candidate);
        const int moveError = moveWithoutReplacing(writtenName, QFile::encodeName(path));
        if (moveError == 0) {
            cleanUp();
            saved.path = path;
            return saved;
        }
        if (moveError != EEXIST) {
            cleanUp();
            return cannotCreate(path, moveError);
        }
    }
    cleanUp();
    return cannotCreate(QDir(dir).filePath(fileName), EEXIST);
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

JournalTable emptyAnnualJournal()
{
    JournalTable table{annualJournalTitles()};
    for (int month = 0; month < JournalMonthCount; ++month) {
        QStringList row(table[0].size());
        row[0] = journalMonthName(month);
        table << row;
    }
    return table;
}
