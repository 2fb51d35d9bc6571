// The barcode scanner end to end: the scanner simulator on COM2 sends a code, the
// window takes it as the factory number, and F12 programs it into the virtual meter.
#include "app/indicator_shape.h"
#include "e2e_fixture.h"
#include "empty_production_database.h"
#include "serial/vacomm.h"
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>

namespace {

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
};

} // namespace

TEST(ScannerE2e, AScannedNumberIsProgrammedIntoTheMeterByF12)
{
    ASSERT_TRUE(QFileInfo(scannerSimPath()).isExecutable()) << "build the scanner-sim target first";
    ScannerE2e f;
    TFormMain& w = f.start();
    // The database knows this workstation (nothing is programmed for one it does not
    // know), but not the meter number that will be scanned.
    w.seams().computerName = [] { return QStringLiteral("ws1"); };
    w.seams().userName = [] { return QStringLiteral("op"); };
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
    ASSERT_TRUE(w.ports().VaComm2->Active());
    ASSERT_TRUE(f.connect());
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps + 1));
    ASSERT_TRUE(f.waitUntil([&] { return w.actionList().ActionSetting->isEnabled(); }));

    f.scan("bad-code\n");  // not a number: nothing changes, the operator is told
    ASSERT_TRUE(f.waitUntil([&] { return w.statusPanels().ScanStatus->text().contains("bad-code"); }));
    EXPECT_EQ(w.setupPage().SpinEdit_Number->value(), 0);

    f.scan("54321\n");
    ASSERT_TRUE(f.waitUntil([&] { return w.setupPage().SpinEdit_Number->value() == 54321; }));
    EXPECT_EQ(w.marks().mark(w.setupPage().SpinEdit_Number), 1);
    EXPECT_TRUE(w.statusPanels().ScanStatus->text().isEmpty());
    // The meter's own number (none yet) does not overwrite the scanned one.
    ASSERT_TRUE(f.pollFrames(ExchangeEngine::PollSteps));
    EXPECT_EQ(w.setupPage().SpinEdit_Number->value(), 54321);

    w.actionList().ActionSetting->trigger();
    ASSERT_TRUE(f.waitUntil([&] { return !w.toolBar().Shape1->isHidden() && w.toolBar().Shape1->fill() == QColor(0, 255, 0); }, 10000))
        << w.logPage().Memo_Terminal->toPlainText().toStdString();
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
