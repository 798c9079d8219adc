#include "update/updateresults.h"

#include "platform/updatestore.h"
#include "update/checkerrors.h"

std::atomic<bool> CheckFinished{false};
std::atomic<bool> NewVersionFound{false};
std::atomic<int> ShowUpdate{1};
std::atomic<qint64> CloseCountdown{11};
std::atomic<bool> CheckerStarted{false};

// Never destroyed: a worker still blocked in a request when the program ends
// must not find these gone under it during static destruction.
QString& LatestVersion() {
    static auto* value = new QString;
    return *value;
}

QString& DownloadURL() {
    static auto* value = new QString;
    return *value;
}

std::unique_ptr<UpdateStateStore>& UpdateRegistry() {
    static auto* store = new std::unique_ptr<UpdateStateStore>;
    return *store;
}

void resetUpdateResultsForTests() {
    CheckFinished.store(false);
    NewVersionFound.store(false);
    ShowUpdate.store(1);
    CloseCountdown.store(11);
    CheckerStarted.store(false);
    LatestVersion().clear();
    DownloadURL().clear();
    UpdateRegistry().reset();
    ClearCheckErrors();
}
