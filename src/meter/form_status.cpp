#include "meter/form_status.h"

#include "meter/status_byte.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

TFormStatus::TFormStatus(QWidget* parent)
    : QDialog(parent)
    , Label1(new QLabel(QStringLiteral("Статус : "), this))
    , SpinEdit1(new QSpinBox(this))
    , Button1(new QPushButton(QStringLiteral("Закрыть"), this))
    , Memo1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FormStatus"));
    setWindowTitle(QStringLiteral("Расшифровка статуса"));
    setFixedSize(327, 168);  // fixed dialog border; QDialog centres itself over its parent

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 52, 16);

    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(64, 4, 81, 22);
    SpinEdit1->setRange(1, 255);
    SpinEdit1->setValue(1);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(240, 2, 75, 25);
    Button1->setAutoDefault(false);

    // Docked to the bottom edge, full width.
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, 168 - 137, 327, 137);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, QColor(128, 0, 0));  // maroon
    Memo1->setPalette(palette);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of the text: the spin box's own signal for values set or typed, its
    // text field's for text that is not a number (a cleared field), for which the spin
    // box stays silent.
    connect(SpinEdit1, &QSpinBox::textChanged, this, [this] { SpinEdit1Change(); });
    connect(SpinEdit1->findChild<QLineEdit*>(), &QLineEdit::textChanged, this, [this] { SpinEdit1Change(); });
    FormCreate();
}

void TFormStatus::FormCreate()
{
    SpinEdit1Change();
}

void TFormStatus::SpinEdit1Change()
{
    // The number as typed; text that is not one (an empty field) decodes as 1.
    bool ok = false;
    int value = SpinEdit1->cleanText().trimmed().toInt(&ok);
    if (!ok)
        value = 1;
    Memo1->setPlainText(decodeStatusByte(static_cast<std::uint8_t>(value)).lines.join(u'\n'));
}
