// The link monitor of the main window: the open link, its statistics and its last transactions.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>

#include "data/Dekl.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTableView;
class QTimer;

namespace Denik {
class TSoubor;
}

namespace Uxxx730_dekl {
struct TLinkState;
struct TZprava;
}  // namespace Uxxx730_dekl

// The entries of one of the link's two logs, read in place: rows are fetched as the view paints
// them, so a refresh costs a reset and the few visible rows, whatever the log holds.
class TModelLogu : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Sloupec { Cislo, Cas, Vyslano, Prijato, Vysledek, Opak, Doba485, DobaRoz, kSloupcu };

    explicit TModelLogu(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Follows the record's open link; chybne: the failed transactions instead of all of them.
    void Nastav(const Dekl::TData* dat, bool chybne);
    // Takes in what the link has logged since the last call; false when nothing changed.
    bool Obnov();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows as comma-separated values with a header line (bytes in full, times in ms).
    QString Csv() const;

    // The link of an interface measures the time of the column (Doba485 on the serial line,
    // DobaRoz in all); the table leaves it empty where not, the CSV keeps the log's figure.
    static bool Meri(std::uint8_t rozhrani, int sloupec);
    // The link's transactions that have ended (and so have their entry in its log).
    static std::uint32_t Ukoncenych(const Uxxx730_dekl::TLinkState& s);
    // As the last refresh found them: the transactions that ended, and whether one was in flight.
    std::uint32_t Ukonceno() const { return ukonceno_; }
    bool VLetu() const { return vLetu_; }

  private:
    const Uxxx730_dekl::TLinkState* Stav() const;
    const Uxxx730_dekl::TZprava* Zaznam(int row) const;
    QString Text(const Uxxx730_dekl::TZprava& z, int sloupec) const;

    const Dekl::TData* dat_ = nullptr;
    bool chybne_ = false;
    int radku_ = 0;
    std::uint32_t posledni_ = 0;  // transactions counted at the last refresh
    std::uint32_t ukonceno_ = 0;
    bool vLetu_ = false;
    const void* handle_ = nullptr;
};

class TMonitor : public QWidget {
    Q_OBJECT

  public:
    explicit TMonitor(QWidget* parent = nullptr);
    ~TMonitor() override;

    // The record whose link is shown; null while there is none (before the first show, after
    // the close).
    void Nastav(const Dekl::TData* dat);
    // Shows the link as it is now: the hint without a link, else its figures and its log.
    void Obnov();

    // A word on the link from outside (its device unplugged, back); empty clears it.
    void Hlas(const QString& text);

    const TModelLogu& Model() const { return model_; }
    // Writes the table as CSV, whole or not at all; the reason of a failure, empty on success.
    QString UlozCsv(const QString& path) const;

    // Logs every transaction of the program to the file from now on, one JSON line each as
    // orva-cli --log writes them; the reason of a failure, empty on success. An empty path stops
    // the log.
    QString LogujDo(const QString& path);
    bool Loguje() const { return denik_ != nullptr; }

    // Asks for the log's file; tests answer in its place.
    static std::function<QString(QWidget*)> VyberDenik;
    // Asks for the CSV file to save to, offering the name navrh; tests answer in its place.
    static std::function<QString(QWidget*, const QString& navrh)> VyberCsv;
    // The CSV file name Save as CSV offers: "orva-link-2026-12-18.csv".
    static QString NavrhCsv();

  public slots:
    void UlozitJako();             // asks for a file and saves the table there
    void PrepniDenik(bool zapni);  // the "Log to file" toggle: asks for a file, or stops

  private:
    void Pretoc();  // the switch between all and failed transactions

    const Dekl::TData* dat_ = nullptr;
    TModelLogu model_;
    QStackedLayout* strany_;
    QLabel* napoveda_;
    QString vychoziNapoveda_;
    QLabel* hlaseni_;          // Hlas's text above the link's figures
    QString ztracenaHlaseni_;  // the lost link's reason that hlaseni_ shows, if it does
    QLabel* rozhrani_;
    QLabel* zarizeni_;
    QLabel* identifikace_;
    QLabel* transakce_;
    QLabel* chyby_;
    QLabel* chybovost_;
    QCheckBox* jenChybne_;
    QPushButton* csv_;
    QPushButton* denikTlacitko_;
    std::shared_ptr<Denik::TSoubor> denik_;  // the log while the toggle is on
    QLabel* ulozeno_;                        // where the table went, or why it did not
    QTableView* tabulka_;
    QTimer* casovac_;
};
