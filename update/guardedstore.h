// The update check's access to its stored state, which never ends the check:
// a failed read gives the default and a failed write is dropped, so the
// worker always reaches its end.
#pragma once

#include <QString>

namespace platform {
class UpdateStateStore;
}  // namespace platform

class GuardedStore {
public:
    // `store` may be null (it could not be opened): every read then gives the
    // default and every write is dropped.
    explicit GuardedStore(platform::UpdateStateStore* store) : store_(store) {}

    QString readString(const char* name);
    int readInteger(const char* name, int fallback);
    void writeString(const char* name, const QString& value);
    void writeInteger(const char* name, int value);

private:
    platform::UpdateStateStore* store_;
};
