// What the operator's edits do on the "Установка" page itself: the password fields'
// checks and hints, and the pick lists of the zone table.
#include "app/pages/setup_page.h"
#include "app/pick_list_delegate.h"
#include "programming/cp1251.h"
#include "programming/password.h"
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolTip>
#include <QValidator>

namespace {

// Refuses any text with a character the meter's code page (Windows-1251) cannot carry,
// so a password is never sent with a character silently replaced.
// The new password may be typed with a blank at the end (another character may follow),
// but is not acceptable while it ends with one.
class PasswordValidator : public QValidator {
public:
    PasswordValidator(bool newPassword, QObject* parent) : QValidator(parent), newPassword_(newPassword) {}
    State validate(QString& input, int&) const override
    {
        if (!isCp1251Encodable(input))
            return Invalid;
        return newPassword_ && endsWithBlank(input) ? Intermediate : Acceptable;
    }

private:
    bool newPassword_;
};

} // namespace

void SetupPage::wirePasswordFields()
{
    for (QLineEdit* field : {LabeledPass1, LabeledPass2}) {
        field->setMaxLength(PasswordLength);
        field->setValidator(new PasswordValidator(field == LabeledPass1, field));
        connect(field, &QLineEdit::textChanged, this, [this, field] { passwordChanged(field); });
        // A refused keystroke or paste: say why, unless the field was simply full.
        connect(field, &QLineEdit::inputRejected, this, [field] {
            if (field->text().size() < field->maxLength())
                QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), PasswordCharacterHint, field);
        });
    }
}

void SetupPage::passwordChanged(QLineEdit* field)
{
    field->setToolTip(passwordHint(field->text()));
    if (field == LabeledPass1 && endsWithBlank(field->text()) && field->hasFocus())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), PasswordTrailingBlankHint, field);
}

void SetupPage::setupScheduleEditor()
{
    // The tariff cells can be picked from "1", "2", "3" but not typed into.
    ValueListEditor1->setItemDelegateForColumn(
        ZoneTariffColumn,
        new PickListDelegate({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, ValueListEditor1));
    ValueListEditor1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed);
}
