// The About box: product name, version, the makers' notice and how to reach them.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace app {

class TAboutForm : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return versionLabel_; }
    QPushButton* Button1() const { return button1_; }

  private:
    QLabel* versionLabel_;
    QPushButton* button1_;
};

}  // namespace app
