// Loading the translations: the program's compiled into its resources, Qt's from the system.
#include "ui/Preklad.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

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

}  // namespace Preklad
