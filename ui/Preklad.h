// The desktop program's translation: the texts of its windows in the user's language.
#pragma once

#include <QLocale>
#include <QString>

namespace Preklad {

// The translation a choice asks for: "cs", "en", or empty for the texts as the sources have them
// (mostly English, the connection dialog's in Czech). The choice is the settings' [Options]
// Language: "en", "cs", "source", or "auto" (and anything else) for the system's language: Czech
// for Czech, the texts as written for the C locale (LANG=C), English for every other language.
QString Jazyk(const QLocale& system, const QString& volba);

// Puts the program's translation for the language ("cs", "en"; empty for none) in place of the
// one loaded before, with Qt's own for its standard dialogs where the system has it. The
// language loaded, or empty when the texts stay as written.
QString Nacti(const QString& jazyk);

// The translation for the locale as "auto" chooses it.
QString Nacti(const QLocale& locale);

// The translation the settings file chooses, for the system's locale.
QString NactiPodleNastaveni(const QLocale& system);

// ---- The core's texts: English as the command line, the reports and the logs give them, marked
// ORVA_TEXT where the core writes them, translated here where a window shows them.

// A text the core gave out, in the language of the windows: a whole text of the core (a driver's
// message by its source text), or one made from a text of the core with values, whose values are
// translated in turn where they are the core's texts themselves ("USB-7730 module 18000043 (the
// first found)"). A reason in parentheses behind a text and the items of a list joined by ", "
// are taken one by one. What it does not know stays as it is, byte for byte.
QString Jadro(const QString& text);

// A report of the core, line by line as Jadro takes a text, each line's indent kept.
QString JadroPoRadcich(const QString& text);

}  // namespace Preklad
