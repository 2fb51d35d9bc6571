#include "app/message_presenter.h"
#include <QApplication>
#include <QMessageBox>

namespace {

void showBox(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    // Application-modal over whatever window is active: a message about the meter or a
    // file can come while a dialog (help, reject classifier) is open, and must block the
    // whole program until read rather than hide behind the main window.
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // The texts carry what came from outside (file names, the server's and the
    // meter's words): shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void MessageBoxPresenter::error(const QString& caption, const QString& text)
{
    showBox(QMessageBox::Critical, caption, text);
}

void MessageBoxPresenter::warning(const QString& caption, const QString& text)
{
    showBox(QMessageBox::Warning, caption, text);
}

void MessageBoxPresenter::info(const QString& caption, const QString& text)
{
    showBox(QMessageBox::Information, caption, text);
}
