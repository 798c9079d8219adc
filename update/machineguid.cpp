#include "update/machineguid.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <algorithm>

#include "platform/systeminfo.h"

namespace {

// This program's application id; changing it changes every machine's guid.
constexpr char applicationId[] = "26844f51358b49c8a82ad840e84b06ff";

bool isHexId(const QByteArray& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

}  // namespace

QString machineGuidField(const platform::MachineId& id) {
    const QByteArray text = QByteArray::fromStdString(id.value);
    if (!id.confidential || text.isEmpty()) {
        return QString::fromStdString(id.value);
    }
    const QByteArray key = isHexId(text) ? QByteArray::fromHex(text) : text;
    QByteArray derived = QMessageAuthenticationCode::hash(QByteArray::fromHex(applicationId), key,
                                                          QCryptographicHash::Sha256)
                             .left(16);
    derived[6] = static_cast<char>((derived[6] & 0x0F) | 0x40);
    derived[8] = static_cast<char>((derived[8] & 0x3F) | 0x80);
    return QString::fromLatin1(derived.toHex());
}

QString ReadMachineGuid() {
    return machineGuidField(platform::readMachineId());
}
