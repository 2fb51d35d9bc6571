// The local settings log in the window: restored settings come back into the controls
// (from either recorder), and "Открыть" and "Закрыть" open and close the browse view
// of Setting.DBF on the "База данных" page.
#include "app/formmain_p.h"
#include "app/message_presenter.h"
#include "app/window_settings.h"
#include "records/local_log.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

const QString DbErrorCaption = QStringLiteral("Ошибка БД");

} // namespace

void TFormMain::Private::WireLocalLog()
{
    // The rows shown never disagree with the filter: any change of it closes the view.
    QObject::connect(&databasePage(), &DatabasePage::filterChanged, q, [this] { ActionCloseExecute(); });
}

void TFormMain::Private::applyRestoredSettings(const RestoredSettings& restored)
{
    setupPage().restore(restored);
}

bool TFormMain::Private::reloadBrowseView()
{
    const DbStatus read = databasePage().browse(workDir());
    if (!read.ok()) {
        presenter().error(DbErrorCaption, read.error());
        return false;
    }
    return true;
}

void TFormMain::Private::ActionOpenExecute()
{
    if (!reloadBrowseView())
        return;
    actionList().ActionOpen->setEnabled(false);
    actionList().ActionClose->setEnabled(true);
    pages().PageControl1->setCurrentWidget(pages().TabSheet5);
}

void TFormMain::Private::ActionCloseExecute()
{
    databasePage().closeView();
    // The filter dates are set at start-up in either mode; the view is never offered
    // in production-database mode.
    actionList().ActionOpen->setEnabled(mode_.browsesLocalLog());
    actionList().ActionClose->setEnabled(false);
}
