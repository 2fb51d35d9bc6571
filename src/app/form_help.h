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

    // Loads "Help_lentar_3dm.rtf" from `workDir` into RichEdit1; when the working
    // directory has none, the installed help file `installedHelp` (if given). A file
    // that is missing, unreadable, not a regular file, larger than MaxHelpFileBytes or
    // not rich text is reported in an error box; the window then stays empty and
    // start-up goes on.
    void FormCreate(const QString& workDir, MessagePresenter& presenter, const QString& installedHelp = {});

    QTextEdit* RichEdit1;
    QWidget* Panel1;
    QPushButton* Button1;
};

// The help file's name in the working directory.
inline constexpr const char* HelpFileName = "Help_lentar_3dm.rtf";

// The largest help file read. A manual with pictures stays far below it, and a file
// this large of nothing but format changes still reads in about a second.
inline constexpr qint64 MaxHelpFileBytes = 16 * 1024 * 1024;
