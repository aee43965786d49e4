// Control characters of outside text in a QString turned into visible escapes.
#include <QString>

#include "platform/Tisknutelne.h"

namespace platform {

namespace {

bool Ridici(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

QString Tisknutelne(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (Ridici(u))
            out += QString::asprintf("\\x%02X", static_cast<unsigned>(u));
        else if (u == u'\\')
            out += QLatin1String("\\\\");
        else
            out += c;
    }
    return out;
}

}  // namespace platform
