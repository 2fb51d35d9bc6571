/*
 * Builds the help dialog, a read-only rich-text view above a panel with the exit button, and fills
 * it once through FormCreate. FormCreate reads the working directory's help file with
 * readHelpFile. That function opens the path without following links or blocking, accepts only a
 * regular file within MaxHelpFileBytes, and reports the outcome as read, missing or failed. Only a
 * missing file falls back to the installed copy. The bytes then go to readRtf, and any failure
 * ends in one error box naming the path and the reason.
 */
#include "app/form_help.h"
#include "app/message_presenter.h"
#include "help/rtf_reader.h"
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFormHelp::TFormHelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(QStringLiteral("Справка"));
    // Only the close box in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(640, 480);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setAccessibleName(QStringLiteral("Справка"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Button1 = new QPushButton(QStringLiteral("Выход"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Выход"));
    // The cancel button: Esc closes the dialog through reject() as well.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // Zero margins and a stretch factor of 1 give the text view all the height the bottom panel
    // does not take.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1, 1);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    layout->addWidget(Panel1);
}

namespace {

enum class HelpRead { Read, Missing, Failed };

// Reads a help file. Opened without blocking, so a FIFO or a device under the file's
// name cannot hold start-up, and refused unless it is a regular file no larger than
// MaxHelpFileBytes.
HelpRead readHelpFile(const QString& path, QByteArray* bytes, QString* reason)
{
    // Not through a link: in a shared directory its target is someone else's choice.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    // Only ENOENT counts as Missing, the one result FormCreate replaces with the installed file;
    // with O_NOFOLLOW a link at the path gives ELOOP.
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            *reason = QStringLiteral("файл не найден");
        else if (error == ELOOP)
            *reason = QStringLiteral("это символическая ссылка, а справка читается только из файла; положите на место "
                                     "ссылки сам файл");
        else if (error == EACCES)
            *reason = QStringLiteral("нет прав на чтение файла");
        else
            *reason = qt_error_string(error);
        return error == ENOENT ? HelpRead::Missing : HelpRead::Failed;
    }
    // The descriptor is closed here on every return after a successful open, since the QFile below
    // is told not to close the handle.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = S_ISDIR(st.st_mode) ? QStringLiteral("это каталог, а не файл")
                                      : QStringLiteral("это не обычный файл");
        return HelpRead::Failed;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        *reason = file.errorString();
        return HelpRead::Failed;
    }
    // The size rounds up to whole megabytes: 16 MiB plus one byte gives (16777217 + 1048575) /
    // 1048576 = 17, against a limit shown as 16.
    const auto tooLarge = [&](qint64 size) {
        *reason = QStringLiteral("файл слишком большой (%1 МБ; справка может занимать не больше %2 МБ)")
                      .arg((size + 1024 * 1024 - 1) / (1024 * 1024))
                      .arg(MaxHelpFileBytes / (1024 * 1024));
        return HelpRead::Failed;
    };
    if (st.st_size > MaxHelpFileBytes)
        return tooLarge(st.st_size);
    *bytes = file.read(MaxHelpFileBytes + 1);  // the file may have grown since
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return HelpRead::Failed;
    }
    // Reading one byte beyond the limit catches growth after fstat: a file of exactly 16 MiB reads
    // 16777216 bytes and passes, while one that grew reads 16777217 and is refused.
    if (bytes->size() > MaxHelpFileBytes)
        return tooLarge(bytes->size());
    return HelpRead::Read;
}

} // namespace

void TFormHelp::FormCreate(const QString& workDir, MessagePresenter& presenter, const QString& installedHelp)
{
    QString path = QDir(workDir).filePath(QLatin1String(HelpFileName));
    QByteArray bytes;
    QString reason;
    HelpRead read = readHelpFile(path, &bytes, &reason);
    // Started in a directory without a help file: the installed one.
    QString installedReason;
    // A file that exists but fails keeps its own reason; when the installed copy also fails, its
    // reason goes to installedReason and the message names the working-directory path.
    if (read == HelpRead::Missing && !installedHelp.isEmpty()
        && readHelpFile(installedHelp, &bytes, &installedReason) == HelpRead::Read) {
        path = installedHelp;
        read = HelpRead::Read;
    }
    if (read == HelpRead::Read && readRtf(bytes, *RichEdit1->document(), &reason)) {
        RichEdit1->moveCursor(QTextCursor::Start);
        return;
    }
    presenter.error(QStringLiteral("Ошибка"),
                    QStringLiteral("Не удалось загрузить справку из файла %1: %2.\n"
                                   "Окно «Справка» будет пустым. Положите файл справки в рабочий каталог "
                                   "программы и запустите ее заново.")
                        .arg(QDir::toNativeSeparators(path), reason));
}
