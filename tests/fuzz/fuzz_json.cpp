// Fuzz target: the JSON configuration decoder; an accepted file must survive a read-back cycle.
#include <QByteArray>
#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

#include "converters/KonfiguraceJson.h"
#include "converters/Prevodnik.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* model : {"KX-3916", "KX-4916", "KX-4958"}) {
        Dekl::TORVA r;
        const QString problem = KonfiguraceJson::FromJson(json, &r, QLatin1String(model));
        if (!problem.isEmpty()) continue;
        if (!QJsonDocument::fromJson(KonfiguraceJson::ToJson(r)).isObject()) std::abort();
        // What is written is what a later read gives; written back, it gives the same registers.
        const Prevodnik::TRegistry written = Prevodnik::EncodeRegisters(r);
        const Dekl::TORVA read = Prevodnik::DecodeRegisters(written);
        Dekl::TORVA again;
        const QString second = KonfiguraceJson::FromJson(
            KonfiguraceJson::ToJson(read, QLatin1String(model)), &again, QLatin1String(model));
        if (!second.isEmpty()) std::abort();
        if (Prevodnik::EncodeRegisters(again) != written) std::abort();
        KonfiguraceJson::Listing(read);
    }
    return 0;
}
