#include "app/form_help.h"
#include "app/message_presenter.h"
#include "app/rtf_reader.h"
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1, 1);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    layout->addWidget(Panel1);
}

void TFormHelp::FormCreate(const QString& workDir, MessagePresenter& presenter)
{
    const QString path = QDir(workDir).filePath(QLatin1String(HelpFileName));
    QFile file(path);
    QString reason;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            reason = file.errorString();
        else if (readRtf(bytes, *RichEdit1->document(), &reason)) {
            RichEdit1->moveCursor(QTextCursor::Start);
            return;
        }
    }
    presenter.error(QStringLiteral("Ошибка"),
                    QStringLiteral("Не удалось загрузить справку из файла %1: %2.\n"
                                   "Окно «Справка» будет пустым. Положите файл справки в рабочий каталог "
                                   "программы и запустите ее заново.")
                        .arg(QDir::toNativeSeparators(path), reason));
}
