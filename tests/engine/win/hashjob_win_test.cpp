// The hash job on the Windows file API: the status text of a job that can't
// open its file keeps a name outside the ANSI code page and the system's
// reason whole, and a file below a path over 300 units is hashed.
#include <windows.h>

#include <QCryptographicHash>
#include <QPointer>
#include <QTest>
#include <array>
#include <filesystem>
#include <memory>

#include "engine/hashjob.h"
#include "platform/win32.h"

namespace fs = std::filesystem;

namespace {

constexpr int kJobTimeoutMs = 60000;

class RecordingView final : public HashJobView {
public:
    std::array<QString, kDigestCount> fields;
    QString status;
    bool finished = false;

    void hashJobStarted() override {}
    void hashJobResult(Digest digest, const QString& text) override {
        fields[digestIndex(digest)] = text;
    }
    void hashJobFinished(const QString& statusText) override {
        status = statusText;
        finished = true;
    }
};

// A folder of its own below the system's temporary folder, removed at the
// end however long the paths in it are.
class TempFolder {
public:
    TempFolder() {
        path_ =
            fs::temp_directory_path() / ("pendrel-job-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(GetTickCount64()));
        fs::create_directory(path_);
    }
    ~TempFolder() {
        // The C runtime's removal stops at MAX_PATH.
        removeAll(L"\\\\?\\" + path_.native());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    static void removeAll(const std::wstring& folder) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (name != L"." && name != L"..") {
                        removeAll(folder + L"\\" + name);
                    }
                } else {
                    DeleteFileW((folder + L"\\" + name).c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

    fs::path path_;
};

HANDLE createFile(const fs::path& file, DWORD share) {
    return CreateFileW((L"\\\\?\\" + file.native()).c_str(), GENERIC_WRITE, share, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

class HashJobWinTest : public QObject {
    Q_OBJECT

    // Runs a job to its end, and until it has freed itself.
    static bool runJob(RecordingView& view, const fs::path& file) {
        const QPointer<TCalculate> job(
            new TCalculate(&view, std::make_shared<HashSwitches>(), file));
        return QTest::qWaitFor([&] { return view.finished && job.isNull(); }, kJobTimeoutMs);
    }

private slots:
    void heldFile_statusKeepsTheNameAndTheReason() {
        const TempFolder dir;
        const fs::path file = dir.path() / L"lock \u03a9\u0436\u4e2d \u00e9.txt";
        const HANDLE holder = createFile(file, 0);
        QVERIFY(holder != INVALID_HANDLE_VALUE);
        RecordingView view;
        const bool done = runJob(view, file);
        CloseHandle(holder);
        QVERIFY(done);
        QCOMPARE(view.status,
                 QStringLiteral("Error: Cannot open \"") + QString::fromStdWString(file.native()) +
                     QStringLiteral("\": ") +
                     QString::fromStdString(platform::win::errorText(ERROR_SHARING_VIOLATION)));
    }

    void pathOverThreeHundredUnits_isHashed() {
        const TempFolder dir;
        fs::path folder = dir.path();
        for (const wchar_t letter : {L'a', L'b', L'c'}) {
            folder /= std::wstring(100, letter);
            QVERIFY(CreateDirectoryW((L"\\\\?\\" + folder.native()).c_str(), nullptr));
        }
        const fs::path file = folder / L"data \u03a9.bin";
        QVERIFY(file.native().size() > 300);
        const QByteArray content("The quick brown fox jumps over the lazy dog");
        const HANDLE create = createFile(file, 0);
        QVERIFY(create != INVALID_HANDLE_VALUE);
        DWORD written = 0;
        const bool wrote = WriteFile(create, content.constData(),
                                     static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(create);
        QVERIFY(wrote);
        RecordingView view;
        // With slashes, as a file dialog gives the name.
        QVERIFY(runJob(view, fs::path(file.generic_wstring())));
        QVERIFY2(view.status.startsWith(QStringLiteral("Elapsed time: ")), qPrintable(view.status));
        QCOMPARE(view.fields[digestIndex(Digest::CRC32)], QStringLiteral("414FA339"));
        QCOMPARE(view.fields[digestIndex(Digest::MD5)],
                 QString::fromLatin1(
                     QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toUpper()));
    }
};

QTEST_GUILESS_MAIN(HashJobWinTest)
#include "hashjob_win_test.moc"
