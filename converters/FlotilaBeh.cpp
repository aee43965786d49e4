// The run over a fleet's inventory: each converter in its steps, a line's converters one after
// another, lines side by side.
#include "converters/FlotilaBeh.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <thread>

#include "converters/KonfiguraceJson.h"
#include "converters/Modely.h"
#include "converters/Prevodnik.h"
#include "converters/Spojeni.h"
#include "link/Txxx730.h"
#include "platform/Texty.h"
#include "platform/WholeFile.h"

namespace Flotila {

namespace {

using Prevodnik::Vysledek;

QString LinkFailure(const Dekl::TData& dat, std::int32_t code) {
    QString text = Spojeni::CodeText(dat.Rozhrani, static_cast<std::uint32_t>(code));
    const std::string detail = Txxx730::LinkDetail(dat.HNDL);
    if (!detail.empty()) text += QStringLiteral(" (%1)").arg(QString::fromStdString(detail));
    return text;
}

// One converter on its way through the command: its entry, the run, the record of its link and
// what its steps have found. A step that ends the converter's run says so by returning false,
// its outcome then in `out`.
struct TJeden {
    const TPolozka& p;
    const TBeh& beh;
    const std::function<void(const QString&)>& krok;
    TVysledek out;
    Dekl::TData dat;
    Prevodnik::TPrubeh prubeh;
    Prevodnik::TRegistry held{};  // the registers as read
    Dekl::TORVA device;           // what they hold
    Dekl::TORVA wanted;           // what the inventory wants there

    bool Selhal(const QString& why) {
        out.Stav = TStav::Selhal;
        out.Chyba = why;
        return false;
    }
    // Stopped by the run's stop: `proc` says when, with who stopped it as %1.
    bool Zastaven(const char* proc) {
        out.Stav = TStav::Zastaven;
        out.Chyba = QString::fromUtf8(proc).arg(beh.Zastavil());
        return false;
    }
    // A stop asked for while the converter was being read: nothing is written to it.
    bool Nezapsan() {
        out.Nezapsane = out.KZapisu;
        return Zastaven(
            ORVA_TEXT("Flotila", "stopped by %1 before the write: the converter is unchanged"));
    }
    int Registru() const { return static_cast<int>(Prevodnik::Poradi().size()); }
};

// Opens the entry's link; a stop asked for before it leaves the converter not begun.
bool Pripoj(TJeden& j) {
    if (j.beh.Zastavit()) {
        j.out.Chyba = QString::fromUtf8(ORVA_TEXT("Flotila", "not started: stopped by %1"))
                          .arg(j.beh.Zastavil());
        return false;
    }
    QString why;
    j.krok(QString::fromUtf8(ORVA_TEXT("Flotila", "connecting")));
    if (!j.beh.Pripoj(j.p.Linka, &j.dat, &why)) {
        // A stop while connecting: the link gave up waiting, nothing was written.
        if (!j.beh.Zastavit()) return j.Selhal(why);
        return j.Zastaven(
            ORVA_TEXT("Flotila", "stopped by %1 while connecting: nothing was written"));
    }
    return true;
}

// What the converter identifies as, against the entry's model: another model reads the same
// registers differently, and the one rule of the model check says what becomes of it.
bool KontrolaModelu(TJeden& j) {
    const QString typVerze = QString(j.dat.TypVerze).remove(QChar(0)).trimmed();
    j.out.Identifikace = typVerze.isNull() ? QStringLiteral("") : typVerze;
    j.out.IdentitaLinky =
        QString::fromStdString(Txxx730::LinkIdentity(j.dat.HNDL)).remove(QChar(0));
    const Modely::Ukon ukon = j.beh.Co == Prikaz::Zaloha ? Modely::Ukon::Zaloha
                              : j.beh.Co == Prikaz::Plan ? Modely::Ukon::Plan
                                                         : Modely::Ukon::Aplikace;
    const Modely::TShoda shoda = Modely::Shoda(j.dat.TypVerze, j.p.Model, ukon, j.p.Sila);
    if (shoda.identifikovany) j.out.IdentifikovanyModel = shoda.identifikovany->Nazev();
    switch (shoda.postup) {
        case Modely::Postup::Dal:
            return true;
        case Modely::Postup::Varovat:
            j.out.Varovani << shoda.zprava;
            return true;
        case Modely::Postup::Zeptat:  // nobody to ask in a run
        case Modely::Postup::Odmitnout:
            break;
    }
    return j.Selhal(shoda.zprava);
}

// Reads every register: what the converter holds, in read --json's form.
bool Cti(TJeden& j) {
    const int total = j.Registru();
    auto reading = [&](int n, std::uint8_t, std::uint8_t) {
        j.krok(QString::fromUtf8(ORVA_TEXT("Flotila", "reading %1/%2")).arg(n).arg(total));
    };
    const Vysledek cteni = Prevodnik::CtiRegistry(&j.dat, Prevodnik::Poradi(), &j.held,
                                                  {j.beh.Zastavit, reading}, &j.prubeh);
    if (cteni != Vysledek::Uspech) {
        if (cteni == Vysledek::ChybaLinky)
            return j.Selhal(QString::fromUtf8(ORVA_TEXT("Flotila", "read: %1"))
                                .arg(LinkFailure(j.dat, j.prubeh.Kod)));
        return j.Zastaven(
            ORVA_TEXT("Flotila", "stopped by %1 during the read: nothing was written"));
    }
    j.device = Prevodnik::DecodeRegisters(j.held);
    // Values that the dialogs do not offer: a backup of them goes back only by force.
    for (const QString& value :
         KonfiguraceJson::OutsideRanges(j.device, j.p.Model, KonfiguraceJson::kDrziPrevodnik))
        j.out.Varovani << QString::fromUtf8(
                              ORVA_TEXT("Flotila",
                                        "%1; a backup of it goes back with write --force "
                                        "or an entry's \"force\": true"))
                              .arg(value);
    j.out.Pred = KonfiguraceJson::ToJson(j.device, j.p.Model);
    return true;
}

// Saves what was read as NAME.json in the run's folder, when it has one; backup ends there.
bool Uloz(TJeden& j) {
    if (!j.beh.Adresar.isEmpty()) {
        const QString path = QDir(j.beh.Adresar).filePath(j.p.Nazev + QStringLiteral(".json"));
        // The name is replaced itself, never written through: a link there leads nowhere.
        const QString error = platform::WriteWholeFile(path, j.out.Pred + "\n");
        if (!error.isEmpty())
            return j.Selhal(
                QString::fromUtf8(ORVA_TEXT("Flotila", "cannot save %1: %2"))
                    .arg(path,
                         j.beh.Co == Prikaz::Aplikace
                             ? QString::fromUtf8(ORVA_TEXT("Flotila", "%1; nothing was written"))
                                   .arg(error)
                             : error));
        j.out.Soubor = path;
    }
    if (j.beh.Co == Prikaz::Zaloha) {
        j.out.Stav = TStav::Ulozen;
        return false;
    }
    return true;
}

// What the converter should hold, and the registers in which it differs; a plan ends there, as
// does a converter that holds it already.
bool Planuj(TJeden& j) {
    QStringList mimo;
    const QString problem =
        Pozadovana(j.device, j.p.Konfigurace, j.p.Model, &j.wanted, j.p.Sila, &mimo);
    for (const QString& value : mimo)
        j.out.Varovani << QString::fromUtf8(ORVA_TEXT("Flotila", "as given: %1")).arg(value);
    if (!problem.isEmpty())
        return j.Selhal(QString::fromUtf8(
                            ORVA_TEXT("Flotila",
                                      "what the converter holds, with the inventory's fields over "
                                      "it, is refused (give the field in the inventory): %1"))
                            .arg(problem));
    j.out.Zmeny = Zmeny(j.device, j.wanted);
    j.out.KZapisu = RozdilneRegistry(j.held, j.wanted);
    if (j.out.KZapisu.empty()) {
        j.out.Stav = TStav::Beze;
        return false;
    }
    if (j.beh.Co == Prikaz::Plan) {
        j.out.Stav = TStav::Zmenil;
        return false;
    }
    return true;
}

// Writes the registers that differ, each checked as the write goes; what was written and what
// was not is told whatever becomes of it.
bool Zapis(TJeden& j) {
    TVysledek& out = j.out;
    if (j.beh.Zastavit()) return j.Nezapsan();
    const Prevodnik::TRegistry target = Prevodnik::EncodeRegisters(j.wanted);
    auto writing = [&](int n, std::uint8_t, std::uint8_t) {
        j.krok(QString::fromUtf8(ORVA_TEXT("Flotila", "writing %1/%2"))
                   .arg(n)
                   .arg(out.KZapisu.size()));
    };
    const Vysledek z =
        Prevodnik::ZapisRegistry(&j.dat, out.KZapisu, target, {j.beh.Zastavit, writing}, &j.prubeh);
    out.Zapsane = j.prubeh.Hotove;
    out.Nejiste = j.prubeh.Nejiste;
    out.Nezapsane = j.prubeh.Zbyle;
    if (z == Vysledek::Zastaveno) {
        if (out.Zapsane.empty() && out.Nejiste.empty()) return j.Nezapsan();  // nothing went out
        out.Stav = TStav::Zastaven;
        out.Chyba =
            QString::fromUtf8(ORVA_TEXT("Flotila",
                                        "stopped by %1 after %2 of %3 registers: the converter now "
                                        "holds a mix of old and new values"))
                .arg(j.beh.Zastavil())
                .arg(out.Zapsane.size())
                .arg(out.KZapisu.size());
        return false;
    }
    if (z == Vysledek::ChybaLinky && !out.Nejiste.empty()) {
        // The converter took the write; only the read that checks it went unanswered.
        return j.Selhal(
            (out.Zapsane.empty()
                 ? QString::fromUtf8(
                       ORVA_TEXT("Flotila",
                                 "write of register %1 answered, its read back: %2; register "
                                 "%1 may already hold the new value"))
                 : QString::fromUtf8(
                       ORVA_TEXT("Flotila",
                                 "write of register %1 answered, its read back: %2; register "
                                 "%1 may already hold the new value, and the converter holds a "
                                 "mix of old and new values")))
                .arg(QString::number(out.Nejiste.front()), LinkFailure(j.dat, j.prubeh.Kod)));
    }
    if (z == Vysledek::ChybaLinky || z == Vysledek::Neprobehlo)
        return j.Selhal(
            QString::fromUtf8(ORVA_TEXT("Flotila", "write of register %1: %2"))
                .arg(QString::number(out.Nezapsane.front()),
                     out.Zapsane.empty()
                         ? LinkFailure(j.dat, j.prubeh.Kod)
                         : QString::fromUtf8(
                               ORVA_TEXT("Flotila",
                                         "%1; the converter now holds a mix of old and new values"))
                               .arg(LinkFailure(j.dat, j.prubeh.Kod))));
    if (z == Vysledek::ChybaZapisu)
        return j.Selhal(
            QString::fromUtf8(
                ORVA_TEXT("Flotila",
                          "write of register %1: Write error. (it reads back otherwise)"))
                .arg(out.Nezapsane.front()));
    return true;
}

// Reads back: the converter must now hold what was wanted, every register of it.
bool Over(TJeden& j) {
    const int total = j.Registru();
    Prevodnik::TRegistry after{};
    auto checking = [&](int n, std::uint8_t, std::uint8_t) {
        j.krok(QString::fromUtf8(ORVA_TEXT("Flotila", "reading back %1/%2")).arg(n).arg(total));
    };
    const Vysledek kontrola =
        Prevodnik::CtiRegistry(&j.dat, Prevodnik::Poradi(), &after, {{}, checking}, &j.prubeh);
    if (kontrola == Vysledek::Zastaveno)
        return j.Zastaven(ORVA_TEXT("Flotila",
                                    "stopped by %1 while reading back: every register was "
                                    "written, not every one checked"));
    if (kontrola != Vysledek::Uspech)
        return j.Selhal(QString::fromUtf8(ORVA_TEXT("Flotila", "read back: %1"))
                            .arg(LinkFailure(j.dat, j.prubeh.Kod)));
    const std::vector<std::uint8_t> differ =
        Prevodnik::RozdilneRegistry(after, Prevodnik::EncodeRegisters(j.wanted));
    if (!differ.empty())
        return j.Selhal(
            QString::fromUtf8(
                ORVA_TEXT("Flotila", "read back: registers %1 differ from what was written"))
                .arg(RegistryText(differ)));
    j.out.Stav = TStav::Zmenen;
    return true;
}

// Everything the command does with one converter, on its own link.
TVysledek ProvedJeden(const TPolozka& p, const TBeh& beh,
                      const std::function<void(const QString&)>& krok) {
    TJeden j{p, beh, krok, {}, {}, {}, {}, {}, {}};
    if (!Pripoj(j)) return j.out;
    struct Odpojeni {
        const TBeh& beh;
        Dekl::TData* dat;
        ~Odpojeni() { beh.Odpoj(dat); }
    } odpojeni{beh, &j.dat};
    if (KontrolaModelu(j) && Cti(j) && Uloz(j) && Planuj(j) && Zapis(j)) Over(j);
    return j.out;
}

}  // namespace

std::vector<TVysledek> Proved(const std::vector<TPolozka>& polozky, const TBeh& beh) {
    std::vector<TVysledek> vysledky(polozky.size());
    if (polozky.empty()) return vysledky;
    // The lines, in the order the inventory first names them.
    QStringList vedeni;
    std::vector<std::vector<std::size_t>> naVedeni;
    for (std::size_t i = 0; i < polozky.size(); ++i) {
        qsizetype k = vedeni.indexOf(polozky[i].Vedeni);
        if (k < 0) {
            vedeni << polozky[i].Vedeni;
            naVedeni.emplace_back();
            k = vedeni.size() - 1;
        }
        naVedeni[static_cast<std::size_t>(k)].push_back(i);
    }
    const int jobs = std::min<int>(beh.Jobs > 0 ? beh.Jobs : 8, static_cast<int>(vedeni.size()));

    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t line = next++; line < naVedeni.size(); line = next++) {
            for (const std::size_t i : naVedeni[line]) {
                vysledky[i] = ProvedJeden(polozky[i], beh, [&](const QString& krok) {
                    if (beh.Krok) beh.Krok(i, krok);
                });
                if (beh.Hotovo) beh.Hotovo(i, vysledky[i]);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();
    return vysledky;
}

QString StavTextem(TStav stav) {
    switch (stav) {
        case TStav::Ulozen:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "saved"));
        case TStav::Beze:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "unchanged"));
        case TStav::Zmenil:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "would-change"));
        case TStav::Zmenen:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "changed"));
        case TStav::Selhal:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "failed"));
        case TStav::Zastaven:
            return QString::fromUtf8(ORVA_TEXT("Flotila", "stopped"));
        case TStav::Vynechan:
            break;
    }
    return QString::fromUtf8(ORVA_TEXT("Flotila", "skipped"));
}

QString Pocet(std::size_t n) {
    return n == 1 ? QString::fromUtf8(ORVA_TEXT("Flotila", "1 converter"))
                  : QString::fromUtf8(ORVA_TEXT("Flotila", "%1 converters")).arg(n);
}

QString Souhrn(const std::vector<TVysledek>& vysledky) {
    QStringList parts;
    for (const TStav s : kStavy) {
        const auto n = std::count_if(vysledky.begin(), vysledky.end(),
                                     [&](const TVysledek& r) { return r.Stav == s; });
        if (n > 0) parts << QStringLiteral("%1 %2").arg(n).arg(StavTextem(s));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace Flotila
