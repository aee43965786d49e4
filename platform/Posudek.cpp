// The doctor's verdict on the serial devices that this machine and its settings file have, and
// the verdict as JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/Doktor.h"
#include "platform/SerialDevices.h"

namespace platform {

TPosudek Vysetri(const TIdentita& who) {
    // Lists the devices at the moment of the call, with their COM numbers, and leaves the judging
    // to the overload that takes a list.
    return Vysetri(who, ListSerialDevices());
}

QByteArray Json(const TPosudek& z) {
    // Shared by the single devices and the whole report, so both give their findings in the same
    // form; no findings make an empty array, not null.
    auto problems = [](const std::vector<TNalez>& nalezy) {
        QJsonArray a;
        for (const TNalez& n : nalezy)
            a.append(QJsonObject{{"kind", QString::fromStdString(DruhTextem(n.druh))},
                                 {"text", QString::fromStdString(n.text)}});
        return a;
    };
    // Writes an empty string as null, so a reader can tell an unknown value by its type.
    auto text = [](const std::string& s) {
        return s.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(s));
    };
    QJsonArray devices;
    for (const TVysetreni& v : z.zarizeni) {
        QJsonArray byId;
        for (const std::string& b : v.byId) byId.append(QString::fromStdString(b));
        // A comPort of 0 means no number and becomes null. The cast is needed because QJsonValue
        // has no constructor for unsigned.
        devices.append(QJsonObject{
            {"path", QString::fromStdString(v.path)},
            {"node", text(v.node)},
            {"by_id", byId},
            {"driver", text(v.driver)},
            {"usb", text(v.usbId)},
            {"product", text(v.product)},
            {"serial", text(v.serial)},
            {"com", v.comPort ? QJsonValue(static_cast<int>(v.comPort)) : QJsonValue()},
            {"problems", problems(v.nalezy)},
        });
    }
    // QJsonObject sorts its keys, so the output order is alphabetical, not the order written here.
    const QJsonObject report{{"devices", devices}, {"problems", problems(z.nalezy)}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

}  // namespace platform
