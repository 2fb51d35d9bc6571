#include "app/form_status.h"

#include "meter/status_byte.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormStatus::TFormStatus(QWidget* parent)
    : QDialog(parent)
    , Label1(new QLabel(QStringLiteral("Статус : "), this))
    , SpinEdit1(new QSpinBox(this))
    , Button1(new QPushButton(QStringLiteral("Закрыть"), this))
    , Memo1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FormStatus"));
    setWindowTitle(QStringLiteral("Расшифровка статуса"));

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(SpinEdit1);

    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 255);
    SpinEdit1->setValue(1);
    SpinEdit1->setAccessibleName(QStringLiteral("Статус"));

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAccessibleName(QStringLiteral("Расшифровка"));
    Memo1->setMinimumHeight(137);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, QColor(128, 0, 0));  // maroon
    Memo1->setPalette(palette);

    // The value at the top left, the button at the right; the memo fills the width
    // below them, docked to the bottom edge.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 4, 8, 4);
    top->addWidget(Label1);
    top->addWidget(SpinEdit1);
    top->addStretch(1);
    top->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    // A fixed dialog border, as large as the contents and never less than 327 x 168;
    // QDialog centres itself over its parent.
    setFixedSize(sizeHint().expandedTo(QSize(327, 168)));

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
