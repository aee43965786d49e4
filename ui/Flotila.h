// The fleet window TFormFlotila: plan, apply and backup over an inventory's converters, live.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

#include "converters/FlotilaBeh.h"
#include "data/Dekl.h"

class QFileDialog;
class QLabel;
class QPushButton;
class QTableWidget;
class QThread;

class TFormFlotila : public QDialog {
    Q_OBJECT

  public:
    explicit TFormFlotila(QWidget* parent = nullptr);
    ~TFormFlotila() override;

    // The main window's record: a line that its open link holds is this program's own, and a run
    // offers to disconnect it first. Null: no such link.
    Dekl::TData* Dat = nullptr;
    // The window closed the main window's link for a run.
    bool Odpojil() const { return odpojil_; }

    // The table's columns.
    enum Sloupec { Nazev, Model, Vedeni, Stav, Zmeny, Registry, PocetSloupcu };

    // Which inventory to open and which folder a backup goes to; a file dialog unless replaced
    // (the tests answer them). An empty text: the user cancelled.
    static std::function<QString(QWidget*, const QString&)> VyberInventar;
    static std::function<QString(QWidget*)> VyberAdresar;
    // The folder picker that VyberAdresar shows: folders only, with a button for a new folder.
    static QFileDialog* NovyVyberAdresare(QWidget* parent);

    // Reads the inventory and shows its converters, or its faults (then the commands stay off).
    bool Otevri(const QString& cesta);
    // Starts the command on the open inventory (checked again, as the command wants it); the
    // backup goes to adresar. False when nothing started (the message tells why).
    bool Spust(Flotila::Prikaz co, const QString& adresar = {});
    bool Bezi() const { return vlakno_ != nullptr; }
    // The outcomes of the last run, in the inventory's order.
    const std::vector<Flotila::TVysledek>& Vysledky() const { return vysledky_; }

    // The longest a close waits for a run to stop after the registers in flight [ms].
    static constexpr int kCekaniNaZastaveni = 15000;

  public slots:
    void OtevritClick();  // "Open inventory..."
    void PlanClick();
    void AplikaceClick();  // "Apply"
    void ZalohaClick();    // "Backup..."
    void StopClick();
    void reject() override;  // Close, Esc, the title bar: a run is stopped first

  signals:
    // From the worker thread, queued to this window.
    void Krok(int radek, const QString& text);
    void Hotovo(int radek, const Flotila::TVysledek& vysledek);
    // The run has ended and its thread is gone.
    void Dobehl();

  private:
    void UkazKrok(int radek, const QString& text);
    void UkazVysledek(int radek, const Flotila::TVysledek& r);
    void Konec();
    void Tlacitka();  // which controls can be used now
    void Zprava(const QString& text, bool chyba);
    void Sloupce();  // column widths after the texts change
    // Asks before a run when an entry's line is the main window's open link; true when the run
    // may start (the link closed, or none in the way).
    bool UvolniVlastniLinku();

    QPushButton *otevrit_, *plan_, *aplikace_, *zaloha_, *stop_, *zavrit_;
    QLabel *cesta_, *zprava_, *souhrn_;
    QTableWidget* tabulka_;

    QString inventar_;  // the open inventory's path, empty until one is good
    std::vector<Flotila::TPolozka> polozky_;
    std::vector<Flotila::TVysledek> vysledky_;
    QThread* vlakno_ = nullptr;
    std::atomic<int> zastavit_{0};  // 0 going on, 1 the Stop button, 2 closing the window
    int hotovo_ = 0;
    bool zavritPoKonci_ = false;
    bool odpojil_ = false;
};

Q_DECLARE_METATYPE(Flotila::TVysledek)
