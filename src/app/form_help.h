#pragma once
// The help window "Справка": the operator's manual, read once at start-up from the
// rich-text file in the working directory, and the "Выход" button.
#include <QDialog>

class MessagePresenter;
class QPushButton;
class QTextEdit;

class TFormHelp : public QDialog {
public:
    explicit TFormHelp(QWidget* parent = nullptr);

    // Loads "Help_lentar_3dm.rtf" from `workDir` into RichEdit1. A file that is missing,
    // unreadable or not rich text is reported in an error box; the window then stays
    // empty and start-up goes on.
    void FormCreate(const QString& workDir, MessagePresenter& presenter);

    QTextEdit* RichEdit1;
    QWidget* Panel1;
    QPushButton* Button1;
};

// The help file's name in the working directory.
inline constexpr const char* HelpFileName = "Help_lentar_3dm.rtf";
