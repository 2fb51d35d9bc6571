#include "app/about_box.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));

    ProductName = new QLabel(QStringLiteral("3-х тарифный эл. счетчик"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    ProductName->setFont(big);
    Label11 = new QLabel(QStringLiteral("Программирование Коврел-480"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    QFont bold = Label11->font();
    bold.setBold(true);
    Label11->setFont(bold);
    Version = new QLabel(QStringLiteral("Версия 1.1"), this);
    Version->setObjectName(QStringLiteral("Version"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {ProductName, Label11, Version}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    layout->addStretch();
    layout->addWidget(OKButton, 0, Qt::AlignCenter);
    // A fixed dialog frame, as large as the contents in the desktop's font and never
    // less than 348 x 318.
    setFixedSize(sizeHint().expandedTo(QSize(348, 318)));
}
