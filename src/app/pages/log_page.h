#pragma once
// The log page ("Терминал" in master mode, "Протокол" otherwise): the switch and the
// exchange log.
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;

class LogPage : public QWidget {
public:
    explicit LogPage(QWidget* parent = nullptr);

    QCheckBox* CheckBox_Terminal;
    QPlainTextEdit* Memo_Terminal;
};
