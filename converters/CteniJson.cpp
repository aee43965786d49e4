// The one reader of the JSON texts the program takes, with the refusals they all share.
#include "converters/CteniJson.h"

#include <QJsonParseError>
#include <QSet>
#include <algorithm>
#include <vector>

#include "platform/Tisknutelne.h"

namespace CteniJson {

namespace {

// An open object or list, and where it stands.
struct TUroven {
    bool objekt = false;
    QString cesta;        // as converters[1].link; empty for the whole document
    QSet<QString> klice;  // an object's keys so far
    QString klic;         // the key whose value comes next (or came last)
    qsizetype index = 0;  // a list's item that comes next
};

// Walks a JSON text and finds the first of the problems that the parser lets through. The text is
// valid JSON, or deeper than the parser goes; either way each read stays within the text.
class TPruchod {
  public:
    TPruchod(const QByteArray& json, std::initializer_list<const char*> nulDovolen)
        : json_(json), nulDovolen_(nulDovolen) {}

    QString Problem() {
        for (i_ = 0; i_ < json_.size(); ++i_) {
            const char c = json_[i_];
            if (c == '\n') {
                ++radek_;
            } else if (c == '{' || c == '[') {
                if (urovne_.size() >= static_cast<std::size_t>(kHloubka))
                    return QString::fromUtf8(
                               ORVA_TEXT("CteniJson", "nested deeper than %1 levels (line %2)"))
                        .arg(kHloubka)
                        .arg(radek_);
                TUroven u;
                u.objekt = c == '{';
                u.cesta = CestaHodnoty();
                urovne_.push_back(std::move(u));
            } else if (c == '}' || c == ']') {
                if (!urovne_.empty()) urovne_.pop_back();
            } else if (c == ',') {
                if (!urovne_.empty() && !urovne_.back().objekt) ++urovne_.back().index;
            } else if (c == '"') {
                QString text;
                if (QString p = Text(&text); !p.isEmpty()) return p;
                if (QString p = Retezec(text); !p.isEmpty()) return p;
            }
        }
        return {};
    }

  private:
    // The place of the value that comes next: the open object's key or the open list's item.
    QString CestaHodnoty() const {
        if (urovne_.empty()) return {};
        const TUroven& u = urovne_.back();
        if (!u.objekt) return u.cesta + QStringLiteral("[%1]").arg(u.index);
        const QString klic = platform::Tisknutelne(u.klic);
        return u.cesta.isEmpty() ? klic : u.cesta + u'.' + klic;
    }

    // A string that has been read: a key is checked against the object's others.
    QString Retezec(const QString& text) {
        const bool klic = !urovne_.empty() && urovne_.back().objekt && KlicNaRade();
        if (!klic) return {};
        TUroven& u = urovne_.back();
        u.klic = text;
        if (u.klice.contains(text)) {
            const QString jmeno = platform::Tisknutelne(text);
            if (u.cesta.isEmpty())
                return QString::fromUtf8(ORVA_TEXT("CteniJson", "key \"%1\" given twice (line %2)"))
                    .arg(jmeno)
                    .arg(radekTextu_);
            return QString::fromUtf8(
                       ORVA_TEXT("CteniJson", "key \"%1\" given twice in %2 (line %3)"))
                .arg(jmeno, u.cesta)
                .arg(radekTextu_);
        }
        u.klice.insert(text);
        return {};
    }

    // Whether the string just read is a key: in an object, the first thing after "{" or ",".
    bool KlicNaRade() {
        qsizetype j = zacatek_ - 1;
        while (j >= 0 &&
               (json_[j] == ' ' || json_[j] == '\t' || json_[j] == '\n' || json_[j] == '\r'))
            --j;
        return j >= 0 && (json_[j] == '{' || json_[j] == ',');
    }

    // The four hex digits at json_[at], or -1.
    int Hex4(qsizetype at) const {
        if (at + 4 > json_.size()) return -1;
        int v = 0;
        for (qsizetype k = at; k < at + 4; ++k) {
            const char h = json_[k];
            const int d = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    }

    // The string that opens at json_[i_], decoded into text; i_ ends on its closing quote. A NUL
    // character or half a surrogate pair is a problem, named with where the string stands.
    QString Text(QString* text) {
        zacatek_ = i_;
        radekTextu_ = radek_;
        QByteArray utf8;
        bool nul = false;  // a NUL character, raw or escaped
        // A key stands at the place it names, a value at the place it fills.
        const auto kde = [&] {
            if (urovne_.empty() || !urovne_.back().objekt || !KlicNaRade()) return CestaHodnoty();
            const TUroven& u = urovne_.back();
            const QString klic = platform::Tisknutelne(QString::fromUtf8(utf8));
            return u.cesta.isEmpty() ? klic : u.cesta + u'.' + klic;
        };
        for (++i_; i_ < json_.size() && json_[i_] != '"'; ++i_) {
            const char c = json_[i_];
            if (c == '\n') ++radek_;
            nul = nul || c == '\0';
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            if (++i_ >= json_.size()) break;
            const char e = json_[i_];
            switch (e) {
                case 'b':
                    utf8 += '\b';
                    continue;
                case 'f':
                    utf8 += '\f';
                    continue;
                case 'n':
                    utf8 += '\n';
                    continue;
                case 'r':
                    utf8 += '\r';
                    continue;
                case 't':
                    utf8 += '\t';
                    continue;
                case 'u':
                    break;
                default:
                    utf8 += e;
                    continue;
            }
            const int u = Hex4(i_ + 1);
            if (u < 0) break;
            i_ += 4;
            nul = nul || u == 0;
            char32_t znak = static_cast<char32_t>(u);
            const bool vysoka = u >= 0xD800 && u <= 0xDBFF;
            const int dalsi =
                vysoka && i_ + 2 < json_.size() && json_[i_ + 1] == '\\' && json_[i_ + 2] == 'u'
                    ? Hex4(i_ + 3)
                    : -1;
            if (vysoka && dalsi >= 0xDC00 && dalsi <= 0xDFFF) {
                znak = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                       (static_cast<char32_t>(dalsi) - 0xDC00);
                i_ += 6;
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                return QString::fromUtf8(
                           ORVA_TEXT("CteniJson", "half a surrogate pair (\\u%1) in %2 (line %3)"))
                    .arg(QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper(), kde())
                    .arg(radekTextu_);
            }
            utf8 += QString::fromUcs4(&znak, 1).toUtf8();
        }
        const QString misto = nul ? kde() : QString();
        if (nul && std::none_of(nulDovolen_.begin(), nulDovolen_.end(),
                                [&](const char* m) { return misto == QLatin1String(m); }))
            return QString::fromUtf8(
                       ORVA_TEXT("CteniJson", "NUL character (\\u0000) in %1 (line %2)"))
                .arg(misto)
                .arg(radekTextu_);
        *text = QString::fromUtf8(utf8);
        return {};
    }

    const QByteArray& json_;
    const std::initializer_list<const char*> nulDovolen_;
    qsizetype i_ = 0;
    qsizetype zacatek_ = 0;  // where the last string opened
    int radek_ = 1;
    int radekTextu_ = 1;  // the line where the last string opened
    std::vector<TUroven> urovne_;
};

}  // namespace

QString Precti(const QByteArray& json, QJsonDocument* doc,
               std::initializer_list<const char*> nulDovolen) {
    if (json.size() > kNejvic)
        return QString::fromUtf8(ORVA_TEXT("CteniJson", "the text is larger than 1 MiB"));
    QJsonParseError err;
    QJsonDocument d = QJsonDocument::fromJson(json, &err);
    // Nesting deeper than the parser goes is told as any other nesting beyond the limit.
    if (d.isNull() && err.error != QJsonParseError::DeepNesting)
        return QString::fromUtf8(ORVA_TEXT("CteniJson", "not valid JSON (%1 at offset %2)"))
            .arg(err.errorString())
            .arg(err.offset);
    if (const QString problem = TPruchod(json, nulDovolen).Problem(); !problem.isEmpty())
        return problem;
    if (d.isNull())  // not reached: the walk finds the depth first
        return QString::fromUtf8(ORVA_TEXT("CteniJson", "not valid JSON (%1 at offset %2)"))
            .arg(err.errorString())
            .arg(err.offset);
    *doc = std::move(d);
    return {};
}

}  // namespace CteniJson
