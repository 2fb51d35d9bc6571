/*
 * Builds the reject-code dialog and connects its code field, list and button to the store and
 * usedCodes functions that its opener sets. Every time the window is shown, it clears the code
 * field, disables the button and refills the list from usedCodes. Typing, or clicking a listed
 * code (which copies the code into the field), enables the button only while rejectCode gives a
 * non-empty text for the field. A successful store disables the button again and refreshes the
 * list. A failed store keeps the field as typed and reports the failure through presenter, when
 * one is set.
 */
#include "app/spoilage_window.h"
#include "app/plain_text.h"
#include "app/labeled_edit.h"
#include "app/message_presenter.h"
#include "app/secondary_windows.h"
#include "records/production_spoilage.h"
#include "records/server_message.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSpoilage::TFormSpoilage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSpoilage"));
    setWindowTitle(QStringLiteral("Классификатор брака"));
    // No size grip: it would sit over the bottom panel; the frame still resizes the window.
    setSizeGripEnabled(false);

    auto* codesLabel = plainLabel(new QLabel(QStringLiteral("Коды брака, записанные ранее (щелчок переносит код в поле):"), this));
    ListCodes = new QListWidget(this);
    ListCodes->setObjectName(QStringLiteral("ListCodes"));
    ListCodes->setAccessibleName(QStringLiteral("Коды брака, записанные ранее"));
    codesLabel->setBuddy(ListCodes);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    LabeledEdit1 = new LabeledEdit(QStringLiteral("LabeledEdit1"), QStringLiteral("Счетчик №"), Panel1);
    LabeledEdit1->setReadOnly(true);
    LabeledEdit2 = new LabeledEdit(QStringLiteral("LabeledEdit2"), QStringLiteral("Код брака"), Panel1);
    BitBtn1 = new QPushButton(QStringLiteral("Запись в БД"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(QStringLiteral("Запись в БД"));
    // Without this, a QDialog makes the push button its default, and Enter in the code field would
    // store the code.
    BitBtn1->setAutoDefault(false);

    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(LabeledEdit1->label());
    bottom->addWidget(LabeledEdit1);
    bottom->addWidget(LabeledEdit2->label());
    bottom->addWidget(LabeledEdit2, 1);
    bottom->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(codesLabel);
    layout->addWidget(ListCodes, 1);
    layout->addWidget(Panel1);
    resize(544, 372);

    // A list click sets the text through setText, which also fires textChanged, so a copied code
    // enables the button just as a typed one does.
    connect(LabeledEdit2, &QLineEdit::textChanged, this, [this] { LabeledEdit2Change(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(ListCodes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { LabeledEdit2->setText(item->text()); });
}

void TFormSpoilage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The steps run after the base class has shown the dialog, on every show, not only the first.
    FormActivate();
}

void TFormSpoilage::FormActivate()
{
    LabeledEdit2->clear();
    // The button starts disabled until the field holds something rejectCode accepts.
    BitBtn1->setEnabled(false);
    fillCodes();
    LabeledEdit2->setFocus();
}

void TFormSpoilage::LabeledEdit2Change()
{
    // For example, a field whose text gives an empty rejectCode, such as an empty field, leaves
    // the button disabled.
    BitBtn1->setEnabled(!rejectCode(LabeledEdit2->text()).isEmpty());
}

void TFormSpoilage::BitBtn1Click()
{
    // With no store set, a click does nothing and the button stays enabled.
    if (!store)
        return;
    // The text is passed as typed, not as rejectCode turns it.
    const DbStatus stored = store(LabeledEdit2->text());
    if (!stored.ok()) {
        // Nothing of the store stayed: the button stays for another try.
        if (presenter)
            presenter->error(QStringLiteral("Ошибка записи в БД"),
                             QStringLiteral("Брак не записан. Проверьте связь с БД и нажмите «Запись в БД» еще раз.\n"
                                            "Сообщение сервера: %1")
                                 .arg(serverMessageForBox(stored.error())));
        return;
    }
    // The code stays in the field, but a second click cannot store it again until the text
    // changes; the refill shows the new code in the list.
    BitBtn1->setEnabled(false);
    fillCodes();
}

void TFormSpoilage::fillCodes()
{
    // The list is cleared before the query, so a missing or failed usedCodes leaves it empty
    // rather than stale.
    ListCodes->clear();
    if (!usedCodes)
        return;
    // The list is a convenience: without it the code is typed.
    const DbOutcome<QStringList> codes = usedCodes();
    // A failed query shows no message.
    if (codes.ok())
        ListCodes->addItems(codes.value());
}

QDialog* createSpoilageWindow(QWidget* parent)
{
    return new TFormSpoilage(parent);
}
