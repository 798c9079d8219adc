// What Winsock tells a program of a connection that the other end resets,
// through WSAAsyncSelect as Qt's event dispatcher uses it: Qt deselects a
// socket's events while it handles one and selects them again after, so a
// reset can land while FD_CLOSE is not selected. Windows then posts FD_CLOSE
// once it is selected again; Wine posts nothing, and a request whose TLS
// start is reset waits for its time-out there (postform_test.cpp). The
// wait is Wine's, not the program's: this test shows it on Winsock alone.
#include <winsock2.h>

#include <QtTest>

#include "tests/net/underwine.h"

namespace {

constexpr UINT kSocketMessage = WM_USER + 1;
long seenEvents = 0;

LRESULT CALLBACK recordSocketEvents(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSocketMessage) {
        seenEvents |= WSAGETSELECTEVENT(lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Dispatches this thread's messages for `ms` milliseconds.
void pumpMessages(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

// Whether `socket` has something to read (data, an end or a reset) within
// `ms` milliseconds.
bool readableWithin(SOCKET socket, long ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    return select(0, &readable, nullptr, nullptr, &wait) == 1;
}

}  // namespace

class WinsockResetTest : public QObject {
    Q_OBJECT

    HWND window_ = nullptr;

private slots:
    void initTestCase() {
        WSADATA data;
        QCOMPARE(WSAStartup(MAKEWORD(2, 2), &data), 0);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = recordSocketEvents;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PendrelWinsockResetTest";
        QVERIFY(RegisterClassW(&windowClass) != 0);
        window_ = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
        QVERIFY(window_ != nullptr);
    }
    void cleanupTestCase() {
        DestroyWindow(window_);
        WSACleanup();
    }

    void reset_isPostedOnceCloseIsSelected_data() {
        QTest::addColumn<bool>("selectedBeforeReset");
        QTest::newRow("FD_CLOSE selected before the reset") << true;
        QTest::newRow("FD_CLOSE selected after the reset") << false;
    }
    void reset_isPostedOnceCloseIsSelected() {
        QFETCH(bool, selectedBeforeReset);
        const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 1), 0);
        int length = sizeof address;
        QCOMPARE(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        QCOMPARE(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const SOCKET server = accept(listener, nullptr, nullptr);
        QVERIFY(server != INVALID_SOCKET);
        const auto closeAll = qScopeGuard([&] {
            closesocket(client);
            closesocket(listener);
        });

        seenEvents = 0;
        if (selectedBeforeReset) {
            QCOMPARE(WSAAsyncSelect(client, window_, kSocketMessage, FD_READ | FD_CLOSE), 0);
        }
        const linger abort{1, 0};
        setsockopt(server, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                   sizeof abort);
        closesocket(server);
        if (!selectedBeforeReset) {
            // The reset has arrived: the socket reads as ended.
            QVERIFY(readableWithin(client, 2000));
            QCOMPARE(WSAAsyncSelect(client, window_, kSocketMessage, FD_READ | FD_CLOSE), 0);
        }
        pumpMessages(1000);

        if (!selectedBeforeReset && runningUnderWine()) {
            QEXPECT_FAIL("", kWineLosesResetClose, Continue);
        }
        QVERIFY2((seenEvents & (FD_READ | FD_CLOSE)) != 0,
                 qPrintable(QStringLiteral("events 0x%1").arg(seenEvents, 0, 16)));
    }
};

QTEST_GUILESS_MAIN(WinsockResetTest)
#include "winsockreset_test.moc"
