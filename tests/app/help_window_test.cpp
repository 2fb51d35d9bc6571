// The help window reads the help file once at start-up; a file it cannot use is
// reported and the window stays empty.
#include "app/form_help.h"
#include "app/recording_presenter.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

QString shippedHelpFile()
{
    return QStringLiteral(LENTAR_SOURCE_DIR "/assets/Help_lentar_3dm.rtf");
}

} // namespace

TEST(HelpWindow, ShowsTheShippedManual)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(shippedHelpFile(), dir.filePath(HelpFileName)));
    RecordingPresenter presenter;
    TFormHelp help;
    help.FormCreate(dir.path(), presenter);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    const QString text = help.RichEdit1->toPlainText();
    // Every subject of the manual is there, in readable Russian.
    for (const char* subject : {"Подключение счетчика", "F12", "зеленый", "красный", "Plc-модем", "Журнал",
                                "Экспорт", "База данных", "Брак", "Сканер", "Терминал", "dialout"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(subject))) << subject;
    EXPECT_FALSE(text.contains(u'\uFFFD'));
    EXPECT_FALSE(text.contains(QLatin1String("\\")));  // no control word shown as text
}

TEST(HelpWindow, AFileItCannotUseIsReportedAndStartUpGoesOn)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}},
        {"a directory", [](const QString& path) { QDir().mkpath(path); }},
        {"not rich text",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("Справка");
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(HelpFileName);
        c.make(path);
        RecordingPresenter presenter;
        TFormHelp help;
        help.FormCreate(dir.path(), presenter);
        ASSERT_EQ(presenter.boxes.size(), 1) << c.name;
        EXPECT_EQ(presenter.boxes[0].kind, RecordingPresenter::Kind::Error);
        EXPECT_TRUE(presenter.boxes[0].text.contains(path)) << presenter.boxes[0].text.toStdString();
        EXPECT_TRUE(help.RichEdit1->toPlainText().isEmpty()) << c.name;
    }
}
