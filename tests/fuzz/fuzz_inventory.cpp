// Fuzz target: the fleet inventory reader; an accepted inventory, written back, reads the same.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>

#include "converters/Flotila.h"

namespace {

// The entries as an inventory with every value spelled out in each entry (no defaults).
QByteArray WrittenBack(const std::vector<Flotila::TPolozka>& polozky) {
    QJsonArray list;
    for (const Flotila::TPolozka& p : polozky) {
        QJsonObject link;
        for (qsizetype i = 0; i + 1 < p.Linka.size(); i += 2) {
            const QString key = p.Linka[i].mid(2);  // "--port" -> "port"
            const QString& value = p.Linka[i + 1];
            link.insert(key, Flotila::KlicLinkyCiselny(key) ? QJsonValue(value.toDouble())
                                                            : QJsonValue(value));
        }
        list.append(QJsonObject{
            {"name", p.Nazev}, {"model", p.Model}, {"link", link}, {"config", p.Konfigurace}});
    }
    return QJsonDocument(QJsonObject{{"converters", list}}).toJson(QJsonDocument::Compact);
}

bool Same(const Flotila::TPolozka& a, const Flotila::TPolozka& b) {
    return a.Nazev == b.Nazev && a.Model == b.Model && a.Linka == b.Linka && a.Vedeni == b.Vedeni &&
           a.Konfigurace == b.Konfigurace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The link options are checked by the command line's parser, which has a target of its own.
    for (const bool zapis : {false, true}) {
        std::vector<Flotila::TPolozka> polozky;
        const QStringList problems = Flotila::NactiInventar(json, zapis, {}, &polozky);
        if (!problems.isEmpty()) {
            // A refusal says what is wrong each time, and gives no entries.
            for (const QString& p : problems)
                if (p.trimmed().isEmpty()) std::abort();
            if (!polozky.empty()) std::abort();
            continue;
        }
        if (polozky.empty()) std::abort();
        std::vector<Flotila::TPolozka> again;
        if (!Flotila::NactiInventar(WrittenBack(polozky), zapis, {}, &again).isEmpty())
            std::abort();
        if (again.size() != polozky.size()) std::abort();
        for (std::size_t i = 0; i < again.size(); ++i)
            if (!Same(again[i], polozky[i])) std::abort();
    }
    return 0;
}
