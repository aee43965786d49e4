// Loading the translations: the program's compiled into its resources, Qt's from the system.
#include "ui/Preklad.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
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
constexpr const char* kKontexty[] = {"Kody",    "Spojeni", "Vedeni",    "PortMap",
                                     "Flotila", "Volby",   "Prevodnik", "Dekl"};

// The core's texts with values, as it marks them: each is found again in a text by its fixed
// parts. A value that opens a template is a name (an interface's, "USB-7730", or a device's
// path): one word that begins with a capital, a digit or "/", so that "%1 module %2" takes no
// sentence that has "module" in it; a template whose first value is a whole message says so.
struct TVzor {
    const char* kontext;
    const char* text;
    bool celaZprava = false;
};
constexpr TVzor kVzory[] = {
    {"Spojeni", QT_TRANSLATE_NOOP("Spojeni", "Connected to device %1")},
    {"Volby", QT_TRANSLATE_NOOP("Volby", "%1 detail: %2"), true},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "serial device %1")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "serial device %1, node %2")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "serial port COM%1")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "serial %1")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "USB-7730 module %1")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "USB-7730 module %1 (the first found)")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "serial device %1 (%2)")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "KX-7730 module %1 UDP port %2")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "KX-7730 module %1 (%2) UDP port %3")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "%1 card at bus %2 slot %3")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "the first %1 card%2")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "the first %1 card")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "%1 module %2")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "the first %1 module")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "%1 module %2 UDP port %3")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "COM%1 (Modbus)")},
    {"Vedeni", QT_TRANSLATE_NOOP("Vedeni", "KX-7730 module %1, UDP port %2")},
    {"PortMap", QT_TRANSLATE_NOOP("PortMap", "%1 (command line)")},
    {"PortMap", QT_TRANSLATE_NOOP("PortMap", "%1 (from %2)")},
    {"PortMap", QT_TRANSLATE_NOOP("PortMap", "%1 (default)")},
    {"PortMap", QT_TRANSLATE_NOOP("PortMap", "no device (%1)")},
    {"PortMap", QT_TRANSLATE_NOOP("PortMap", "no device (COM ports are 1 to %1)")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "reading %1/%2")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "writing %1/%2")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "reading back %1/%2")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "%1 converters")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "%1 registers")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "not started: stopped by %1")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "read: %1")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "read back: %1")},
    {"Flotila",
     QT_TRANSLATE_NOOP("Flotila", "read back: registers %1 differ from what was written")},
    {"Flotila",
     QT_TRANSLATE_NOOP("Flotila",
                       "the converter identifies as a %1, not a %2: nothing was read or written")},
    {"Flotila",
     QT_TRANSLATE_NOOP(
         "Flotila", "the device identifies as \"%1\", which names no known model; taken as a %2")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila", "stopped by %1 during the read: nothing was written")},
    {"Flotila",
     QT_TRANSLATE_NOOP("Flotila", "stopped by %1 before the write: the converter is unchanged")},
    {"Flotila", QT_TRANSLATE_NOOP("Flotila",
                                  "stopped by %1 after %2 of %3 registers: the converter now holds "
                                  "a mix of old and new values")},
};

// A template as a pattern over the whole text: its fixed parts as they are, each %N a value.
struct TPredpis {
    const TVzor* vzor;
    QRegularExpression vyraz;
    std::vector<int> cisla;  // the placeholder of each captured value
    qsizetype pevne = 0;     // the length of the fixed parts: the longest are tried first
};

const std::vector<TPredpis>& Predpisy() {
    static const std::vector<TPredpis> predpisy = [] {
        static const QRegularExpression misto(QStringLiteral("%(\\d)"));
        std::vector<TPredpis> v;
        for (const TVzor& z : kVzory) {
            const QString text = QString::fromUtf8(z.text);
            TPredpis p{&z, {}, {}, 0};
            QString vyraz = QStringLiteral("^");
            qsizetype od = 0;
            for (const QRegularExpressionMatch& m : misto.globalMatch(text)) {
                const QString pevna = text.mid(od, m.capturedStart() - od);
                const bool slovo = m.capturedStart() == 0 && !z.celaZprava;
                vyraz += QRegularExpression::escape(pevna) +
                         (slovo ? QStringLiteral("([A-Z0-9/]\\S*?)") : QStringLiteral("(.*?)"));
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
        return Dosad(QCoreApplication::translate(p.vzor->kontext, p.vzor->text), hodnoty);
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

}  // namespace Preklad
