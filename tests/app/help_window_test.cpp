// The help window reads the help file once at start-up; a file it cannot use is
// reported and the window stays empty.
#include "app/form_help.h"
#include "app/recording_presenter.h"
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
                                "Экспорт", "База данных", "Брак", "Сканер", "Терминал", "dialout", "Стенд",
                                "Записать все", "Автоматически"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(subject))) << subject;
    EXPECT_FALSE(text.contains(u'\uFFFD'));
    EXPECT_FALSE(text.contains(QLatin1String("\\")));  // no control word shown as text
}

TEST(HelpWindow, AFileItCannotUseIsReportedAndStartUpGoesOn)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}, "файл не найден"},
        {"a directory", [](const QString& path) { QDir().mkpath(path); }, "это каталог, а не файл"},
        {"not rich text",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("Справка");
         },
         "файл не в формате RTF"},
        // Nobody writes to it: reading it would hold start-up for ever.
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); },
         "это не обычный файл"},
        {"larger than a help file can be",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("{\\rtf1 ");
             ASSERT_TRUE(f.resize(MaxHelpFileBytes + 1));  // sparse: no time spent writing it
         },
         "файл слишком большой (17 МБ; справка может занимать не больше 16 МБ)"},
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
        const QString text = presenter.boxes[0].text;
        EXPECT_TRUE(text.contains(path) && text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_TRUE(help.RichEdit1->toPlainText().isEmpty()) << c.name;
    }
}

// A help file of many short runs of changing format (here 240 KB) is read and laid
// out in time proportional to its size, not to the square of its runs.
TEST(HelpWindow, AFileOfManyFormatChangesShowsAtOnce)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(HelpFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 20000; ++i)
        rtf += "{\\b x}{\\i y}";
    f.write(rtf + "}");
    f.close();

    QElapsedTimer timer;
    timer.start();
    RecordingPresenter presenter;
    TFormHelp help;
    help.FormCreate(dir.path(), presenter);
    help.show();
    const QSizeF laidOut = help.RichEdit1->document()->documentLayout()->documentSize();
    EXPECT_LT(timer.elapsed(), 10000);  // about 0.1 s; it took a minute when each run was laid out anew
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_GT(laidOut.height(), 0.0);
    EXPECT_EQ(help.RichEdit1->toPlainText().size(), 40000);
}

// Started from a shell in a directory without a help file, the program shows the
// installed one; a help file of the working directory comes first.
TEST(HelpWindow, WithoutAHelpFileInTheWorkingDirectoryTheInstalledOneShows)
{
    QTemporaryDir dir;
    RecordingPresenter presenter;
    TFormHelp help;
    help.FormCreate(dir.path(), presenter, shippedHelpFile());
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(help.RichEdit1->toPlainText().contains("Подключение счетчика"));

    QFile own(dir.filePath(HelpFileName));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("{\\rtf1 the plant's own manual}");
    own.close();
    TFormHelp second;
    second.FormCreate(dir.path(), presenter, shippedHelpFile());
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(second.RichEdit1->toPlainText(), "the plant's own manual");

    // Neither: the box names the working directory's file.
    QTemporaryDir empty;
    TFormHelp third;
    third.FormCreate(empty.path(), presenter, empty.filePath("missing.rtf"));
    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_TRUE(presenter.boxes[0].text.contains(empty.filePath(HelpFileName)));
    EXPECT_TRUE(presenter.boxes[0].text.contains("файл не найден"));
}
