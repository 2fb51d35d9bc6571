#pragma once
// The reject classifier "Классификатор брака": the operator types the reject code of
// the meter shown and stores it with "Запись в БД". The pane above lists the codes
// recorded before, most used first; a click copies one into the code field. The
// window knows no database: the reject command gives it the store and the code list.
#include "records/db_outcome.h"
#include <QDialog>
#include <QStringList>
#include <functional>

class LabeledEdit;
class MessagePresenter;
class QListWidget;
class QPushButton;

class TFormSpoilage : public QDialog {
    Q_OBJECT

public:
    explicit TFormSpoilage(QWidget* parent = nullptr);

    qint64 ElectroId = 0;  // the meter the window was opened for
    // Stores the reject code (as typed) for ElectroId.
    std::function<DbStatus(const QString& code)> store;
    // The codes recorded before, most used first.
    std::function<DbOutcome<QStringList>()> usedCodes;
    MessagePresenter* presenter = nullptr;

    QListWidget* ListCodes;
    QWidget* Panel1;
    LabeledEdit* LabeledEdit1;  // "Счетчик №", read-only
    LabeledEdit* LabeledEdit2;  // "Код брака"
    QPushButton* BitBtn1;       // "Запись в БД"

    void FormActivate();
    void LabeledEdit2Change();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillCodes();
};
