// The barcode scanner end to end: the scanner simulator on COM2 sends a code, the
// window takes it as the factory number, and F12 programs it into the virtual meter;
// a code that is markup is shown as the characters scanned.
#include "page_drivers.h"
#include "app/indicator_shape.h"
#include "app/scan_text.h"
#include "e2e_fixture.h"
#include "empty_production_database.h"
#include "serial/vacomm.h"
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "setup_page_driver.h"
#include "window_driver.h"

namespace {

// The scanner port's component, found by its name.
TVaComm& scannerComm(const TFormMain& w)
{
    return dynamic_cast<TVaComm&>(*w.findChild<QObject*>(QStringLiteral("VaComm2")));
}

QString scannerSimPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/scanner-sim/scanner-sim");
}

// Production-database mode with the virtual meter on COM1 and the scanner on COM2.
struct ScannerE2e : E2eFixture {
    QProcess scanner;

    ScannerE2e()
    {
        scanner.start(scannerSimPath(), {QStringLiteral("--link"), scannerLink(), QStringLiteral("--end"),
                                         QStringLiteral("crlf")});
        if (!scanner.waitForStarted() || !waitUntil([&] { return QFileInfo(scannerLink()).isSymLink(); }))
            ADD_FAILURE() << "scanner-sim: " << scanner.readAllStandardError().toStdString();
        writeConfig("Port=1\nSql=\nScaner=2\n[Ports]\nCOM1=" + linkPath().toUtf8() + "\nCOM2=" +
                    scannerLink().toUtf8() + "\n" + emptyProductionDatabase(QDir(dir.path())));
        // This workstation and its operator, as the database may know them.
        env.computerName = [] { return QStringLiteral("ws1"); };
        env.userName = [] { return QStringLiteral("op"); };
    }
    ~ScannerE2e()
    {
        window.reset();
        scanner.closeWriteChannel();
        if (!scanner.waitForFinished(3000))
            scanner.kill();
    }
    QString scannerLink() const { return dir.filePath(QStringLiteral("scanner")); }

    void scan(const QByteArray& line)
    {
        scanner.write(line);
        scanner.waitForBytesWritten(3000);
    }

    // The database knows this workstation, so the window, once shown, identifies it and
    // stays open.
    void knownWorkstation()
    {
        SqlSettings settings;
        settings.driver = QStringLiteral("QSQLITE");
        settings.name = QDir(dir.path()).filePath(QStringLiteral("duzezerezudu.sqlite"));
        SqlConnection db(settings);
        for (const char* sql : {"INSERT INTO computer(name) VALUES('ws1')", "INSERT INTO operator(login) VALUES('op')",
                                "INSERT INTO plant(computer_id, type_id, port) VALUES(1, 3, '1')"}) {
            SqlStatement seed(db, QStringLiteral("seed"), QLatin1String(sql));
            ASSERT_TRUE(seed.execute().ok()) << sql;
        }
    }
};

// What the operator reads: the text as a label or a tool tip shows it, markup applied.
QString shownText(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Opens the other end of a FIFO whenever someone waits to read it, so a window that
// tries to read it as a picture is released instead of hanging the test; counts how
// often that was needed.
class FifoReleaser {
public:
    explicit FifoReleaser(const QString& path) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++released_;
                    ::close(fd);
                }
            }
        });
    }
    ~FifoReleaser()
    {
        stop_ = true;
        thread_.join();
    }
    int released() const { return released_; }

private:
    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<int> released_{0};
    std::thread thread_;
};

} // namespace

TEST(ScannerE2e, AScannedNumberIsProgrammedIntoTheMeterByF12)
{
    ASSERT_TRUE(QFileInfo(scannerSimPath()).isExecutable()) << "build the scanner-sim target first";
    ScannerE2e f;
    TFormMain& w = f.start();
    const WindowDriver d{w};
    // The database knows this workstation (nothing is programmed for one it does not
    // know), but not the meter number that will be scanned.
    {
        SqlSettings settings;
        settings.driver = QStringLiteral("QSQLITE");
        settings.name = QDir(f.dir.path()).filePath(QStringLiteral("duzezerezudu.sqlite"));
        SqlConnection db(settings);
        for (const char* sql : {"INSERT INTO computer(name) VALUES('ws1')", "INSERT INTO operator(login) VALUES('op')",
                                "INSERT INTO plant(computer_id, type_id, port) VALUES(1, 3, '1')"}) {
            SqlStatement seed(db, QStringLiteral("seed"), QLatin1String(sql));
            ASSERT_TRUE(seed.execute().ok()) << sql;
        }
    }
    ASSERT_TRUE(scannerComm(w).Active());
    ASSERT_TRUE(f.connect());
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps + 1));
    ASSERT_TRUE(f.waitUntil([&] { return d.action("ActionSetting")->isEnabled(); }));

    f.scan("bad-code\n");  // not a number: nothing changes, the operator is told
    ASSERT_TRUE(f.waitUntil([&] { return d.statusPanel("ScanStatus")->text().contains("bad-code"); }));
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 0);

    f.scan("54321\n");
    ASSERT_TRUE(f.waitUntil([&] { return setupPage(w).SpinEdit_Number->value() == 54321; }));
    EXPECT_EQ(setupPage(w).marks().mark(setupPage(w).SpinEdit_Number), 1);
    EXPECT_TRUE(d.statusPanel("ScanStatus")->text().isEmpty());
    // The meter's own number (none yet) does not overwrite the scanned one.
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps));
    EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 54321);

    d.action("ActionSetting")->trigger();
    ASSERT_TRUE(f.waitUntil([&] { return !d.indicator()->isHidden() && d.indicator()->fill() == QColor(0, 255, 0); }, 10000))
        << logPage(w).Memo_Terminal->toPlainText().toStdString();
    const MeterState programmed = f.meter.state();
    EXPECT_EQ(programmed.factoryNumber, 54321u);
    EXPECT_EQ(programmed.plcGroup, 43);  // derived from the number
    EXPECT_EQ(programmed.plcAddress, 21);
    // The database does not list the meter number, so the record of the write is
    // refused, and the operator is told so; nothing else fails.
    for (const auto& box : f.presenter.boxes)
        EXPECT_TRUE(box.caption.startsWith(QStringLiteral("Ошибка"))) << box.caption.toStdString();
    EXPECT_LE(f.presenter.boxes.size(), 1);
}

TEST(ScannerE2e, ACodeThatIsMarkupIsShownAsTextAndOpensNothing)
{
    ASSERT_TRUE(QFileInfo(scannerSimPath()).isExecutable()) << "build the scanner-sim target first";
    ScannerE2e f;
    TFormMain& w = f.start();
    f.knownWorkstation();
    ASSERT_TRUE(scannerComm(w).Active());
    const QString fifo = f.dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FifoReleaser releaser(fifo);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QLabel* status = WindowDriver(w).statusPanel("ScanStatus");

    // A picture naming a FIFO would hold the window in open() at every repaint; markup
    // that restyles the label would pass a rejected code off as accepted.
    for (const QString& code : {QStringLiteral("<img src=%1>").arg(fifo),
                                QStringLiteral("<font size=6 color=green><b>OK 100002</b></font><!--")}) {
        f.scan(code.toUtf8() + "\r\n");
        ASSERT_TRUE(f.waitUntil([&] { return status->text().contains(code); })) << code.toStdString();
        status->repaint();  // laid out and painted as the operator sees it
        QTest::qWait(200);
        const QString expected = scanRejectText(code, readScanNumber(code));
        EXPECT_EQ(shownText(status->text(), status->textFormat()), expected);
        EXPECT_EQ(shownText(status->toolTip(), Qt::AutoText), expected);
        EXPECT_EQ(setupPage(w).SpinEdit_Number->value(), 0);
    }
    EXPECT_EQ(releaser.released(), 0) << "the window opened the FIFO named in a scanned code";
    for (const auto& box : f.presenter.boxes)
        ADD_FAILURE() << box.text.toStdString();
}
