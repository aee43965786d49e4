// Loading the translations: the program's compiled into its resources, Qt's from the system.
#include "ui/Preklad.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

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

QString Nacti(const QLocale& locale) {
    RegistrujZdroje();
    for (std::unique_ptr<QTranslator>* t : {&Program(), &Qt()})
        if (*t) {
            QCoreApplication::removeTranslator(t->get());
            t->reset();
        }
    // A language without a translation keeps the texts as written, in English.
    auto program = std::make_unique<QTranslator>();
    if (!program->load(locale, QStringLiteral("orva"), QStringLiteral("_"),
                       QStringLiteral(":/orva/i18n")))
        return {};
    QCoreApplication::installTranslator(program.get());
    const QString jazyk = program->language().section(u'_', 0, 0);
    Program() = std::move(program);
    // The buttons and labels of Qt's own dialogs (file and message boxes), when installed.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        Qt() = std::move(qt);
    }
    return jazyk;
}

}  // namespace Preklad
