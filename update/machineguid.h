// The "guid" field of the update request.
#pragma once

#include <QString>

namespace platform {
struct MachineId;
}  // namespace platform

// The machine id as the field carries it: as the system holds it where it is
// meant to be shared (Windows "MachineGuid", which the maker's server knows),
// else, for a confidential id (Linux /etc/machine-id), an application-specific
// id derived from it as machine-id(5) asks: HMAC-SHA256 keyed by the id's 128
// bits over this program's fixed application id, its first 128 bits marked as
// a version 4 UUID, as 32 lower-case hexadecimal digits (the form of the id
// itself; the same value as `systemd-id128 machine-id --app-specific=` with
// that application id). An id that is not 32 hexadecimal digits keys the hash
// by its text. Empty for an empty id.
QString machineGuidField(const platform::MachineId& id);

// machineGuidField of this machine's id.
QString ReadMachineGuid();
