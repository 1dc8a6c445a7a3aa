// The About box. The version label shows "[Version]" until the main window's menu fills it in.
#include "app/aboutform.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// Builds the whole fixed-size dialog at once, placing its widgets by pixel position. The version
// label and the button are kept as members because the accessors hand them out; the other widgets
// need no pointer here. Each widget has the dialog or the group box as its parent, and Qt deletes
// it with that parent.
TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent),
      versionLabel_(new QLabel(QStringLiteral("[Version]"), this)),
      button1_(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // CustomizeWindowHint switches off the default window decorations, so the title, the system
    // menu and the close button have to be named one by one.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The positions below rely on this size: the button ends at 270 + 75 = 345 and 98 + 25 = 123,
    // 8 pixels from the right and bottom edges.
    setFixedSize(353, 131);

    auto* label1 = new QLabel(QStringLiteral("Parlo-M4T II"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont big = label1->font();
    big.setPixelSize(27);
    big.setBold(true);
    label1->setFont(big);
    label1->setGeometry(8, 4, 200, 34);

    versionLabel_->setObjectName(QStringLiteral("VersionLabel"));
    versionLabel_->setGeometry(10, 38, 150, 15);

    auto* notice = new QLabel(QStringLiteral("(c) 2026\nthe Parlo-M4T developers"), this);
    notice->setObjectName(QStringLiteral("NoticeLabel"));
    notice->setAlignment(Qt::AlignRight | Qt::AlignTop);
    notice->setGeometry(185, 8, 160, 30);

    auto* contact = new QGroupBox(QStringLiteral("Contact"), this);
    contact->setObjectName(QStringLiteral("ContactGroupBox"));
    contact->setGeometry(8, 58, 250, 65);
    auto* contactText =
        new QLabel(QStringLiteral("The Parlo-M4T developers\nparlo-m4t@example.org"), contact);
    contactText->setObjectName(QStringLiteral("ContactLabel"));
    contactText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* contactLayout = new QVBoxLayout(contact);
    contactLayout->addWidget(contactText);

    button1_->setObjectName(QStringLiteral("Button1"));
    button1_->setGeometry(270, 98, 75, 25);
    connect(button1_, &QPushButton::clicked, this, &QDialog::accept);  // Button1Click
}

}  // namespace app
