// Loading the translations: the program's compiled into its resources, Qt's from the system.
#include "ui/Preklad.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <vector>

#include "data/Dekl.h"
#include "platform/IniFile.h"

// The compiled translations live in the library's resources, which a static library registers
// itself (outside any namespace, as the macro wants).
static void RegistrujZdroje() {
    Q_INIT_RESOURCE(orva_i18n);
}

namespace Preklad {

namespace {

std::unique_ptr<QTranslator>& Program() {
    static std::unique_ptr<QTranslator> t;
    return t;
}
std::unique_ptr<QTranslator>& Qt() {
    static std::unique_ptr<QTranslator> t;
    return t;
}
}  // namespace

QString Jazyk(const QLocale& system, const QString& volba) {
    const QString v = volba.trimmed().toLower();
    if (v == u"en" || v == u"cs") return v;
    if (v == u"source") return {};
    switch (system.language()) {
        case QLocale::C:
            return {};
        case QLocale::Czech:
            return QStringLiteral("cs");
        default:
            return QStringLiteral("en");
    }
}

QString Nacti(const QString& jazyk) {
    RegistrujZdroje();
    for (std::unique_ptr<QTranslator>* t : {&Program(), &Qt()})
        if (*t) {
            QCoreApplication::removeTranslator(t->get());
            t->reset();
        }
    if (jazyk.isEmpty()) return {};
    auto program = std::make_unique<QTranslator>();
    if (!program->load(QStringLiteral(":/orva/i18n/orva_%1.qm").arg(jazyk))) return {};
    QCoreApplication::installTranslator(program.get());
    Program() = std::move(program);
    // The buttons and labels of Qt's own dialogs (file and message boxes), when installed.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_%1").arg(jazyk),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        Qt() = std::move(qt);
    }
    return jazyk;
}

QString Nacti(const QLocale& locale) {
    return Nacti(Jazyk(locale, QStringLiteral("auto")));
}

QString NactiPodleNastaveni(const QLocale& system) {
    const platform::IniFile ini(Dekl::SettingsPath());
    return Nacti(Jazyk(system, ini.ReadString(QStringLiteral("Options"), QStringLiteral("Language"),
                                              QStringLiteral("auto"))));
}

namespace {

// The contexts under which the core marks its texts.
constexpr const char* kKontexty[] = {
    "Kody", "Spojeni", "Vedeni",          "PortMap",    "Flotila",   "Volby", "Prevodnik",
    "Dekl", "Doktor",  "KonfiguraceJson", "SerialPort", "CteniJson", "Modely"};

// The core's texts with values, as it marks them: each is found again in a text by its fixed
// parts. They are read from the sources of the English translation, which lupdate keeps in step
// with the marked texts, so a template marked in the core needs no list of its own here. A value
// that opens a template is a name (an interface's, "USB-7730", a device's path, an option): one
// word that begins with a capital, a digit, "/" or "-", so that "%1 module %2" takes no sentence
// that has "module" in it; a template whose first value is a whole message, or a list of options,
// is named in kCeleZpravy.
struct TVzor {
    QByteArray kontext;
    QByteArray text;
    bool celaZprava = false;
};
constexpr const char* kCeleZpravy[] = {
    "%1 detail: %2",
    "%1 is for %2 only",
    "%1 are for %2 only",
    "%1; nothing was written",
    "%1; the converter now holds a mix of old and new values",
    "%1; a backup of it goes back with write --force or an entry's \"force\": true",
    "%1 holds it: end that program (or close the port in it) before ORVA opens the port, or `kill "
    "%2`",
    "%1 hold it: end that program (or close the port in it) before ORVA opens the port, or `kill "
    "%2`",
};

std::vector<TVzor> Vzory() {
    std::vector<TVzor> v;
    QFile f(QStringLiteral(":/orva/i18n/vzory.ts"));
    if (!f.open(QIODevice::ReadOnly)) return v;
    static const QRegularExpression misto(QStringLiteral("%\\d"));
    QXmlStreamReader xml(&f);
    QByteArray kontext;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") kontext = xml.readElementText().toUtf8();
        if (xml.name() != u"source") continue;
        const QString text = xml.readElementText();
        if (!std::any_of(std::begin(kKontexty), std::end(kKontexty),
                         [&](const char* k) { return kontext == k; }) ||
            !text.contains(misto))
            continue;
        const QByteArray zdroj = text.toUtf8();
        v.push_back({kontext, zdroj,
                     std::any_of(std::begin(kCeleZpravy), std::end(kCeleZpravy),
                                 [&](const char* c) { return zdroj == c; })});
    }
    return v;
}

// A template as a pattern over the whole text: its fixed parts as they are, each %N a value.
struct TPredpis {
    TVzor vzor;
    QRegularExpression vyraz;
    std::vector<int> cisla;  // the placeholder of each captured value
    qsizetype pevne = 0;     // the length of the fixed parts: the longest are tried first
};

const std::vector<TPredpis>& Predpisy() {
    static const std::vector<TPredpis> predpisy = [] {
        static const QRegularExpression misto(QStringLiteral("%(\\d)"));
        std::vector<TPredpis> v;
        for (TVzor& z : Vzory()) {
            const QString text = QString::fromUtf8(z.text);
            TPredpis p{std::move(z), {}, {}, 0};
            QString vyraz = QStringLiteral("^");
            qsizetype od = 0;
            for (const QRegularExpressionMatch& m : misto.globalMatch(text)) {
                const QString pevna = text.mid(od, m.capturedStart() - od);
                const bool slovo = m.capturedStart() == 0 && !p.vzor.celaZprava;
                vyraz += QRegularExpression::escape(pevna) +
                         (slovo ? QStringLiteral("([-A-Z0-9/]\\S*?)") : QStringLiteral("(.*?)"));
                p.pevne += pevna.size();
                p.cisla.push_back(m.captured(1).toInt());
                od = m.capturedEnd();
            }
            vyraz += QRegularExpression::escape(text.mid(od)) + QStringLiteral("$");
            p.pevne += text.size() - od;
            p.vyraz = QRegularExpression(vyraz, QRegularExpression::DotMatchesEverythingOption);
            v.push_back(std::move(p));
        }
        std::stable_sort(v.begin(), v.end(),
                         [](const TPredpis& a, const TPredpis& b) { return a.pevne > b.pevne; });
        return v;
    }();
    return predpisy;
}

// The template with each %N replaced by its value, in one pass: a value that holds "%2" stays so.
QString Dosad(const QString& vzor, const std::vector<QString>& hodnoty) {
    QString out;
    for (qsizetype i = 0; i < vzor.size(); ++i) {
        if (vzor[i] == u'%' && i + 1 < vzor.size() && vzor[i + 1].isDigit()) {
            const auto n = static_cast<std::size_t>(vzor[i + 1].digitValue());
            if (n < hodnoty.size()) {
                out += hodnoty[n];
                ++i;
                continue;
            }
        }
        out += vzor[i];
    }
    return out;
}

QString Preloz(const QString& text, int hloubka);

// A whole text of the core in one of its contexts; null when there is none.
QString Cely(const QString& text) {
    const QByteArray zdroj = text.toUtf8();
    for (const char* kontext : kKontexty) {
        const QString t = QCoreApplication::translate(kontext, zdroj.constData());
        if (t != text) return t;
    }
    return {};
}

// Where the parenthesis that closes the text opens, or -1.
qsizetype Zavorka(const QString& text) {
    if (!text.endsWith(u')')) return -1;
    int hloubka = 0;
    for (qsizetype i = text.size() - 1; i > 0; --i) {
        if (text[i] == u')') ++hloubka;
        if (text[i] == u'(' && --hloubka == 0) return text[i - 1] == u' ' ? i - 1 : -1;
    }
    return -1;
}

QString Preloz(const QString& text, int hloubka) {
    if (text.isEmpty() || hloubka > 4) return text;
    const QString cely = Cely(text);
    if (!cely.isNull()) return cely;
    for (const TPredpis& p : Predpisy()) {
        const QRegularExpressionMatch m = p.vyraz.match(text);
        if (!m.hasMatch()) continue;
        std::vector<QString> hodnoty(10);
        for (std::size_t i = 0; i < p.cisla.size(); ++i)
            hodnoty[static_cast<std::size_t>(p.cisla[i])] =
                Preloz(m.captured(static_cast<int>(i) + 1), hloubka + 1);
        return Dosad(
            QCoreApplication::translate(p.vzor.kontext.constData(), p.vzor.text.constData()),
            hodnoty);
    }
    // A text of the core with its reason, or its items, each taken on its own.
    if (const qsizetype z = Zavorka(text); z > 0) {
        const QString zavorka = Cely(text.mid(z));  // " (the first found)" is one text
        return Preloz(text.left(z), hloubka + 1) +
               (zavorka.isNull() ? QStringLiteral(" (") +
                                       Preloz(text.mid(z + 2, text.size() - z - 3), hloubka + 1) +
                                       QLatin1Char(')')
                                 : zavorka);
    }
    if (const qsizetype d = text.indexOf(QLatin1String(": ")); d > 0)
        return Preloz(text.left(d), hloubka + 1) + QStringLiteral(": ") +
               Preloz(text.mid(d + 2), hloubka + 1);
    if (text.contains(QLatin1String(", "))) {
        QStringList casti = text.split(QStringLiteral(", "));
        for (QString& c : casti) c = Preloz(c, hloubka + 1);
        return casti.join(QStringLiteral(", "));
    }
    return text;
}

}  // namespace

QString Jadro(const QString& text) {
    return Preloz(text, 0);
}

QString JadroPoRadcich(const QString& text) {
    QStringList radky = text.split(u'\n');
    for (QString& r : radky) {
        qsizetype odsazeni = 0;
        while (odsazeni < r.size() && r[odsazeni] == u' ') ++odsazeni;
        r = r.left(odsazeni) + Preloz(r.mid(odsazeni), 0);
    }
    return radky.join(u'\n');
}

}  // namespace Preklad
