// Storing a whole server answer into a throw-away update state: whatever the
// answer holds and however the state stands, storeAnswer returns (a store
// that fails its writes included), writes nothing for an answer that does
// not count, and for one that counts writes only the four values of a
// counted check, each as the rules give it. An answer over plain HTTP never
// changes the stored address and gives none.
//
// Input: one byte of state (bit 0: the answer came over plain HTTP; bit 1:
// an earlier note of the run; bit 2: the store fails every write; bits 3-4:
// "LastUpdateCheck" empty, yesterday or today; bits 5-7: the day's count,
// 0 to 7), one byte for "ShowUpdate" (modulo 3), then the body as
// fuzztext.h makes text of it.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzztext.h"
#include "net/tagvalue.h"
#include "platform/updatestore.h"
#include "update/checkerrors.h"
#include "update/checkrules.h"
#include "update/checksteps.h"
#include "update/guardedstore.h"
#include "update/scramble.h"

namespace {

// The update state of one input, in memory.
class ThrowAwayStore : public platform::UpdateStateStore {
public:
    explicit ThrowAwayStore(bool failWrites) : failWrites_(failWrites) {}

    bool readString(const std::string& name, std::string& value) override {
        const auto found = values.find(name);
        if (found == values.end()) {
            return false;
        }
        value = found->second;
        return true;
    }
    void writeString(const std::string& name, const std::string& value) override {
        if (failWrites_) {
            throw std::runtime_error("the store is full");
        }
        values[name] = value;
    }

    std::map<std::string, std::string> values;

private:
    bool failWrites_;
};

// The version texts the announce rule can let through.
bool onlyVersionCharacters(const QString& text) {
    for (const QChar c : text) {
        if ((c < u'0' || c > u'9') && c != u'.' && c != u'+' && c != u'-') {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzztext::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const bool overPlainHttp = (flags & 1) != 0;
    const bool earlierNote = (flags & 2) != 0;
    const bool failWrites = (flags & 4) != 0;
    const QString today = QStringLiteral("14/12/2026");
    const QString lastDates[] = {QString(), QStringLiteral("13/12/2026"), today, today};
    StoredState state;
    state.lastDate = lastDates[(flags >> 3) & 3];
    state.count = flags >> 5;
    state.showUpdate = data[1] % 3;
    const QString body = fuzztext::textOf(data + 2, size - 2);
    const QString appVersion = QStringLiteral("2.3");

    ThrowAwayStore target(failWrites);
    target.values = {
        {"LastUpdateCheck", state.lastDate.toStdString()},
        {"LastUpdateCheckCount", std::to_string(state.count)},
        {"CurrentVersion", "2.2"},
        {"CurrentURL", ScrambleText(QStringLiteral("https://dl.tolvane.example/")).toStdString()}};
    const std::map<std::string, std::string> before = target.values;
    GuardedStore store(&target);
    CheckFailureRecord failures;
    if (earlierNote) {
        failures.AddCheckError(QStringLiteral("Error: GUID generate problem!"));
    }

    const std::optional<CountedCheck> counted =
        storeAnswer(ServerAnswer{body, overPlainHttp}, state, today, appVersion, store, failures);

    const QStringList lines = responseLines(body);
    const QString result = TagValue(responseLine(lines, 4), QStringLiteral("result"));
    const bool valid = !earlierNote && !body.startsWith(QStringLiteral("ERROR")) &&
                       (result == QStringLiteral("0") || result == QStringLiteral("1"));
    FUZZ_CHECK(counted.has_value() == valid);
    FUZZ_CHECK(failures.CheckFailed() == !valid);
    if (!counted || failWrites) {
        FUZZ_CHECK(target.values == before);
        return 0;
    }

    const QString version = TagValue(responseLine(lines, 1), QStringLiteral("version"));
    const int count = nextCheckCount(state.lastDate, state.count, today);
    std::map<std::string, std::string> expected = before;
    expected["LastUpdateCheck"] = today.toStdString();
    expected["LastUpdateCheckCount"] = std::to_string(count);
    expected["CurrentVersion"] = version.toStdString();
    FUZZ_CHECK(counted->latestVersion == version);
    FUZZ_CHECK(counted->announce ==
               shouldAnnounce(version, appVersion, state.showUpdate, state.lastDate, today, count));
    FUZZ_CHECK(!counted->announce || onlyVersionCharacters(version));
    if (overPlainHttp) {
        FUZZ_CHECK(counted->downloadUrl.isEmpty());
    } else {
        const QString url = TagValue(responseLine(lines, 2), QStringLiteral("url"));
        FUZZ_CHECK(counted->downloadUrl == url);
        const std::string stored = target.values["CurrentURL"];
        // The stored address reads back as the address's UTF-8 form.
        FUZZ_CHECK(UnscrambleText(QString::fromStdString(stored)) ==
                   QString::fromUtf8(url.toUtf8()));
        expected["CurrentURL"] = stored;
    }
    FUZZ_CHECK(target.values == expected);
    return 0;
}
