#pragma once
// The log page ("Терминал" in master mode, "Протокол" otherwise): the switch and the
// exchange log. The log keeps its newest lines only.
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;

class LogPage : public QWidget {
    Q_OBJECT
public:
    // The most lines the log keeps; the oldest goes when a new one comes.
    static constexpr int LineLimit = 1500;

    explicit LogPage(QWidget* parent = nullptr);

    // Whether the operator has the log switched on, and the switch set from the program
    // (the mode's default).
    bool logging() const;
    void setLogging(bool on);
    // A line of the exchange, whether the log is switched on or not (the engine asks
    // before it writes its traffic).
    void appendLine(const QString& line);
    // A warning (a decoder's, a recorder's notice): one line while the log is switched on.
    void warn(const QString& text);
    // Every line goes, as when polling starts again.
    void clear();

signals:
    // The log's text changed by a new line or clearing (not by dropping its oldest line).
    void changed();

private:
    void keepLineLimit();

    QCheckBox* CheckBox_Terminal;
    QPlainTextEdit* Memo_Terminal;
    bool trimming_ = false;
};
