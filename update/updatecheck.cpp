#include "update/updatecheck.h"

#include "platform/updatestore.h"
#include "update/checkresult.h"

UpdateCheck::UpdateCheck(CheckerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), result_(std::make_shared<CheckResult>()) {}

UpdateCheck::~UpdateCheck() = default;

bool UpdateCheck::finished() const {
    // Acquire pairs with a release store of the flag, making the result's plain fields readable
    // after true.
    return result_->finished.load(std::memory_order_acquire);
}

std::optional<UpdateCheckOutcome> UpdateCheck::tick() {
    if (!started_) {
        started_ = true;
        TChecker::startChecker(result_, options_);
        return std::nullopt;
    }
    if (!finished()) {
        return std::nullopt;
    }
    UpdateCheckOutcome outcome;
    outcome.notificationsOn = result_->showUpdate != 0;
    if (result_->newVersionFound) {
        outcome.announcement = UpdateAnnouncement{result_->latestVersion, result_->downloadUrl};
    }
    return outcome;
}

void UpdateCheck::storeNotificationsChoice(bool on) {
    if (finished() && result_->store) {
        try {
            result_->store->writeInteger("ShowUpdate", on ? 1 : 0);
        } catch (...) {
            // Network features never show their failures.
        }
    }
}
