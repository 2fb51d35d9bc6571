// The About window: its texts, its pictures, the memory lines and the links.
#include "app/about_box.h"
#include "app/physical_memory.h"
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Russian groups thousands with a no-break space.
const QString Nbsp = QStringLiteral("\u00A0");

// Saves the default locale on construction and restores it on destruction, so the Russian locale
// set in between does not carry into later tests.
struct RussianLocale {
    QLocale before;
    RussianLocale() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    ~RussianLocale() { QLocale::setDefault(before); }
};

// True when the label shows a picture that is not empty.
bool showsPicture(const QLabel* label)
{
    // A label without a pixmap gives a null image and fails at once.
    const QImage image = label->pixmap().toImage();
    if (image.isNull())
        return false;
    // Every pixel is scanned, and a picture that is fully transparent counts as not shown.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

TEST(MemoryLine, KilobytesToTheNearestWholeWithTheRegionalSeparator)
{
    RussianLocale russian;
    struct Case {
        std::uint64_t bytes;
        QString shown;
    };
    // Bytes are rounded to the nearest kilobyte, halves up. 511 bytes is 0.499 KB and shows 0; 512
    // is exactly 0.5 and shows 1; 1536 is 1.5 and shows 2. 8 GiB plus 1023 bytes is 8 388 608.999
    // KB and shows as 8 388 609.
    const Case cases[] = {
        {0, "0 KB"},
        {511, "0 KB"},
        {512, "1 KB"},
        {1536, "2 KB"},
        {999 * 1024, "999 KB"},
        {1000 * 1024, "1" + Nbsp + "000 KB"},
        {8ull * 1024 * 1024 * 1024 + 1023, "8" + Nbsp + "388" + Nbsp + "609 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memoryLine("Всего физической памяти: ", c.bytes), "Всего физической памяти: " + c.shown) << c.bytes;
}

TEST(MemoryLine, SystemFiguresArePlausible)
{
    const PhysicalMemory m = systemPhysicalMemory();
    // Only bounds are checked, since the real figures differ between machines: more than 16 MiB in
    // all, and some memory available but no more than the total.
    EXPECT_GT(m.total, 16ull * 1024 * 1024);
    EXPECT_GT(m.available, 0u);
    EXPECT_LE(m.available, m.total);
}

TEST(AboutBox, ShowsTheProgramAndTheMaker)
{
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "О программе");
    EXPECT_EQ(box.ProductName->text(), "3-х тарифный эл. счетчик");
    EXPECT_TRUE(box.ProductName->font().bold());
    EXPECT_EQ(box.Label11->text(), "Программирование Коврел-480");
    EXPECT_TRUE(box.Label11->font().bold());
    EXPECT_EQ(box.Version->text(), "Версия 1.1");
    EXPECT_FALSE(box.Copyright->text().isEmpty());
    EXPECT_EQ(box.GroupBox1->title(), "Наши координаты");
    for (const char* caption : {"Web-страница:", "E-mail:", "Телефоны:"}) {
        bool found = false;
        for (const QLabel* l : box.GroupBox1->findChildren<QLabel*>())
            found = found || l->text() == QString::fromUtf8(caption);
        EXPECT_TRUE(found) << caption;
    }
    EXPECT_TRUE(box.Label3->text().contains(QLatin1String(MakerWebAddress)));
    EXPECT_TRUE(box.Label6->text().contains(QLatin1String(MakerEmail)));
    EXPECT_FALSE(box.Label8->text().isEmpty());
    EXPECT_FALSE(box.Label9->text().isEmpty());
    EXPECT_TRUE(box.OKButton->isDefault());
    EXPECT_TRUE(showsPicture(box.Image2)) << "program icon";
    EXPECT_TRUE(showsPicture(box.Image1)) << "picture";
    EXPECT_EQ(box.Image2->size(), QSize(32, 32));
    EXPECT_EQ(box.Image1->size(), QSize(116, 123));
}

TEST(AboutBox, MemoryLinesAreRecomputedAtEachActivation)
{
    RussianLocale russian;
    TAboutBox box;
    // 2048 MiB is 2 097 152 KB, and 300 bytes round down to 0 KB.
    std::uint64_t total = 2048ull * 1024 * 1024;
    std::uint64_t available = 300;
    // The hook replaces the system query, so the expected lines follow from the two variables
    // above.
    box.memory = [&] { return PhysicalMemory{total, available}; };
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&box, &activate);
    EXPECT_EQ(box.Label1->text(), "Всего физической памяти: 2" + Nbsp + "097" + Nbsp + "152 KB");
    EXPECT_EQ(box.Label2->text(), "Доступно физической памяти: 0 KB");

    available = 1500ull * 1024;
    // The same box, activated again after the figure changes, shows the new value, so nothing is
    // kept between activations.
    QCoreApplication::sendEvent(&box, &activate);
    EXPECT_EQ(box.Label2->text(), "Доступно физической памяти: 1" + Nbsp + "500 KB");
}

TEST(AboutBox, LinksOpenTheAddressAndANewMessage)
{
    TAboutBox box;
    QList<QUrl> opened;
    box.openUrl = [&](const QUrl& url) {
        opened << url;
        return false;  // a link the desktop cannot open says nothing
    };
    // The link text is only "#", so the URLs opened must come from the maker constants and not
    // from the label's link.
    emit box.Label3->linkActivated(QStringLiteral("#"));
    emit box.Label6->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QLatin1String(MakerWebAddress)),
                                   QUrl(QStringLiteral("mailto:") + QLatin1String(MakerEmail))}));
    EXPECT_EQ(box.Label3->cursor().shape(), Qt::PointingHandCursor);
}
