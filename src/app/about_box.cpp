/*
 * Builds the About dialog from three bands stacked in one vertical layout: a raised panel with the
 * icon and four centred lines, a contacts group beside a picture, and the two memory lines above
 * OK. Each time the window becomes active, event() calls FormActivate, which refills the memory
 * lines through the `memory` seam. The two link labels lead to Label3Click and Label6Click, and
 * both hand their address to `openUrl`. The constructor sets `openUrl` to the desktop services, so
 * a test has to replace it after construction.
 */
#include "app/about_box.h"
#include "app/plain_text.h"
#include "app/app_pictures.h"
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The accessible name is the shown text, so a screen reader reads what the eye sees, and the
// object name lets findChild reach the label by name.
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = plainLabel(new QLabel(text, parent));
    l->setObjectName(QLatin1String(name));
    l->setAccessibleName(text);
    return l;
}

// A blue label with the hand cursor that runs `click` when pressed with the mouse or
// activated from the keyboard (Tab to it, then Enter).
QLabel* linkLabel(QWidget* parent, const char* name, const QString& text, const std::function<void()>& click)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::RichText);
    // The text is escaped before it goes into rich text, so characters such as & or < in an
    // address show as they are. The href "#" exists only so that linkActivated has a link to
    // report.
    l->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000ff\">%1</a>").arg(text.toHtmlEscaped()));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Qt does not open "#" itself; a click or Enter reaches only linkActivated.
    l->setOpenExternalLinks(false);
    l->setCursor(Qt::PointingHandCursor);
    l->setAccessibleName(text);
    // The lambda keeps its own copy of `click`, so the caller's argument may go away. Using `l` as
    // the context drops the connection when the label is destroyed.
    QObject::connect(l, &QLabel::linkActivated, l, [click] { click(); });
    return l;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Label3Click and Label6Click read this member on every click, so replacing it at any time
    // after construction takes effect.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    // Upper panel: icon at the left, the four centred lines.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Image2 = new QLabel(Panel2);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(32, 32);
    // The icon is drawn at the dialog's device pixel ratio, so on a 2x screen the 32 x 32 label
    // holds a 64 x 64 image.
    Image2->setPixmap(svgPixmap(ProgramIconResource, QSize(32, 32), devicePixelRatioF()));
    Image2->setAccessibleName(QStringLiteral("Значок программы"));
    auto* iconLayout = new QVBoxLayout(Panel2);
    iconLayout->setContentsMargins(2, 2, 2, 2);
    iconLayout->addWidget(Image2);

    ProductName = label(Panel1, "ProductName", QStringLiteral("3-х тарифный эл. счетчик"));
    QFont big(QStringLiteral("Arial"));
    big.setBold(true);
    // The name is 1.5 times the label's current point size, for example 9 pt gives 13.5 pt.
    big.setPointSizeF(ProductName->font().pointSizeF() * 1.5);
    ProductName->setFont(big);
    Label11 = label(Panel1, "Label11", QStringLiteral("Программирование Коврел-480"));
    QFont bold = Label11->font();
    bold.setBold(true);
    Label11->setFont(bold);
    Version = label(Panel1, "Version", QStringLiteral("Версия " LENTAR_VERSION));  // the version set in CMake
    Copyright = label(Panel1, "Copyright", QStringLiteral("© Коврел. Все права защищены."));
    auto* lines = new QVBoxLayout;
    for (QLabel* l : {ProductName, Label11, Version, Copyright}) {
        l->setAlignment(Qt::AlignCenter);
        lines->addWidget(l);
    }
    auto* panelLayout = new QHBoxLayout(Panel1);
    // The icon stays in the top-left corner when the lines make the panel taller.
    panelLayout->addWidget(Panel2, 0, Qt::AlignTop);
    panelLayout->addLayout(lines, 1);

    // Contacts at the left, the picture at the right.
    GroupBox1 = new QGroupBox(QStringLiteral("Наши координаты"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label3 = linkLabel(GroupBox1, "Label3", QLatin1String(MakerWebAddress), [this] { Label3Click(); });
    Label6 = linkLabel(GroupBox1, "Label6", QLatin1String(MakerEmail), [this] { Label6Click(); });
    Label8 = label(GroupBox1, "Label8", QStringLiteral("+7 (000) 480-00-01"));
    Label9 = label(GroupBox1, "Label9", QStringLiteral("+7 (000) 480-00-02"));
    auto* contacts = new QGridLayout(GroupBox1);
    QLabel* web = label(GroupBox1, "LabelWeb", QStringLiteral("Web-страница:"));
    QLabel* mail = label(GroupBox1, "LabelMail", QStringLiteral("E-mail:"));
    QLabel* phones = label(GroupBox1, "LabelPhones", QStringLiteral("Телефоны:"));
    web->setBuddy(Label3);
    mail->setBuddy(Label6);
    contacts->addWidget(web, 0, 0);
    contacts->addWidget(Label3, 0, 1);
    contacts->addWidget(mail, 1, 0);
    contacts->addWidget(Label6, 1, 1);
    contacts->addWidget(phones, 2, 0, Qt::AlignTop);
    contacts->addWidget(Label8, 2, 1);
    contacts->addWidget(Label9, 3, 1);
    // The stretch on the empty fifth row takes up any extra height of the group, so the contact
    // rows stay packed at the top.
    contacts->setRowStretch(4, 1);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(116, 123);
    // The pixmap fills the fixed 116 x 123 box even when the reader returns a blank image of
    // another shape.
    Image1->setScaledContents(true);
    Image1->setPixmap(svgPixmap(AboutPictureResource, QSize(116, 123), devicePixelRatioF()));
    Image1->setAccessibleName(QStringLiteral("Рисунок: счетчик на конвейере"));
    auto* middle = new QHBoxLayout;
    middle->addWidget(GroupBox1, 1);
    middle->addWidget(Image1, 0, Qt::AlignTop);

    // Both lines stay empty until the first activation fills them.
    Label1 = label(this, "Label1", QString());
    Label2 = label(this, "Label2", QString());
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setAccessibleName(QStringLiteral("OK"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(middle);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // OK holds the focus at start, so Enter or Space closes the dialog at once, and Tab moves on
    // to the links.
    OKButton->setFocus();
    // A fixed dialog frame, as large as the contents in the desktop's font and never
    // less than 348 x 318.
    setFixedSize(sizeHint().expandedTo(QSize(348, 318)));
}

bool TAboutBox::event(QEvent* e)
{
    // The base class handles the event first, and its result is passed on unchanged, so activation
    // still works normally. The refresh runs on every activation, not only the first, so switching
    // back to the window shows fresh figures.
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TAboutBox::FormActivate()
{
    // With `memory` cleared, a default-built PhysicalMemory is shown instead.
    const PhysicalMemory m = memory ? memory() : PhysicalMemory{};
    Label1->setText(memoryLine(QStringLiteral("Всего физической памяти: "), m.total));
    Label2->setText(memoryLine(QStringLiteral("Доступно физической памяти: "), m.available));
    // The accessible names were set to the empty text at construction, so they must follow the new
    // text here.
    Label1->setAccessibleName(Label1->text());
    Label2->setAccessibleName(Label2->text());
}

void TAboutBox::Label3Click()
{
    // The opener's result is ignored, and an empty opener makes the click do nothing.
    if (openUrl)
        openUrl(QUrl(QLatin1String(MakerWebAddress)));
}

void TAboutBox::Label6Click()
{
    // The mailto: scheme makes the desktop open a new message instead of a page.
    if (openUrl)
        openUrl(QUrl(QStringLiteral("mailto:") + QLatin1String(MakerEmail)));
}
