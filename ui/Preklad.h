// The desktop program's translation: the texts of its windows in the user's language.
#pragma once

#include <QLocale>
#include <QString>

namespace Preklad {

// Puts the program's translation for the locale's languages (and Qt's own for its standard
// dialogs, where the system has it) in place of the one loaded before. The language loaded
// ("cs", "en"), or empty when there is no translation for it and the texts stay as written, in
// English.
QString Nacti(const QLocale& locale);

}  // namespace Preklad
