// The port picker's window and the one place where the program writes the [Ports] section.
#include "ui/VyberPortu.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/Dekl.h"
#include "platform/IniFile.h"
#include "ui/HlidacZarizeni.h"

TFormVyberPortu::TFormVyberPortu(unsigned comPort, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormVyberPortu"));
    setWindowTitle(tr(" Serial devices"));
    auto* popis =
        new QLabel(tr("Choose the device that COM port %1 is to reach. Devices with a by-id name "
                      "keep it when they are plugged in again. The list follows devices as they "
                      "are plugged in and out.")
                       .arg(comPort),
                   this);
    popis->setWordWrap(true);

    Seznam = new QTreeWidget(this);
    Seznam->setObjectName(QStringLiteral("Seznam"));
    Seznam->setRootIsDecorated(false);
    Seznam->setHeaderLabels(
        {tr("Device"), tr("By-id name"), tr("USB product"), tr("Serial number"), tr("Mapped as")});
    Seznam->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    prazdny_ = new QLabel(tr("No serial device found."), this);
    prazdny_->setObjectName(QStringLiteral("Prazdny"));

    // The dialog only ends with accepted or rejected; nothing is saved here, and the choice is
    // read through Vybrane().
    auto* tlacitka = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = tlacitka->button(QDialogButtonBox::Ok);
    connect(tlacitka, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(tlacitka, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Seznam, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // OK takes the chosen device; a chosen device that goes leaves nothing chosen.
    connect(Seznam, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ok_->setEnabled(item != nullptr); });

    auto* v = new QVBoxLayout(this);
    v->addWidget(popis);
    v->addWidget(Seznam);
    v->addWidget(prazdny_);
    v->addWidget(tlacitka);
    resize(720, 320);

    // Obnov() uses Seznam, prazdny_ and ok_, so it runs only once all three exist. Nothing is
    // chosen yet, so this first call picks the first device.
    Obnov();
    // Qt drops this connection when the dialog is destroyed, so it needs no disconnect.
    connect(THlidacZarizeni::Instance(), &THlidacZarizeni::zmena, this, &TFormVyberPortu::Obnov);
}

void TFormVyberPortu::Obnov() {
    // Read before zarizeni_ is replaced: Vybrane() matches the current row to zarizeni_ by index,
    // and old rows against a new list could name another device.
    const QString vybrane = Vybrane();
    zarizeni_ = platform::ListSerialDevices();
    Seznam->clear();
    QTreeWidgetItem* znovu = nullptr;
    for (const platform::TSerialDevice& d : zarizeni_) {
        auto* item = new QTreeWidgetItem(Seznam);
        const QString byId = QString::fromStdString(d.byId);
        item->setText(0, QString::fromStdString(d.path));
        // Shows only the part after the last slash: "/a/b" gives "b". Without a slash
        // lastIndexOf() returns -1, so mid(0) keeps the whole text.
        item->setText(1, byId.mid(byId.lastIndexOf(u'/') + 1));
        item->setText(2, QString::fromStdString(d.product));
        item->setText(3, QString::fromStdString(d.serial));
        QStringList coms;
        for (const unsigned port : d.comPorts) coms << QStringLiteral("COM%1").arg(port);
        item->setText(4, coms.join(QStringLiteral(", ")));
        // The same key as in Vybrane(), so a device with a by-id name stays chosen even if its
        // path differs in the new list.
        if (QString::fromStdString(d.byId.empty() ? d.path : d.byId) == vybrane) znovu = item;
    }
    // When the chosen device has gone, vybrane is not empty, so this refresh does not move the
    // choice to another device.
    if (!znovu && vybrane.isEmpty() && Seznam->topLevelItemCount() > 0)
        znovu = Seznam->topLevelItem(0);  // the first device until one is chosen
    Seznam->setCurrentItem(znovu);
    prazdny_->setVisible(zarizeni_.empty());
    // Set directly as well, because currentItemChanged is not emitted when the current item stays
    // null, as with an empty list at the start.
    ok_->setEnabled(znovu != nullptr);
}

// Row i stands for zarizeni_[i]: Obnov() adds one row per device in order, and sorting must stay
// off for that to hold. With no current item the index is -1 and the result is empty.
QString TFormVyberPortu::Vybrane() const {
    const int i = Seznam->indexOfTopLevelItem(Seznam->currentItem());
    if (i < 0 || static_cast<std::size_t>(i) >= zarizeni_.size()) return {};
    const platform::TSerialDevice& d = zarizeni_[static_cast<std::size_t>(i)];
    return QString::fromStdString(d.byId.empty() ? d.path : d.byId);
}

// For comPort 3 the key is COM3. The device is written as given, so the caller has to rule out an
// empty choice first.
bool MapujPort(unsigned comPort, const QString& device) {
    platform::IniFile ini(Dekl::SettingsPath());
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(comPort), device);
    return ini.Save();
}
