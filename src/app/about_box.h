#pragma once
// The About window "О программе": the program's name and version, the maker's contact
// links and the workstation's physical memory, recomputed each time the window
// becomes active.
#include "app/physical_memory.h"
#include <QDialog>
#include <QUrl>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QFrame;

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // FormActivate: the memory lines from `memory`.
    void FormActivate();
    // The links: the web address, and a new message to the e-mail address.
    void Label3Click();
    void Label6Click();

    // Seams: where the memory figures come from and how an address is opened (the
    // desktop's browser or mail program). A link that cannot be opened says nothing.
    std::function<PhysicalMemory()> memory = systemPhysicalMemory;
    std::function<bool(const QUrl&)> openUrl;

    QFrame* Panel1;
    QFrame* Panel2;
    QLabel* Image2;  // the program's icon
    QLabel* ProductName;
    QLabel* Label11;
    QLabel* Version;
    QLabel* Copyright;
    QGroupBox* GroupBox1;
    QLabel* Label3;  // web address
    QLabel* Label6;  // e-mail address
    QLabel* Label8;  // telephones
    QLabel* Label9;
    QLabel* Image1;  // the picture
    QLabel* Label1;  // total memory
    QLabel* Label2;  // available memory
    QPushButton* OKButton;

protected:
    bool event(QEvent* e) override;
};

// The maker's contacts as the window shows them.
inline constexpr const char* MakerWebAddress = "https://lentar.kovrel.example/";
inline constexpr const char* MakerEmail = "support@kovrel.example";
