// The about dialog TFormOProgramu: name, version, maker, logo and the maker's web address.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFormOProgramu : public QDialog {
    Q_OBJECT

  public:
    explicit TFormOProgramu(QWidget* parent = nullptr);

    static const QString kVerze;   // the program's version text
    static const QString kAdresa;  // the maker's web address that the link opens

  public slots:
    void Label5Click();
    void Button1Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* Label2;
    QLabel* Label5;
    QPushButton* Button1;
};
