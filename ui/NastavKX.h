// The converter dialog shared by the three models: edit, read and write one TORVA record.
#pragma once

#include <QDialog>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

#include "converters/Modely.h"
#include "converters/Prevodnik.h"
#include "data/Dekl.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFormNastavKX : public QDialog {
    Q_OBJECT

  public:
    Dekl::TData* Dat = nullptr;  // set by the opener before the dialog is shown

    // The working copy of the model's record.
    const Dekl::TORVA& Zaznam() const { return zaznam_; }
    bool Probiha() const { return busy_; }  // a read or write is running
    // The controls show values other than the model's record in TData: a close would lose them.
    bool Zmeneno() const;

    // The fixed client area of every converter dialog.
    static constexpr int kSirka = 548;
    static constexpr int kVyska = 300;

    // Asks for the configuration file to save to (ulozit, offering the name navrh) or to open;
    // empty when cancelled. The file dialogs by default; tests put their own choice here.
    static std::function<QString(QWidget* parent, bool ulozit, const QString& navrh)> VyberSoubor;
    // The file name Save to file offers: the model and today's date, "KX-3916-2026-12-18.json".
    QString NavrhSouboru() const;

  signals:
    // A read or write found the link lost, or working again: Dat->SPripojeni says which.
    void stavLinky();

  public slots:
    void Button1Click();  // "Write"
    void Button2Click();  // "Read"
    void Button3Click();  // "OK"
    void Button4Click();  // "Cancel"
    void BaudChange();    // the baud list changed
    void UlozSoubor();    // "Save to file..."
    void OtevriSoubor();  // "Open file..."
    void Porovnej();      // "Compare with converter"

  protected:
    // model: one of Modely::Vsechny(), which outlives every dialog.
    TFormNastavKX(const Modely::TModel& model, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void FormShow();
    void ZapisOkno();   // working record to controls
    bool PrectiOkno();  // controls to working record; false with the message shown
    bool Spojeno() const { return Dat && Dat->Init && Dat->HNDL; }
    void ZacniBeh();
    void SkonciBeh();
    bool PotvrdZapis();  // asks before a write of values that a failed read left mixed
    // Asks before a read replaces what the user has typed or chosen since the controls were last
    // filled; true when the read may go on.
    bool PotvrdCteni();
    // The user changed a control: a message of success is no longer about what is shown.
    void Upraveno();
    // Controls to a record with the checks; returns the status text (" " on success) and, for a
    // refused input, the control it is about. Changes nothing but r, and r only on success.
    QString CtiOkno(Dekl::TORVA* r, QWidget** pole) const;
    // Whether the converter's derived times of the working record fit their registers; when not,
    // shows why with the field it is about and the largest hold time the line allows.
    bool OdvozeneCasy();
    // The model that the connected converter names in its identification when the model check
    // tells it for `ukon` (another known model than the dialog's); empty otherwise. *postup
    // (when given) is the check's decision: Dal, Varovat, Zeptat or Odmitnout.
    QString CiziModel(Modely::Ukon ukon = Modely::Ukon::OknoCteni,
                      Modely::Postup* postup = nullptr) const;
    QString CiziModelText(const QString& cizi) const;
    bool PotvrdCiziModel(const QString& cizi);  // asks before writing to another model
    // Asks what to do with values that a close would lose; true when the dialog may close (with
    // the record stored when Keep was chosen).
    bool PotvrdZavreni();
    void UkazDelkuPoznamky();
    // What a write that did not finish left on the converter: status text and a warning.
    void HlasPrerusenyZapis(Prevodnik::Vysledek v, int zapsano);

    // Runs a read or write beside the GUI thread and waits for it with events processed: the
    // dialog, the main window and its monitor stay live, and a close, Cancel or Esc asks the
    // sequence to stop after the register in flight. What it reports is painted as it comes.
    Prevodnik::Vysledek Spust(
        const std::function<Prevodnik::Vysledek(Prevodnik::Sink& sink)>& sekvence);

    void Status(const QString& text);  // the status bar's text, painted at once
    void Progress(int percent);

    const Modely::TModel& model_;
    const bool rezimy_;  // the dialog shows the transmitter and receiver modes
    Dekl::TORVA zaznam_;

    QComboBox* tx_ = nullptr;
    QComboBox* rx_ = nullptr;
    QComboBox* baud_;
    QComboBox* parita_;
    QComboBox* delka_;
    QComboBox* stopBity_;
    QLabel* labelVolitelna_;
    QLineEdit* Edit1;        // custom baud rate
    QLineEdit* Edit2;        // hold time [ms]
    QLineEdit* Edit3;        // note
    QLabel* delkaPoznamky_;  // how many of the note's characters are used
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* ButtonPorovnat;  // "Compare with converter"
    QPushButton* ButtonSoubor;    // the file menu: "Save to file...", "Open file..."
    QLabel* panel_;               // the status bar's one panel
    QProgressBar* prubeh_;

    bool busy_ = false;      // a read or write runs; further clicks start nothing
    bool castecne_ = false;  // the last read failed midway: the controls mix read and old values
    QString detail_;         // the system's own reason for the last run's failure, if it gave one
    QString zpravaBehu_;     // the last run's last message as the sequence gave it, untranslated
    std::uint32_t kodBehu_ = 0;  // the link's result code of the last run's failure on it
    bool upraveno_ = false;      // the user changed a control since the controls were last filled
    // What the controls were last filled with (or what a write then sent): a read asks before it
    // replaces anything else. Compare, Save and Write take the controls into zaznam_ and leave
    // this as it was.
    Dekl::TORVA vyplneno_;
    bool uspech_ = false;     // the status bar tells of a read or write that succeeded
    int odlozenyKonec_ = -1;  // a close asked for while busy, done when the sequence ends
    std::atomic<bool> zastavit_{false};  // the running sequence stops after the register in flight
};
