// The main window driven like a user would: files taken by command line,
// drop and Browse, results checked against an independent computation, and
// the window's own commands.
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/appform.h"
#include "engine/opensslloader.h"
#include "platform/shell.h"
#include "platform/webaddresses.h"
#include "tests/app/support/testschemes.h"
#include "tests/fixtures/openedaddresses.h"
#include "tests/fixtures/testfiles.h"
#include "tests/fixtures/testwebserver.h"
#include "tests/update/updatestate.h"
#include "ui/appcursor.h"
#include "ui/beep.h"
#include "ui/filedialogs.h"
#include "ui/messagebox.h"
#include "ui/taskbarprogress.h"
#include "update/newver.h"

namespace {

// Long enough for a job to be caught running, never read to its end.
constexpr qint64 kHugeFileSize = qint64(64) << 30;
// A wait returns as soon as its condition holds, so this limit costs time only when a test is
// about to fail. It bounds the waits for a job to end and for the update check to finish.
constexpr int kJobTimeoutMs = 60000;

// The window's texts sit in two unrelated kinds of widget, and this gives tests that loop over
// fields one way to read both. The second cast is not checked, so a caller must pass a QLineEdit
// or a QPlainTextEdit.
QString fieldText(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
        return edit->text();
    }
    return qobject_cast<const QPlainTextEdit*>(field)->toPlainText();
}

// Base is the palette role a text field paints behind its text, and the one in which Verify leaves
// its green or red. This reads the palette and not the screen; checkVerdict() further down looks
// at the drawn pixels as well.
QColor baseColour(const QWidget* field) {
    return field->palette().color(QPalette::Base);
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    // The channels are first made linear, then weighted, with green counting most. Pure red comes
    // to 0.2126 and pure green to 0.7152, so black text has a ratio of about 5.3 on red and 15.3
    // on green, while white on red reaches only 4.0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top whichever argument it is, so the order of a and b does not
    // matter and the ratio is at least 1. White on black gives (1 + 0.05) / (0 + 0.05) = 21; the
    // added 0.05 also keeps black from dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Digests as the fields show them with the default settings: lower case.
QString shownCrc32(const QByteArray& bytes) {
    // The expected texts come in upper case: the case switch test compares them unconverted once
    // Uppercase is chosen. They are lowered here because a form without a settings file starts in
    // lower case.
    return expectedCrc32(bytes).toLower();
}
QString shownDigest(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
    return expectedDigest(bytes, algorithm).toLower();
}

// The clipboard's text as another program pastes it. On Windows read from the
// clipboard itself: Qt turns CR LF into LF when it reads text it did not put
// there.
QString pastedText() {
#ifdef _WIN32
    // Stays empty when the clipboard can't be opened or holds no Unicode text, so a caller can't
    // tell that from an empty copy. The copy tests therefore put a known text on the clipboard
    // first.
    QString text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = QString::fromWCharArray(chars);
                // The characters were copied into the QString before this, as the pointer may not
                // be used once the block is unlocked. The handle itself belongs to the clipboard
                // and is not freed.
                GlobalUnlock(data);
            }
        }
        // Runs for a successful open even when no text was found. Left open, the clipboard would
        // be shut to other windows, and the next copy or paste under test would fail.
        CloseClipboard();
    }
    return text;
#else
    return QGuiApplication::clipboard()->text();
#endif
}

// A file name that a label guessing rich text would show large, red and with
// a picture.
const QString kMarkupName = QStringLiteral("<font color=red size=+4>HUGE RED<img src=x.png>");

// A menu entry's or a menu's caption as a screen reader reads it, and as it
// is drawn: without the mark of its access key.
QString accessibleCaption(const QAction* action) {
    // An action does not know its caption on screen, so the widgets that show it are asked through
    // their accessibility interfaces until one has a child standing for this action. The test of
    // menu in the loop condition skips an owner without such an interface.
    for (QObject* owner : action->associatedObjects()) {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(owner);
        for (int i = 0; menu && i < menu->childCount(); ++i) {
            if (QAccessibleInterface* item = menu->child(i); item && item->object() == action) {
                return item->text(QAccessible::Name);
            }
        }
    }
    // A text that equals no caption in the data rows, so a comparison fails with a message that
    // says why.
    return QStringLiteral("<not in any menu>");
}

// A click as the window system delivers it, so that a window blocked by a
// modal dialog does not get it.
void clickThroughWindow(QWidget* target) {
    // The event goes to the native window, and Qt then finds the widget under the point, so the
    // target's centre is translated into the window's coordinates. The window must have been shown
    // before: windowHandle() is null until a native window exists.
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      target->mapTo(window, target->rect().center()));
}

// The window's controls, found by their object names as a user's tool
// would find them.
struct Controls {
    // Without a window the pointers below become null. cleanup() assigns such an empty set before
    // it destroys the form, so that none of them is left pointing at a deleted widget.
    explicit Controls(const QObject* window = nullptr) : window_(window) {}

    // Looks up by class and object name together, so a control that kept its name but changed its
    // kind is missed too. A miss ends the test program at once with the name in the message,
    // instead of a null pointer failing later in some unrelated test.
    template <typename T>
    T* find(const char* name) const {
        if (!window_) {
            return nullptr;
        }
        T* found = window_->findChild<T*>(QLatin1String(name));
        if (!found) {
            qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
        }
        return found;
    }

    // Must stay the first member. Members are initialised in the order of their declaration, and
    // the initialisers below call find(), which reads window_.
    const QObject* window_;
    QLineEdit* Edit1 = find<QLineEdit>("Edit1");
    QPushButton* Button3 = find<QPushButton>("Button3");
    QLineEdit* Edit7 = find<QLineEdit>("Edit7");
    // The digest fields and the hash field are looked up as the classes that convert their text to
    // the chosen letter case. Edit1 and Edit7 above are looked up as plain line edits, because the
    // case setting leaves path and size alone.
    CaseEdit* Edit2 = find<CaseEdit>("Edit2");
    CaseEdit* Edit6 = find<CaseEdit>("Edit6");
    CaseEdit* Edit3 = find<CaseEdit>("Edit3");
    CaseEdit* Edit4 = find<CaseEdit>("Edit4");
    CaseMemo* Edit5 = find<CaseMemo>("Edit5");
    CaseMemo* MemoHash = find<CaseMemo>("MemoHash");
    QPushButton* Button1 = find<QPushButton>("Button1");
    QPushButton* Button2 = find<QPushButton>("Button2");
    QProgressBar* ProgressBar1 = find<QProgressBar>("ProgressBar1");
    QStatusBar* StatusBar1 = find<QStatusBar>("StatusBar1");
    QLabel* StatusPanel = find<QLabel>("StatusPanel");
    QTimer* TimerChecker = find<QTimer>("TimerChecker");
    QAction* Browse1 = find<QAction>("Browse1");
    QAction* Copytoclipboard1 = find<QAction>("Copytoclipboard1");
    QAction* Exporttofile1 = find<QAction>("Exporttofile1");
    QAction* Lowercase1 = find<QAction>("Lowercase1");
    QAction* Uppercase1 = find<QAction>("Uppercase1");
    QAction* CRC321 = find<QAction>("CRC321");
    QAction* MD51 = find<QAction>("MD51");
    QAction* SHA11 = find<QAction>("SHA11");
    QAction* SHA2561 = find<QAction>("SHA2561");
    QAction* SHA5121 = find<QAction>("SHA5121");
    QAction* ResettoDefaults1 = find<QAction>("ResettoDefaults1");
    QAction* Help2 = find<QAction>("Help2");
    QAction* UpdateNotifications1 = find<QAction>("UpdateNotifications1");
    QAction* SendFeedback1 = find<QAction>("SendFeedback1");
};

}  // namespace

// QtTest runs init() before and cleanup() after each data row, so a row starts with an empty
// folder, a new form with default settings and counters at zero. A test usually hands the form a
// file through Ekle(), a drop, a dialog or the command line, waits in waitIdle() while the event
// loop runs the job's result steps, then reads the controls through ui_.
class AppFormTest : public QObject {
    Q_OBJECT

private:
    // Replaced for each row and holds both the test's files and the form's settings folder. It is
    // declared before form_, so at the end the form is destroyed while its folder still exists.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TAppForm> form_;
    // Plain pointers into form_, valid only as long as that form lives. newFormWithArguments()
    // refills them; code that replaces form_ in another way has to do the same.
    Controls ui_;
    // Unlike dir_, this folder lasts for the whole run, so update state written by one test is
    // still there for the next. A test that depends on that state has to clear it first, as
    // timerChecker_appliesTheOutcome() does.
    QTemporaryDir configHome_;
    // Raised by the handler that init() installs in place of a real beep. Tests compare exact
    // counts, so a second beep for one refused action fails as surely as a missing one.
    int beeps_ = 0;
    // Handed to recordOpenedAddresses() in init(), so an address the program opens ends up in this
    // list, where onlineHelp_menuAndF1() reads it.
    QStringList openedAddresses_;

    QString path(const QString& name) const { return dir_->filePath(name); }
    // A file's name as the window shows it: with "\" on Windows, however
    // the name was spelled when the file was taken.
    static QString shownName(const QString& file) { return QDir::toNativeSeparators(file); }
    // This and action() return null for an unknown name, unlike Controls::find(), which ends the
    // run. They serve tests whose names come from data rows, and copyWhileClipboardHeld uses the
    // null to tell a menu entry from a button.
    QWidget* child(const QString& name) const { return form_->findChild<QWidget*>(name); }
    QAction* action(const QString& name) const { return form_->findChild<QAction*>(name); }

    // Must name the same folder that newFormWithArguments() hands to the form; otherwise the tests
    // would read and prepare a file the program does not use.
    QString settingsFile() const { return dir_->filePath(QStringLiteral("settings/settings.ini")); }

    // Text as the system hands it to the program: bytes on POSIX, UTF-16 on
    // Windows.
    static CommandLineArgument nativeText(const QString& text) {
#ifdef _WIN32
        return text.toStdWString();
#else
        return QFile::encodeName(text).toStdString();
#endif
    }

    void newForm(const QStringList& arguments = {}) {
        CommandLineArguments native;
        for (const QString& argument : arguments) {
            native.push_back(nativeText(argument));
        }
        newFormWithArguments(std::move(native));
    }

    // The same with arguments as the system gives them, which on POSIX need
    // not be text.
    void newFormWithArguments(CommandLineArguments native) {
        // Saving a setting fails when this folder is missing, as
        // settingsWriteFails_errorBoxAndProgramGoesOn() shows. mkpath() accepts a folder that
        // already exists and leaves its content, so a settings.ini written before newForm()
        // survives.
        QDir(dir_->path()).mkpath(QStringLiteral("settings"));
        // The new form is built completely before the assignment destroys the old one, so for a
        // moment two exist. Until the next statement has run, ui_ still belongs to the old form.
        form_ = std::make_unique<TAppForm>(
            std::move(native),
            std::filesystem::path(nativeText(dir_->filePath(QStringLiteral("settings/")))));
        ui_ = Controls(form_.get());
        // No update check reaches out of a test.
        ui_.TimerChecker->stop();
    }

    // Browse is disabled from the start of a job to its end, which makes it the mark of an idle
    // window. qWaitFor() runs the event loop, without which the job's result steps would not be
    // carried out. With no job started this returns true at once, so a test of a refused file goes
    // straight on to its checks.
    bool waitIdle() {
        return QTest::qWaitFor([this] { return ui_.Button3->isEnabled(); }, kJobTimeoutMs);
    }

    // Plays the two events of a drag that matter here, enter and then drop, with the same data.
    // Both are delivered before this returns, so the form has by then accepted or refused the
    // files, but a job it started is still running.
    void sendDrop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &drop);
    }

private slots:
    void initTestCase() {
#ifdef _WIN32
        // Windows' own file dialog tells its selection only once shown; the
        // tests answer dialogs unshown, so they get Qt's dialog widgets.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
        // The update check keeps its state in the per-user folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
        // Results are compared with texts such as "65,543 bytes" and a decimal point in the
        // elapsed time. Both follow the default locale, which would otherwise be that of the
        // machine running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A closed port on this machine: the update check and the feedback form fail quickly
        // instead of reaching a real server, and the help address can be compared as a fixed text.
        platform::webAddresses().setHost("127.0.0.1:9");
    }

    // The order matters: the folder comes first because newForm() creates the settings folder in
    // it, and the handlers are in place before the form is built, so that whatever the form does
    // from its first moment is recorded.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        beeps_ = 0;
        openedAddresses_.clear();
        setBeepHandlerForTests([this] { ++beeps_; });
        recordOpenedAddresses(openedAddresses_);
        newForm();
    }

    // Runs after a failed test too. The form goes first, which ends a job still running, and only
    // then are the replacements taken away, so nothing the form does while closing meets the real
    // beep, dialogs or shell.
    void cleanup() {
        ui_ = Controls();
        form_.reset();
        setBeepHandlerForTests({});
        setFileDialogHandlerForTests({});
        platform::setShellHooks({});
        // Undoes the tests that point the search at an empty folder. Without it, later tests would
        // find SHA-256 and SHA-512 unavailable.
        setCryptoSearch(defaultCryptoSearch());
        // A busy cursor left behind fails the test that caused it instead of a later one.
        QCOMPARE(appCursor(), Qt::ArrowCursor);
    }

    void windowAtStart_showsNoFileAndFocusesHash() {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QCOMPARE(ui_.Edit1->text(), QStringLiteral("[None]"));
        for (const QWidget* field :
             {static_cast<QWidget*>(ui_.Edit7), static_cast<QWidget*>(ui_.Edit2),
              static_cast<QWidget*>(ui_.Edit6), static_cast<QWidget*>(ui_.Edit3),
              static_cast<QWidget*>(ui_.Edit4), static_cast<QWidget*>(ui_.Edit5),
              static_cast<QWidget*>(ui_.MemoHash)}) {
            QVERIFY2(fieldText(field).isEmpty(), qPrintable(field->objectName()));
        }
        // The hash field has the focus from the start, so a user can paste the expected hash
        // without a click. commandLine() checks that this also holds after a file came with the
        // arguments.
        QCOMPARE(form_->focusWidget(), ui_.MemoHash);
        QCOMPARE(form_->windowTitle(), QStringLiteral("TOLVANE - Pendrel"));
        QCOMPARE(form_->centralWidget()->size(), QSize(518, 363));
        QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes mean the window can't be resized, which is why the
        // maximize button is missing and why the layout test needs to look at one size only.
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        QVERIFY(ui_.Button3->isEnabled());
        QVERIFY(ui_.StatusBar1->isVisible());
        QVERIFY(!ui_.ProgressBar1->isVisible());
        // Whether the timer runs can't be seen here, because newFormWithArguments() has stopped
        // it. What is left to check is its interval of one second.
        QVERIFY(ui_.TimerChecker->interval() == 1000);
    }

    void layout_nothingClippedOrOutside() {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const QRect client = form_->centralWidget()->rect();
        for (QWidget* widget : form_->centralWidget()->findChildren<QWidget*>()) {
            // Asks whether the widget would show along with the form, so controls hidden while the
            // window is idle are left out.
            if (!widget->isVisibleTo(form_.get())) {
                continue;
            }
            // A widget's own position is relative to its direct parent. Mapping it to the central
            // widget makes nested widgets comparable with the client rectangle.
            const QRect inClient(widget->mapTo(form_->centralWidget(), QPoint(0, 0)),
                                 widget->size());
            QVERIFY2(client.contains(inClient), qPrintable(widget->objectName()));
            // Labels and buttons are singled out because a caption that does not fit is cut off,
            // while a text field can scroll. Empty ones are skipped, as their size hint says
            // nothing about a text.
            const bool hasText = (qobject_cast<QLabel*>(widget) &&
                                  !qobject_cast<QLabel*>(widget)->text().isEmpty()) ||
                                 (qobject_cast<QAbstractButton*>(widget) &&
                                  !qobject_cast<QAbstractButton*>(widget)->text().isEmpty());
            if (hasText) {
                // The size hint is what the widget wants for its caption in the font of this
                // machine. A fixed layout can be too narrow for a wider font, and then the name of
                // the control is in the message.
                QVERIFY2(widget->sizeHint().width() <= widget->width(),
                         qPrintable(widget->objectName()));
                QVERIFY2(widget->minimumSizeHint().height() <= widget->height(),
                         qPrintable(widget->objectName()));
            }
        }
    }

    void labels_leaveRoomBeforeTheirFields() {
        for (QLabel* label : form_->centralWidget()->findChildren<QLabel*>()) {
            // The buddy is the field that the label's access key leads to, so it tells which field
            // a label describes. Labels without one, such as status texts, have no neighbour to
            // run into.
            QWidget* field = label->buddy();
            if (!field) {
                continue;
            }
            // Two things are checked: where the drawn text ends and, below, where the label's own
            // box ends. A label at 10 with a text 60 wide ends at 70 and needs its field to start
            // at 71 or later, while the box may touch the field.
            const int textRight =
                label->x() + label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(textRight < field->x(), qPrintable(label->objectName()));
            QVERIFY2(label->width() <= field->x() - label->x(), qPrintable(label->objectName()));
        }
    }

    void accessibleNames_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        const char* rows[][2] = {
            {"Edit1", "File"},
            {"Edit7", "File Size"},
            {"Edit2", "CRC-32"},
            {"Edit6", "MD5"},
            {"Edit3", "SHA-1"},
            {"Edit4", "SHA-256"},
            {"Edit5", "SHA-512"},
            {"MemoHash", "Hash"},
            {"Button3", "Browse..."},
            {"Button1", "Paste"},
            {"Button2", "Verify"},
            {"Button8", "Copy File Size"},
            {"SpeedButton1", "Copy CRC-32"},
            {"Button7", "Copy MD5"},
            {"Button4", "Copy SHA-1"},
            {"Button5", "Copy SHA-256"},
            {"Button6", "Copy SHA-512"},
        };
        // The object name is the row's name as well, so a failure names the control without a look
        // at the table.
        for (const auto& row : rows) {
            QTest::newRow(row[0]) << row[0] << row[1];
        }
    }

    void accessibleNames() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QWidget* widget = child(control);
        QVERIFY(widget);
        QCOMPARE(widget->accessibleName(), name);
    }

    // The captions are compared as users and screen readers meet them: the
    // access key's mark is not part of what they read.
    void menus_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessKey");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hasIcon");
        // The three flags are checked, enabled and hasIcon, in that order. This row reads: not
        // checked, enabled, with an icon.
        QTest::newRow("Browse1") << "Browse1"
                                 << "Browse..."
                                 << "B" << false << true << true;
        QTest::newRow("Exit1") << "Exit1"
                               << "Exit"
                               << "X" << false << true << true;
        QTest::newRow("Copytoclipboard1") << "Copytoclipboard1"
                                          << "Copy to clipboard"
                                          << "C" << false << true << true;
        QTest::newRow("Exporttofile1") << "Exporttofile1"
                                       << "Export to file..."
                                       << "E" << false << true << true;
        // The checked flags of this and the following rows are the program's defaults, because a
        // row starts without a settings file: lower case, and the five digests switched on.
        QTest::newRow("Lowercase1") << "Lowercase1"
                                    << "Lowercase"
                                    << "L" << true << true << false;
        QTest::newRow("Uppercase1") << "Uppercase1"
                                    << "Uppercase"
                                    << "U" << false << true << false;
        QTest::newRow("CRC321") << "CRC321"
                                << "CRC-32"
                                << "C" << true << true << false;
        QTest::newRow("MD51") << "MD51"
                              << "MD5"
                              << "M" << true << true << false;
        QTest::newRow("SHA11") << "SHA11"
                               << "SHA-1"
                               << "1" << true << true << false;
        QTest::newRow("SHA2561") << "SHA2561"
                                 << "SHA-256"
                                 << "2" << true << true << false;
        QTest::newRow("SHA5121") << "SHA5121"
                                 << "SHA-512"
                                 << "5" << true << true << false;
        QTest::newRow("ResettoDefaults1") << "ResettoDefaults1"
                                          << "Reset to Defaults"
                                          << "R" << false << true << false;
        QTest::newRow("Help2") << "Help2"
                               << "Online Help"
                               << "O" << false << true << true;
        // Checked but disabled: the entry becomes usable after the update check has run, and
        // newFormWithArguments() stops the timer that would start it. The timerChecker tests cover
        // the change.
        QTest::newRow("UpdateNotifications1") << "UpdateNotifications1"
                                              << "Update Notifications"
                                              << "N" << true << false << false;
        QTest::newRow("SendFeedback1") << "SendFeedback1"
                                       << "Send Feedback..."
                                       << "F" << false << true << true;
        QTest::newRow("About1") << "About1"
                                << "About..."
                                << "A" << false << true << true;
    }

    void menus() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, accessKey);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(bool, hasIcon);
        QAction* a = action(item);
        QVERIFY(a);
        QCOMPARE(accessibleCaption(a), caption);
        // The access key is read from the raw text, where "&" marks it: a text like "E&xit" gives
        // Alt+X. The caption above is compared without that mark, so the two checks together cover
        // the whole text.
        QCOMPARE(QKeySequence::mnemonic(a->text()),
                 QKeySequence(QStringLiteral("Alt+") + accessKey));
        QCOMPARE(a->isChecked(), checked);
        QCOMPARE(a->isEnabled(), enabled);
        QCOMPARE(!a->icon().isNull(), hasIcon);
    }

    void menuBar_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessKey");
        QTest::newRow("File1") << "File1"
                               << "File"
                               << "F";
        QTest::newRow("Results1") << "Results1"
                                  << "Results"
                                  << "R";
        QTest::newRow("Settings1") << "Settings1"
                                   << "Settings"
                                   << "S";
        QTest::newRow("Help1") << "Help1"
                               << "Help"
                               << "H";
    }

    void menuBar() {
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QString, accessKey);
        const auto* found = form_->findChild<QMenu*>(menu);
        QVERIFY(found);
        // A menu's own entry in the bar is its menuAction(), which lets the helper for menu
        // entries read the bar's captions too.
        QCOMPARE(accessibleCaption(found->menuAction()), caption);
        QCOMPARE(QKeySequence::mnemonic(found->title()),
                 QKeySequence(QStringLiteral("Alt+") + accessKey));
    }

    // Each key leads to one place: within the bar and within every menu.
    void accessKeys_noTwoAlikeInOneMenu() {
        auto* bar = form_->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
        // The bar is treated like a menu, because its titles compete for access keys among
        // themselves in the same way.
        QList<const QWidget*> menus{bar};
        for (const QMenu* menu : form_->findChildren<QMenu*>()) {
            // Keeps the menus that hang directly in the bar. Other QMenu objects inside the window
            // are left out, as their keys do not work side by side with these.
            if (menu->menuAction()->associatedObjects().contains(bar)) {
                menus << menu;
            }
        }
        // The bar and its four menus from menuBar_data(). Without this count, a search that found
        // no menus would let the test pass having checked next to nothing.
        QCOMPARE(menus.size(), 5);
        for (const QWidget* menu : menus) {
            // Starts empty for each menu, so one key may serve in two of them, as C does for
            // Copytoclipboard1 and CRC321.
            QStringList keys;
            for (const QAction* a : menu->actions()) {
                if (a->isSeparator()) {
                    continue;
                }
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                QVERIFY2(!key.isEmpty(), qPrintable(a->text()));
                QVERIFY2(!keys.contains(key.toString()),
                         qPrintable(QStringLiteral("%1 in %2").arg(a->text(), menu->objectName())));
                keys << key.toString();
            }
        }
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("taken");  // file name in the folder, or "" for none
        // The program joins its arguments with a blank, so a path typed without quotes is found
        // again: "%D/a" and "b.txt" become "%D/a b.txt".
        QTest::newRow("unquoted path with a blank") << QStringList{"%D/a", "b.txt"} << "a b.txt";
        // The empty argument stands for the second of two blanks, so the joined name is "a  b.txt"
        // with both of them. No such file exists, and the similar "a b.txt" must not be taken in
        // its place.
        QTest::newRow("two blanks in a row") << QStringList{"%D/a", "", "b.txt"} << "";
        QTest::newRow("blanks and control characters around")
            << QStringList{"\t", "%D/one.txt", "\x01"} << "one.txt";
#ifdef _WIN32
        // Win32 finds "one.txt. ." as "one.txt", and that is its name.
        QTest::newRow("dots and blanks after the name")
            << QStringList{"%D/one.txt.", "."} << "one.txt";
#else
        QTest::newRow("dots and blanks after the name") << QStringList{"%D/one.txt.", "."} << "";
#endif
        // A link is shown under its own name, not under that of the file it leads to.
        QTest::newRow("link to a file") << QStringList{"%D/link"} << "link";
        QTest::newRow("folder") << QStringList{"%D/folder"} << "";
        QTest::newRow("missing file") << QStringList{"%D/missing.txt"} << "";
        // Joined, the two paths make one long name that belongs to no file, so neither is taken.
        QTest::newRow("two files") << QStringList{"%D/one.txt", "%D/a b.txt"} << "";
        QTest::newRow("none") << QStringList{} << "";
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, taken);
        const QDir dir(dir_->path());
        writeTestFile(dir, QStringLiteral("a b.txt"), "ab");
        writeTestFile(dir, QStringLiteral("one.txt"), "one");
        QVERIFY(dir.mkdir(QStringLiteral("folder")));
        QVERIFY(QFile::link(path(QStringLiteral("one.txt")), path(QStringLiteral("link"))));
        // The data rows are built once for the function, while the folder is new for each row, so
        // they carry %D and the real path is put in here.
        arguments.replaceInStrings(QStringLiteral("%D"), dir_->path());

        // Replaces the form that init() made without arguments. The files are written before it is
        // built, so they exist whenever the form looks for them.
        newForm(arguments);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QVERIFY(waitIdle());
        QCOMPARE(ui_.Edit1->text(),
                 taken.isEmpty() ? QStringLiteral("[None]") : shownName(path(taken)));
        // A digest is there exactly when a file was taken, so a path shown without a job, or a job
        // without a path, would be noticed.
        QCOMPARE(ui_.Edit2->text().isEmpty(), taken.isEmpty());
        QCOMPARE(form_->focusWidget(), ui_.MemoHash);
    }

    void drop_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("taken");
        QTest::newRow("a file") << QStringList{"one.txt"} << "one.txt";
        QTest::newRow("a folder") << QStringList{"folder"} << "";
        // The order of the drop decides: the folder is passed over and two.txt, which comes next,
        // is taken although one.txt follows.
        QTest::newRow("several: first that is no folder")
            << QStringList{"folder", "two.txt", "one.txt"} << "two.txt";
        QTest::newRow("a web address, then a file")
            << QStringList{"http://127.0.0.1:9/x", "one.txt"} << "one.txt";
    }

    void drop() {
        QFETCH(QStringList, items);
        QFETCH(QString, taken);
        const QDir dir(dir_->path());
        writeTestFile(dir, QStringLiteral("one.txt"), "one");
        writeTestFile(dir, QStringLiteral("two.txt"), "two");
        QVERIFY(dir.mkdir(QStringLiteral("folder")));
        QList<QUrl> urls;
        for (const QString& item : items) {
            // A colon marks the item as a complete URL; the rest are names in the test's folder.
            // The item is tested before the folder is added, so a drive letter in the path can't
            // mislead it.
            urls << (item.contains(QLatin1Char(':')) ? QUrl(item)
                                                     : QUrl::fromLocalFile(path(item)));
        }
        sendDrop(urls);
        QVERIFY(waitIdle());
        QCOMPARE(ui_.Edit1->text(),
                 taken.isEmpty() ? QStringLiteral("[None]") : shownName(path(taken)));
        // The files hold the first three letters of their names: "one.txt" contains "one". The
        // expected CRC-32 can therefore be worked out from the name, and it shows which file was
        // read.
        QCOMPARE(ui_.Edit2->text(),
                 taken.isEmpty() ? QString() : shownCrc32(taken.left(3).toLatin1()));
        // A drop with nothing usable in it is ignored without a sound. The beep is kept for a drop
        // that comes while a job runs.
        QCOMPARE(beeps_, 0);
    }

    // A file URL carries the name's own bytes, percent-encoded (on Windows
    // the name's UTF-8, which Windows names can't end in a blank or a line
    // feed, nor hold '?').
    void drop_takesTheNameByteForByte_data() {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QByteArray>("dropped");
        using Names = QList<QByteArray>;
#ifdef _WIN32
        // The sibling is the name this one would turn into if it were percent-decoded once too
        // often: "a%20b" would become "a b" and the wrong file would be read.
        QTest::newRow("characters that URLs escape")
            << Names{"a%20b #1.txt", "a b #1.txt"} << QByteArray("a%20b #1.txt");
        QTest::newRow("accents beside the plain name")
            << Names{"\xc3\xa9t\xc3\xa9.txt", "ete.txt"} << QByteArray("\xc3\xa9t\xc3\xa9.txt");
        QTest::newRow("a character outside the BMP")
            << Names{"\xf0\x9f\x93\x84.txt"} << QByteArray("\xf0\x9f\x93\x84.txt");
#else
        // Trimming the name would turn it into its sibling "notes.txt", which also exists, so the
        // mistake would show as a wrong digest and not as an error.
        QTest::newRow("a name ending in a line feed beside its sibling")
            << Names{"notes.txt", "notes.txt\n"} << QByteArray("notes.txt\n");
        QTest::newRow("a name ending in a blank beside its sibling")
            << Names{"notes.txt", "notes.txt "} << QByteArray("notes.txt ");
        // Both bytes are invalid as UTF-8 and decode to U+FFFD. The sibling is named with exactly
        // these two characters in UTF-8, so a name that went through text on its way would lead to
        // the sibling.
        QTest::newRow("a name that is not UTF-8")
            << Names{"\xff\xfe.bin", "\xef\xbf\xbd\xef\xbf\xbd.bin"} << QByteArray("\xff\xfe.bin");
        QTest::newRow("a folder that is not UTF-8")
            << Names{"\xe9t\xe9/notes.txt"} << QByteArray("\xe9t\xe9/notes.txt");
        QTest::newRow("characters that URLs escape")
            << Names{"a%20b #1?.txt", "a b #1?.txt"} << QByteArray("a%20b #1?.txt");
#endif
    }

    void drop_takesTheNameByteForByte() {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QByteArray, dropped);
        const QByteArray folder = QFile::encodeName(dir_->path());
        RawNamedFiles rawFiles(folder);
        for (const QByteArray& name : files) {
            // A file's content is its own name, so the digest and the size tell which of the
            // similar files was read, whatever the path field shows.
            rawFiles.write(name, name);
        }
        const QByteArray path = folder + '/' + dropped;
        // "file:///C:/..." on Windows: the drive is no host.
        const QByteArray root = path.startsWith('/') ? "file://" : "file:///";
        // The name's bytes are escaped one by one, with "/" and ":" kept as separators: "a%20b"
        // travels as "a%2520b". The URL is built from the encoded form, so that bytes which are
        // not UTF-8 are not changed on the way in.
        sendDrop({QUrl::fromEncoded(root + path.toPercentEncoding("/:"))});
        QVERIFY(waitIdle());
        QCOMPARE(ui_.Edit4->text(), shownDigest(dropped, QCryptographicHash::Sha256));
        // The length of the name in bytes: "notes.txt" followed by a line feed gives "10 bytes",
        // while its sibling would give 9.
        QCOMPARE(ui_.Edit7->text(), QStringLiteral("%1 bytes").arg(dropped.size()));
#ifdef _WIN32
        QCOMPARE(ui_.Edit1->text(), shownName(QString::fromUtf8(path)));  // named from UTF-8
#else
        // The line feed shows as U+FFFD, as every control character does.
        QCOMPARE(ui_.Edit1->text(),
                 QFile::decodeName(path).replace(QLatin1Char('\n'), QChar::ReplacementCharacter));
#endif
    }

    // A name holding a line break and a terminal escape (legal on POSIX; on
    // Windows DEL and the C1 controls are): the path field, and so the
    // report and its export, show U+FFFD for each control character and keep
    // their 20 lines, while the job reads the file by its exact name.
    void controlCharactersOfAName_shownAsSubstitutesAndFileReadByItsName_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("dropped");  // else named on the command line
        const QString bad(QChar::ReplacementCharacter);
#ifdef _WIN32
        // The literal is split because a hex escape takes in every hex digit that follows: written
        // in one piece, the 8 would belong to \x9b. The name holds three control characters,
        // U+007F, U+0085 and U+009B, and so three substitutes are expected.
        const QByteArray name(
            "notes\x7f\xc2\x85\xc2\x9b"
            "8m.txt");
        const QString shown = "notes" + bad + bad + bad + "8m.txt";
#else
        // The line feed, the escape and the carriage return give one substitute each. The last
        // byte is no control character by itself but invalid UTF-8, which decoding turns into the
        // same U+FFFD, making four.
        const QByteArray name("notes\n\x1b[8m\r.txt\x85");
        const QString shown = "notes" + bad + bad + "[8m" + bad + ".txt" + bad;
#endif
        QTest::newRow("on the command line") << name << shown << false;
        QTest::newRow("dropped") << name << shown << true;
    }

    void controlCharactersOfAName_shownAsSubstitutesAndFileReadByItsName() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(bool, dropped);
        const QByteArray folder = QFile::encodeName(dir_->path());
        RawNamedFiles rawFiles(folder);
        // write() gives back the full path in bytes, which is then either escaped into a URL or
        // passed as the argument itself. The content is the name again, so the digest below shows
        // that the exact file was read.
        const QByteArray file = rawFiles.write(name, name);
        if (dropped) {
            const QByteArray root = file.startsWith('/') ? "file://" : "file:///";
            sendDrop({QUrl::fromEncoded(root + file.toPercentEncoding("/:"))});
        } else {
#ifdef _WIN32
            newFormWithArguments({QString::fromUtf8(file).toStdWString()});
#else
            newFormWithArguments({file.toStdString()});
#endif
            form_->show();
            QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        }
        QVERIFY(waitIdle());
        const QString shownPath = shownName(dir_->path()) + QDir::separator() + shown;
        QCOMPARE(ui_.Edit1->text(), shownPath);
        QCOMPARE(ui_.Edit4->text(), shownDigest(name, QCryptographicHash::Sha256));

        const QString report = form_->GetHashResults();
        // A line break that slipped through from the name would split the path and raise the count
        // of lines, which is what the check for 20 lines is there to catch.
        QStringList lines = report.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.takeLast(), QString());  // after the last line's CR LF
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.at(1), shownPath);
        const QString exported = path(QStringLiteral("report.txt"));
        // Answers the save dialog with a fixed path without showing it. The handler refers to a
        // local variable and is removed in cleanup(), after the last use in this test.
        setFileDialogHandlerForTests(
            [&](QFileDialog&) { return std::optional<QString>(exported); });
        ui_.Exporttofile1->trigger();
        QFile written(exported);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file is read without text conversion, so this compares bytes: the report in UTF-8
        // with its CR LF line ends and nothing added.
        QCOMPARE(written.readAll(), report.toUtf8());
    }

    void dropWhileBusy_beepsAndIgnores() {
        const QDir dir(dir_->path());
        const QString one = writeTestFile(dir, QStringLiteral("one.txt"), "one");
        const QString two = writeTestFile(dir, QStringLiteral("two.txt"), "two");
        form_->Ekle(one);
        // The job's finish step needs the event loop: busy until it runs.
        QVERIFY(!ui_.Button3->isEnabled());
        sendDrop({QUrl::fromLocalFile(two)});
        // Exactly one beep for one refused drop, counted before the event loop runs again.
        QCOMPARE(beeps_, 1);
        QCOMPARE(ui_.Edit1->text(), shownName(one));
        QVERIFY(waitIdle());
        // After the job has ended, the CRC-32 is still that of the first file: the second one was
        // dropped for good and not queued.
        QCOMPARE(ui_.Edit2->text(), shownCrc32("one"));
    }

    void results_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("sizeText");
        QTest::addColumn<bool>("sparse");
        // A fixed seed, so the random rows have the same bytes in each run and a failure can be
        // repeated.
        QRandomGenerator random(20261214);
        const auto randomBytes = [&random](qsizetype n) {
            QByteArray bytes(n, Qt::Uninitialized);
            for (char& b : bytes) {
                b = static_cast<char>(random.bounded(256));
            }
            return bytes;
        };
        QTest::newRow("0 bytes") << QByteArray() << "0 bytes" << false;
        // The unit stays "bytes" for one byte too; there is no singular form.
        QTest::newRow("1 byte") << QByteArray("a") << "1 bytes" << false;
        QTest::newRow("abc") << QByteArray("abc") << "3 bytes" << false;
        // 65,536 + 7 = 65,543: just past a round size, so the file ends in a piece of a few bytes
        // that must be hashed as well. The 3 MiB + 1 row leaves a single byte over: 3,145,728 + 1.
        QTest::newRow("64 KiB + 7 random") << randomBytes(65536 + 7) << "65,543 bytes" << false;
        // The file is written as a hole, which reads as zeros, while the expected digests are
        // computed from a buffer of zeros in memory with the same length.
        QTest::newRow("1,234,567 zeros") << QByteArray(1234567, '\0') << "1,234,567 bytes" << true;
        QTest::newRow("3 MiB + 1 random")
            << randomBytes((3 << 20) + 1) << "3,145,729 bytes" << false;
    }

    void results() {
        QFETCH(QByteArray, content);
        QFETCH(QString, sizeText);
        QFETCH(bool, sparse);
        const QDir dir(dir_->path());
        const QString file = sparse ? writeSparseFile(dir, QStringLiteral("f.bin"), content.size())
                                    : writeTestFile(dir, QStringLiteral("f.bin"), content);
        form_->Ekle(file);
        QVERIFY(waitIdle());
        QCOMPARE(ui_.Edit1->text(), shownName(file));
        QCOMPARE(ui_.Edit7->text(), sizeText);
        QCOMPARE(ui_.Edit2->text(), shownCrc32(content));
        QCOMPARE(ui_.Edit6->text(), shownDigest(content, QCryptographicHash::Md5));
        QCOMPARE(ui_.Edit3->text(), shownDigest(content, QCryptographicHash::Sha1));
        QCOMPARE(ui_.Edit4->text(), shownDigest(content, QCryptographicHash::Sha256));
        QCOMPARE(ui_.Edit5->toPlainText(), shownDigest(content, QCryptographicHash::Sha512));
        // Texts wider than their field show from the first character.
        for (const QLineEdit* edit : std::initializer_list<const QLineEdit*>{
                 ui_.Edit1, ui_.Edit2, ui_.Edit6, ui_.Edit3, ui_.Edit4}) {
            // Setting a text puts the cursor at its end, which scrolls a long path out of view at
            // the left. A position of 0 shows that the program moved it back.
            QCOMPARE(edit->cursorPosition(), 0);
        }
        // The widest single-line digest is shown whole.
        const QString sha256 = ui_.Edit4->text();
        // Compares the drawn width of the 64 hex digits with the room inside the field, less 4
        // pixels. The text comes from the field itself, so the check uses the digits that are
        // really shown.
        QVERIFY(ui_.Edit4->fontMetrics().horizontalAdvance(sha256) <=
                ui_.Edit4->contentsRect().width() - 4);
        static const QRegularExpression elapsed(
            QStringLiteral("^Elapsed time: \\d+\\.\\d{3} sec$"));
        QVERIFY2(elapsed.match(ui_.StatusPanel->text()).hasMatch(),
                 qPrintable(ui_.StatusPanel->text()));
    }

    void busyIndicators_duringJobAndAfter() {
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.bin"), "data");
        // Guards against a test without content: if no CRC-32 arrived, the checks in the slot
        // would not run at all, and the check of this flag after the job reports it.
        bool checked = false;
        // A result step runs on the UI thread while the job is under way.
        connect(ui_.Edit2, &QLineEdit::textChanged, this, [&](const QString& text) {
            // Clearing the field also counts as a change of text. The indicators are examined when
            // a result arrives, because at that point the job has further digests to go.
            if (text.isEmpty()) {
                return;
            }
            checked = true;
            QCOMPARE(appCursor(), kAppStartCursor);
            QVERIFY(!ui_.StatusBar1->isVisibleTo(form_.get()));
            QVERIFY(ui_.ProgressBar1->isVisibleTo(form_.get()));
            QCOMPARE(ui_.ProgressBar1->maximum(), 0);  // marquee
            QCOMPARE(form_->taskbarProgress().progressState(),
                     TaskbarProgress::State::Indeterminate);
            QVERIFY(!ui_.Button3->isEnabled());
        });
        form_->Ekle(file);
        // The slot refers to local variables of this function, so the job has to be over before
        // the function returns. From here on the same indicators must be back in their idle state.
        QVERIFY(waitIdle());
        QVERIFY(checked);
        QCOMPARE(appCursor(), Qt::ArrowCursor);
        QVERIFY(ui_.StatusBar1->isVisibleTo(form_.get()));
        QVERIFY(!ui_.ProgressBar1->isVisibleTo(form_.get()));
        QCOMPARE(form_->taskbarProgress().progressState(), TaskbarProgress::State::None);
    }

    void cryptoLibraryMissing_sha2Unavailable() {
        const QTemporaryDir empty;
        // An empty folder is the only place left to search, so the crypto library can't be found.
        // It is set after the form was built and before the job, which means the job does the
        // looking up. cleanup() restores the normal search.
        setCryptoSearch({{empty.path().toStdString()}, false});
        const QByteArray content("The quick brown fox");
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.txt"), content);
        form_->Ekle(file);
        QVERIFY(waitIdle());
        QCOMPARE(ui_.Edit2->text(), shownCrc32(content));
        QCOMPARE(ui_.Edit6->text(), shownDigest(content, QCryptographicHash::Md5));
        QCOMPARE(ui_.Edit3->text(), shownDigest(content, QCryptographicHash::Sha1));
        // The message stands in the digest's own field and obeys the letter case setting like a
        // digest does. CRC-32, MD5 and SHA-1 come out as usual without the library, and the job
        // ends with an elapsed time, not an error.
        QCOMPARE(ui_.Edit4->text(), QStringLiteral("hashsha256 isn't available!"));
        QCOMPARE(ui_.Edit5->toPlainText(), QStringLiteral("hashsha512 isn't available!"));
        QVERIFY(ui_.StatusPanel->text().startsWith(QStringLiteral("Elapsed time: ")));
    }

    void turnSwitchedWhileRunning_data() {
        QTest::addColumn<bool>("onAgainDuringMd5");
        QTest::newRow("off during CRC-32: SHA-512 skipped") << false;
        QTest::newRow("off during CRC-32, on during MD5: SHA-512 runs") << true;
    }

    void turnSwitchedWhileRunning() {
        QFETCH(bool, onAgainDuringMd5);
        const QByteArray content("switch");
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.txt"), content);
        // Result steps run while the worker waits, so these clicks land
        // between two turns of the running job.
        connect(ui_.Edit2, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.isEmpty()) {
                // The entry is a toggle, so this first click switches SHA-512 off. The check for
                // empty text matters: a click on clearing as well would switch it straight back.
                ui_.SHA5121->trigger();
            }
        });
        connect(ui_.Edit6, &QLineEdit::textChanged, this,
                [this, onAgainDuringMd5](const QString& text) {
                    if (!text.isEmpty() && onAgainDuringMd5) {
                        // The second toggle switches SHA-512 on again before its turn has come.
                        // The job must look at the switch when it reaches a digest and not once at
                        // the start, so in this row the digest is computed.
                        ui_.SHA5121->trigger();
                    }
                });
        form_->Ekle(file);
        QVERIFY(waitIdle());
        // One click leaves the entry off, two leave it on, so its mark equals the flag of the row.
        // SHA-256 was not touched and is there in both rows.
        QCOMPARE(ui_.SHA5121->isChecked(), onAgainDuringMd5);
        QCOMPARE(ui_.Edit4->text(), shownDigest(content, QCryptographicHash::Sha256));
        QCOMPARE(ui_.Edit5->toPlainText(),
                 onAgainDuringMd5 ? shownDigest(content, QCryptographicHash::Sha512) : QString());
    }

    void allTurnsOff_noDigestButElapsedTime() {
        for (QAction* item : {ui_.CRC321, ui_.MD51, ui_.SHA11, ui_.SHA2561, ui_.SHA5121}) {
            // The five entries start checked, so one trigger each switches them off, and the next
            // check would catch one that started otherwise.
            item->trigger();
            QVERIFY(!item->isChecked());
        }
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.txt"), "x");
        form_->Ekle(file);
        QVERIFY(waitIdle());
        for (QWidget* field : {static_cast<QWidget*>(ui_.Edit2), static_cast<QWidget*>(ui_.Edit6),
                               static_cast<QWidget*>(ui_.Edit3), static_cast<QWidget*>(ui_.Edit4),
                               static_cast<QWidget*>(ui_.Edit5)}) {
            QVERIFY(fieldText(field).isEmpty());
        }
        // A job without digests still counts as finished: it reports its time instead of an error
        // or an empty status.
        QVERIFY(ui_.StatusPanel->text().startsWith(QStringLiteral("Elapsed time: ")));
    }

    void unopenableFile_idleWithError_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sizeText");
        // The size of a file that can't be found is shown as -1, next to the error in the status
        // bar.
        QTest::newRow("missing") << "missing.bin"
                                 << "-1 bytes";
#ifndef _WIN32
        // Windows has no named pipes in a folder.
        QTest::newRow("a pipe") << "pipe"
                                << "0 bytes";
#endif
    }

    void unopenableFile_idleWithError() {
        QFETCH(QString, name);
        QFETCH(QString, sizeText);
        const QString file = path(name);
#ifndef _WIN32
        if (name == QLatin1String("pipe")) {
            // Opening a pipe for reading normally waits until someone writes to it. Nobody does
            // here, so a job that simply opened the file would hang and waitIdle() would run into
            // its limit.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        }
#endif
        form_->Ekle(file);
        QVERIFY(waitIdle());
        QCOMPARE(ui_.Edit7->text(), sizeText);
        QVERIFY2(ui_.StatusPanel->text().startsWith(QStringLiteral("Error: ")),
                 qPrintable(ui_.StatusPanel->text()));
        // "Error: " has 7 characters, so a longer text means that a reason follows the prefix.
        QVERIFY(ui_.StatusPanel->text().size() > 7);
        QVERIFY(ui_.Edit2->text().isEmpty());
        QVERIFY(ui_.Edit5->toPlainText().isEmpty());
        // The window must return to the same idle state as after a good job: status bar back,
        // progress bar and taskbar progress gone, normal cursor.
        QVERIFY(ui_.StatusBar1->isVisibleTo(form_.get()));
        QVERIFY(!ui_.ProgressBar1->isVisibleTo(form_.get()));
        QCOMPARE(form_->taskbarProgress().progressState(), TaskbarProgress::State::None);
        QCOMPARE(appCursor(), Qt::ArrowCursor);
    }

    void verify_data() {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("fields");  // Edit2, Edit3, Edit4, Edit5, Edit6
        QTest::addColumn<bool>("upperCase");
        QTest::addColumn<QList<bool>>("matches");
        // Listed by the number of the field, not in the order of the window, so MD5 in Edit6 comes
        // last. Two fields are empty and two are equal, which lets one table show several matches
        // at once.
        const QStringList fields{"abc", "", "def", "", "abc"};
        // An empty expected hash equals an empty result: the two empty fields turn green and the
        // three with text turn red.
        QTest::newRow("empty hash field: empty results match")
            << "" << fields << false << QList<bool>{false, true, false, true, false};
        QTest::newRow("exact text")
            << "abc" << fields << false << QList<bool>{true, false, false, false, true};
        // The comparison takes the hash field as it is. Neither the line break here nor the
        // leading blank in the next row is trimmed, so "abc" does not match and even the empty
        // fields differ.
        QTest::newRow("trailing line break")
            << "abc\n"
            << fields << false << QList<bool>{false, false, false, false, false};
        QTest::newRow("blank before")
            << " def" << fields << false << QList<bool>{false, false, false, false, false};
        // The hash field converts what is pasted to the chosen case, so "DEF" becomes "def" and
        // matches. In the next row both sides are raised to "DEF".
        QTest::newRow("upper case pasted, lower-case setting")
            << "DEF" << fields << false << QList<bool>{false, false, true, false, false};
        QTest::newRow("lower case pasted, upper-case setting")
            << "def" << fields << true << QList<bool>{false, false, true, false, false};
    }

    void verify() {
        QFETCH(QString, expected);
        QFETCH(QStringList, fields);
        QFETCH(bool, upperCase);
        QFETCH(QList<bool>, matches);
        // The case is chosen before the texts are set, so they are converted as they go in.
        if (upperCase) {
            ui_.Uppercase1->trigger();
        }
        ui_.Edit2->setText(fields[0]);
        ui_.Edit3->setText(fields[1]);
        ui_.Edit4->setText(fields[2]);
        ui_.Edit5->setPlainText(fields[3]);
        ui_.Edit6->setText(fields[4]);
        // The expected text takes the user's way, from the clipboard through Paste into the hash
        // field and then Verify, so the conversion made by the hash field is part of the test.
        QGuiApplication::clipboard()->setText(expected);
        QTest::mouseClick(ui_.Button1, Qt::LeftButton);  // Paste
        QTest::mouseClick(ui_.Button2, Qt::LeftButton);  // Verify
        const QWidget* order[] = {ui_.Edit2, ui_.Edit3, ui_.Edit4, ui_.Edit5, ui_.Edit6};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(baseColour(order[i]), matches[i] ? QColor(0, 255, 0) : QColor(255, 0, 0));
        }
        QCOMPARE(baseColour(ui_.Edit7), baseColour(ui_.Edit1));  // not compared
    }

    void ekle_resetsVerifyColours() {
        // The result fields are empty before the first file, so a hash field with any text in it
        // makes Verify paint them red, which gives the reset below something to undo.
        ui_.MemoHash->setPlainText(QStringLiteral("x"));
        QTest::mouseClick(ui_.Button2, Qt::LeftButton);
        QCOMPARE(baseColour(ui_.Edit2), QColor(255, 0, 0));
        form_->Ekle(writeTestFile(QDir(dir_->path()), QStringLiteral("f"), "x"));
        for (QWidget* field : {static_cast<QWidget*>(ui_.Edit2), static_cast<QWidget*>(ui_.Edit3),
                               static_cast<QWidget*>(ui_.Edit4), static_cast<QWidget*>(ui_.Edit5),
                               static_cast<QWidget*>(ui_.Edit6)}) {
            // Checked before the event loop runs again: the verdict is removed when the file is
            // taken, not when its results arrive. Edit1 is not compared by Verify and so serves as
            // the plain colour.
            QCOMPARE(baseColour(field), baseColour(ui_.Edit1));
        }
        QCOMPARE(ui_.MemoHash->toPlainText(),
                 QStringLiteral("x"));  // kept for Verify after the job
        // Lets the job finish normally before cleanup() destroys the form.
        QVERIFY(waitIdle());
    }

    // The colours the window gives its fields, in a light and a dark scheme
    // and across a change from one to the other while it is open.
    void fieldColours_readableInEitherScheme_data() {
        QTest::addColumn<QPalette>("scheme");
        QTest::addColumn<QPalette>("changedTo");
        QTest::newRow("light, then dark") << testschemes::light() << testschemes::dark();
        QTest::newRow("dark, then light") << testschemes::dark() << testschemes::light();
    }

    void fieldColours_readableInEitherScheme() {
        QFETCH(QPalette, scheme);
        QFETCH(QPalette, changedTo);
        const QPalette original = QApplication::palette();
        // A failing check returns from the function at once, so the old palette is restored by a
        // guard. The palette belongs to the application, and later tests would otherwise run in
        // this scheme.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        QApplication::setPalette(scheme);
        // The form from init() was built under the original palette. A new one is needed to see
        // how a window starts in this scheme.
        newForm();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        ui_.Edit2->setText(QStringLiteral("abc"));
        // Differs from the hash field in its last letter, so Verify gives one green and one red
        // field to examine.
        ui_.Edit3->setText(QStringLiteral("abd"));
        ui_.MemoHash->setPlainText(QStringLiteral("abc"));
        QTest::mouseClick(ui_.Button2, Qt::LeftButton);  // Verify

        // A field without a verdict takes the window's own background as its base, with the
        // scheme's text colour. The ratio of 4.5 is checked on top, because a scheme could change
        // one of the two colours without the other.
        const auto checkFace = [](const QWidget* field, const QPalette& palette) {
            QCOMPARE(baseColour(field), palette.color(QPalette::Window));
            QCOMPARE(field->palette().color(QPalette::Text), palette.color(QPalette::Text));
            QVERIFY2(contrast(baseColour(field), field->palette().color(QPalette::Text)) >= 4.5,
                     qPrintable(field->objectName()));
        };
        const auto checkVerdict = [](QLineEdit* field, const QColor& background) {
            QCOMPARE(baseColour(field), background);
            QVERIFY(contrast(background, field->palette().color(QPalette::Text)) >= 4.5);
            // As drawn, inside the frame: the verdict's colour around dark text.
            const QImage image = field->grab().toImage();
            // Leaves 3 pixels out at each edge, so that the frame's colours count neither as
            // background nor as text.
            constexpr int kFrame = 3;
            int backgroundPixels = 0, darkPixels = 0, inside = 0;
            for (int y = kFrame; y < image.height() - kFrame; ++y)
                for (int x = kFrame; x < image.width() - kFrame; ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    ++inside;
                    backgroundPixels += pixel == background;
                    // Lightness runs from 0 to 255, and pure green and pure red both have 127, so
                    // the background is not counted as dark. Pixels below 64 can come only from
                    // dark text.
                    darkPixels += pixel.lightness() < 64;
                }
            QVERIFY2(backgroundPixels > inside / 2, qPrintable(field->objectName()));
            // A small number is enough, since three thin letters cover little of the field and
            // smoothing leaves some of their pixels lighter.
            QVERIFY2(darkPixels > 10, qPrintable(field->objectName()));
        };
        checkFace(ui_.Edit1, scheme);
        checkFace(ui_.Edit7, scheme);
        checkVerdict(ui_.Edit2, QColor(0, 255, 0));
        checkVerdict(ui_.Edit3, QColor(255, 0, 0));

        // The system's scheme changes while the window is open; the window
        // hears of it through its event loop.
        QApplication::setPalette(changedTo);
        // The change arrives through the event loop, so this line retries until the new colour is
        // there. The checks after it can then compare at once.
        QTRY_COMPARE(baseColour(ui_.Edit1), changedTo.color(QPalette::Window));
        checkFace(ui_.Edit1, changedTo);
        checkFace(ui_.Edit7, changedTo);
        // A verdict keeps its colours and its dark text across the change, because red and green
        // do not depend on the scheme.
        checkVerdict(ui_.Edit2, QColor(0, 255, 0));
        checkVerdict(ui_.Edit3, QColor(255, 0, 0));
        // The next file puts the new face under every result.
        form_->Ekle(writeTestFile(QDir(dir_->path()), QStringLiteral("f"), "x"));
        QVERIFY(waitIdle());
        checkFace(ui_.Edit2, changedTo);
        checkFace(ui_.Edit5, changedTo);
    }

    void copyButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        const char* pairs[][2] = {{"Button8", "Edit7"}, {"SpeedButton1", "Edit2"},
                                  {"Button7", "Edit6"}, {"Button4", "Edit3"},
                                  {"Button5", "Edit4"}, {"Button6", "Edit5"}};
        for (const auto& pair : pairs) {
            QTest::addRow("%s copies %s", pair[0], pair[1])
                << pair[0] << pair[1] << "0123456789abcdef";
            // Copying an empty field must empty the clipboard too, not leave the earlier text
            // there for the user to paste by mistake.
            QTest::addRow("%s copies empty %s", pair[0], pair[1]) << pair[0] << pair[1] << "";
        }
    }

    void copyButtons() {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QWidget* target = child(field);
        if (auto* edit = qobject_cast<QLineEdit*>(target)) {
            edit->setText(text);
        } else {
            qobject_cast<QPlainTextEdit*>(target)->setPlainText(text);
        }
        // Without a known text here, a button that did nothing could pass on what the previous row
        // had left on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
        QTest::mouseClick(child(button), Qt::LeftButton);
        QCOMPARE(pastedText(), text);
    }

#ifdef _WIN32
    // Another program holds the clipboard open: every copy command shows the
    // error box with the system's reason and the clipboard keeps its text;
    // once that program lets go, the same command copies.
    void copyWhileClipboardHeld_errorBoxAndOldTextKept_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");  // the one it copies; none: the report
        QTest::newRow("Copy to clipboard") << "Copytoclipboard1"
                                           << "";
        const char* pairs[][2] = {{"Button8", "Edit7"}, {"SpeedButton1", "Edit2"},
                                  {"Button7", "Edit6"}, {"Button4", "Edit3"},
                                  {"Button5", "Edit4"}, { "Button6", "Edit5" }};
        for (const auto& pair : pairs) {
            QTest::newRow(pair[0]) << pair[0] << pair[1];
        }
    }

    void copyWhileClipboardHeld_errorBoxAndOldTextKept() {
        QFETCH(QString, command);
        QFETCH(QString, field);
        QString expected;
        // A row without a field stands for the whole report, which is read here before the command
        // runs. For the other rows the field is filled, so that there is something to copy.
        if (field.isEmpty()) {
            expected = form_->GetHashResults();
        } else if (auto* edit = qobject_cast<QLineEdit*>(child(field))) {
            edit->setText(QStringLiteral("0123456789abcdef"));
            expected = edit->text();
        } else {
            qobject_cast<QPlainTextEdit*>(child(field))->setPlainText(QStringLiteral("fedcba"));
            expected = QStringLiteral("fedcba");
        }
        const auto runCommand = [&] {
            // The name of a command is either a menu entry or a button. action() returns null for
            // a button, which sends it to the mouse click.
            if (QAction* item = action(command)) {
                item->trigger();
            } else {
                QTest::mouseClick(child(command), Qt::LeftButton);
            }
        };
        QList<MessageRequest> boxes;
        setMessageHandlerForTests([&boxes](const MessageRequest& request) {
            boxes << request;
            return QMessageBox::Ok;
        });
        // The handler refers to the local list, and cleanup() does not reset message handlers, so
        // the guard removes it however the function ends.
        const auto resetHandler = qScopeGuard([] { setMessageHandlerForTests({}); });
        QGuiApplication::clipboard()->setText(QStringLiteral("held before"));

        QProcess holder;
        holder.start(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/" PENDREL_CLIPBOARD_HOLDER));
        // Called once by the test and again by the guard below. The check of the state makes the
        // second call harmless; the first ends the helper by sending a line and closing its input.
        const auto letGo = [&holder] {
            if (holder.state() != QProcess::NotRunning) {
                holder.write("\n");
                holder.closeWriteChannel();
                holder.waitForFinished(30000);
            }
        };
        // If a check fails while the clipboard is held, the helper is still told to let go, so the
        // following tests find the clipboard usable.
        const auto release = qScopeGuard(letGo);
        // The helper reports "held" once it has the clipboard. Running the command before that
        // would be a race which the copy might win.
        QVERIFY2(holder.waitForReadyRead(30000), qPrintable(holder.readAllStandardError()));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

        runCommand();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().type, MsgDlgType::Error);
        const QString prefix = QStringLiteral("Cannot open clipboard: ");
        // The text must be longer than the prefix, so a box that gives no reason fails. The
        // wording of the reason comes from the system and is not compared.
        QVERIFY2(boxes.first().text.startsWith(prefix) && boxes.first().text.size() > prefix.size(),
                 qPrintable(boxes.first().text));
        letGo();
        QCOMPARE(holder.exitCode(), 0);
        // Read after the helper has ended, because pastedText() has to open the clipboard itself.
        // The failed copy must not have emptied it.
        QCOMPARE(pastedText(), QStringLiteral("held before"));

        runCommand();
        // Still the one box from the first attempt: the second one went through without an error.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(pastedText(), expected);
    }
#endif

    void paste_data() {
        QTest::addColumn<bool>("clipboardHasText");
        QTest::addColumn<QString>("clipboard");
        // Blanks and the line break are kept as they were copied. Verify compares the same
        // untrimmed text.
        QTest::newRow("text replaces the field") << true << "  abc123\n";
        QTest::newRow("no text empties the field") << false << "";
    }

    void paste() {
        QFETCH(bool, clipboardHasText);
        QFETCH(QString, clipboard);
        // Something must be there beforehand, so that replacing the field can be told from adding
        // to it or leaving it alone.
        ui_.MemoHash->setPlainText(QStringLiteral("old"));
        if (clipboardHasText) {
            QGuiApplication::clipboard()->setText(clipboard);
        } else {
            QGuiApplication::clipboard()->clear();
        }
        QTest::mouseClick(ui_.Button1, Qt::LeftButton);
        QCOMPARE(ui_.MemoHash->toPlainText(), clipboard);
    }

    // A blob pasted by mistake: megabytes on one line of letters and digits,
    // with no place to break it. The field holds all of it, in its case,
    // and a case switch converts all of it. (Laying such a line out word by
    // word cost the square of its length: this case then ran into QtTest's
    // time limit for one function.)
    void pasteLongLine_keepsWholeTextInItsCase_data() {
        QTest::addColumn<bool>("upperCase");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("Paste button, lower case") << false << false;
        QTest::newRow("Ctrl+V in the field, upper case") << true << true;
    }

    void pasteLongLine_keepsWholeTextInItsCase() {
        QFETCH(bool, upperCase);
        QFETCH(bool, byKeyboard);
        // Letters and digits only, in both cases: no blank or hyphen offers a place to break the
        // line, and the mix shows whether the conversion reaches the whole text.
        const QLatin1String alphabet(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        // 3 << 20 is 3,145,728 characters. The string starts uninitialised, and the loop below
        // fills every position.
        QString line(3 << 20, Qt::Uninitialized);
        QRandomGenerator random(20270127);
        for (QChar& c : line) {
            c = QLatin1Char(alphabet[random.bounded(static_cast<int>(alphabet.size()))]);
        }
        // Shown, so that the field lays the line out as a user would see it.
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        if (upperCase) {
            ui_.Uppercase1->trigger();
        }
        ui_.MemoHash->setPlainText(QStringLiteral("old"));
        QGuiApplication::clipboard()->setText(line);
        if (byKeyboard) {
            // Ctrl+V inserts at the cursor, so the old text is selected first. The Paste button
            // replaces the content without that.
            ui_.MemoHash->selectAll();
            QTest::keyClick(ui_.MemoHash, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::mouseClick(ui_.Button1, Qt::LeftButton);
        }
        // Whole texts compared with QVERIFY: QCOMPARE would print megabytes.
        QString held = ui_.MemoHash->toPlainText();
        // The lengths are compared first because a failure here prints two short numbers, where
        // the comparison of the texts only says that they differ.
        QCOMPARE(held.size(), line.size());
        QVERIFY(held == (upperCase ? line.toUpper() : line.toLower()));
        (upperCase ? ui_.Lowercase1 : ui_.Uppercase1)->trigger();
        held = ui_.MemoHash->toPlainText();
        QCOMPARE(held.size(), line.size());
        QVERIFY(held == (upperCase ? line.toLower() : line.toUpper()));
    }

    void browse_data() {
        QTest::addColumn<QString>("via");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("button") << "Button3" << false;
        QTest::newRow("button, cancelled") << "Button3" << true;
        QTest::newRow("menu") << "Browse1" << false;
        QTest::newRow("menu, cancelled") << "Browse1" << true;
    }

    void browse() {
        QFETCH(QString, via);
        QFETCH(bool, cancel);
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("picked.txt"), "abc");
        int dialogs = 0;
        // Stands in for the user and also checks how the dialog was set up. A dialog with the
        // wrong mode or filter is answered like a cancelled one, so no file is taken and the
        // comparison of the path fails in the rows that expect one.
        setFileDialogHandlerForTests([&](QFileDialog& dialog) -> std::optional<QString> {
            ++dialogs;
            if (dialog.fileMode() != QFileDialog::ExistingFile ||
                dialog.acceptMode() != QFileDialog::AcceptOpen ||
                !dialog.nameFilters().value(0).startsWith(QStringLiteral("Any File ("))) {
                return std::nullopt;
            }
            return cancel ? std::nullopt : std::optional<QString>(file);
        });
        if (via == QLatin1String("Button3")) {
            QTest::mouseClick(ui_.Button3, Qt::LeftButton);
        } else {
            ui_.Browse1->trigger();
        }
        QVERIFY(waitIdle());
        // One command opens one dialog, whether it came from the button or the menu and whether or
        // not it was cancelled.
        QCOMPARE(dialogs, 1);
        QCOMPARE(beeps_, 0);
        QCOMPARE(ui_.Edit1->text(), cancel ? QStringLiteral("[None]") : shownName(file));
        QCOMPARE(ui_.Edit2->text(), cancel ? QString() : shownCrc32("abc"));
    }

#ifndef _WIN32
    // A dialog that hands over the name as text has decoded it as UTF-8, so
    // a byte that is not UTF-8 comes as U+FFFD: the file is found again from
    // its folder when exactly one entry there decodes to that text. (Windows
    // names are UTF-16 and reach the program whole: nothing to find again.)
    void browse_findsTheFileTheDialogNamed_data() {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QByteArray>("picked");
        QTest::addColumn<QByteArray>("taken");  // "" for none
        using Names = QList<QByteArray>;
        QTest::newRow("a name ending in a blank beside its sibling")
            << Names{"notes.txt", "notes.txt "} << QByteArray("notes.txt ")
            << QByteArray("notes.txt ");
        // The dialog's text for this name has U+FFFD in place of the two bytes. One entry in the
        // folder decodes to the same text, so the file is known without doubt.
        QTest::newRow("a name that is not UTF-8")
            << Names{"\xff\xfe.bin", "other.bin"} << QByteArray("\xff\xfe.bin")
            << QByteArray("\xff\xfe.bin");
        QTest::newRow("a name that is not UTF-8 in a folder that is not either")
            << Names{"\xe9t\xe9/\xff.bin"} << QByteArray("\xe9t\xe9/\xff.bin")
            << QByteArray("\xe9t\xe9/\xff.bin");
        // Both names look the same as text, but one of them really contains U+FFFD in UTF-8. A
        // file that exists under the exact name is taken, and no search for similar entries
        // overrules it.
        QTest::newRow("the replacement character itself")
            << Names{"\xff.bin", "\xef\xbf\xbd.bin"} << QByteArray("\xef\xbf\xbd.bin")
            << QByteArray("\xef\xbf\xbd.bin");
        // Both names decode to two substitutes and ".bin", and no file has that text as its exact
        // name. Taking either would be a guess that might hash the wrong file, so an error is
        // expected.
        QTest::newRow("two names that decode alike: neither")
            << Names{"\xff\xfe.bin", "\xfe\xff.bin"} << QByteArray("\xff\xfe.bin") << QByteArray();
    }

    void browse_findsTheFileTheDialogNamed() {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QByteArray, picked);
        QFETCH(QByteArray, taken);
        const QByteArray folder = QFile::encodeName(dir_->path());
        RawNamedFiles rawFiles(folder);
        for (const QByteArray& name : files) {
            rawFiles.write(name, name);
        }
        setFileDialogHandlerForTests([&](QFileDialog&) -> std::optional<QString> {
            // Decoding loses the bytes that are not UTF-8, exactly as a dialog that works with
            // text would. The program gets nothing more to go on than this string.
            return QFile::decodeName(folder + '/' + picked);
        });
        QTest::mouseClick(ui_.Button3, Qt::LeftButton);
        QVERIFY(waitIdle());
        // The path field shows the same text whether or not the file was found; the digest or the
        // error tells the difference.
        QCOMPARE(ui_.Edit1->text(), QFile::decodeName(folder + '/' + picked));
        if (taken.isEmpty()) {
            QVERIFY2(ui_.StatusPanel->text().startsWith(QStringLiteral("Error: ")),
                     qPrintable(ui_.StatusPanel->text()));
            QVERIFY(ui_.Edit4->text().isEmpty());
        } else {
            QCOMPARE(ui_.Edit4->text(), shownDigest(taken, QCryptographicHash::Sha256));
        }
    }
#endif

    void browseMenuWhileBusy_beepsWithoutDialog() {
        int dialogs = 0;
        setFileDialogHandlerForTests([&](QFileDialog&) -> std::optional<QString> {
            ++dialogs;
            return std::nullopt;
        });
        form_->Ekle(writeTestFile(QDir(dir_->path()), QStringLiteral("f"), "x"));
        // The button is disabled during a job, but the menu entry can still be chosen. It must
        // answer with a beep and leave the dialog closed.
        ui_.Browse1->trigger();
        QCOMPARE(beeps_, 1);
        QCOMPARE(dialogs, 0);
        QVERIFY(waitIdle());
        // The same entry works again once the window is idle: now the dialog opens, and the number
        // of beeps stays at one.
        ui_.Browse1->trigger();
        QCOMPARE(dialogs, 1);
        QCOMPARE(beeps_, 1);
    }

    void onlineHelp_menuAndF1() {
        ui_.Help2->trigger();
        QCOMPARE(openedAddresses_, QStringList{QStringLiteral("http://127.0.0.1:9/help/pendrel/")});
        form_->show();
        // F1 reaches the command through the window's keyboard handling, which needs the window to
        // be active. The menu entry above works without the window being shown.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTest::keyClick(form_.get(), Qt::Key_F1);
        QCOMPARE(openedAddresses_.size(), 2);
        QCOMPARE(openedAddresses_.last(), openedAddresses_.first());
    }

    void windowDestroyedDuringLongJob_endsJobAtOnce() {
        const QString huge =
            writeSparseFile(QDir(dir_->path()), QStringLiteral("huge.bin"), kHugeFileSize);
        form_->Ekle(huge);
        // Waits until the job shows its progress, so that the window is destroyed while the file
        // is really being worked on and not before the start.
        QTRY_VERIFY_WITH_TIMEOUT(ui_.ProgressBar1->isVisibleTo(form_.get()), kJobTimeoutMs);
        form_.reset();  // stops the job and waits for its worker, which can't finish the file
        // The pointers in ui_ lead to destroyed widgets until newForm() refills them, so nothing
        // but the application's cursor is looked at here.
        QCOMPARE(appCursor(), Qt::ArrowCursor);

        // The crypto library and the engine are fit for the next job.
        newForm();
        const QString small = writeTestFile(QDir(dir_->path()), QStringLiteral("small"), "abc");
        form_->Ekle(small);
        QVERIFY(waitIdle());
        QCOMPARE(ui_.Edit4->text(), shownDigest("abc", QCryptographicHash::Sha256));
    }
    // Settings file and report.

    // That the settings reach the menus, the fields and the report. How the
    // values and the file's lines are read is the settings' and the INI
    // reader's (settings_test.cpp, tests/platform). Between them the rows turn
    // every item off once and tell MD5 and SHA-512 from the others.
    void settingsApplied_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QList<bool>>("enabled");  // CRC-32, MD5, SHA-1, SHA-256, SHA-512
        // Keys missing from the file keep their defaults, which is why CRC-32, SHA-1 and SHA-256
        // stay on in this row and why the next one stays in lower case.
        QTest::newRow("upper case, MD5 and SHA-512 off")
            << QByteArray("[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\nSHA512=OFF\r\n") << true
            << QList<bool>{true, false, true, true, false};
        QTest::newRow("only MD5 on")
            << QByteArray("[Settings]\r\nCRC32=OFF\r\nSHA1=OFF\r\nSHA256=OFF\r\nSHA512=OFF\r\n")
            << false << QList<bool>{false, true, false, false, false};
    }

    void settingsApplied() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, upper);
        QFETCH(QList<bool>, enabled);
        QDir(dir_->path()).mkpath(QStringLiteral("settings"));
        // Written before newForm(), since the form reads its settings while it is being built. The
        // form from init() started without this file.
        writeTestFile(QDir(dir_->path()), QStringLiteral("settings/settings.ini"), ini);
        newForm();
        QCOMPARE(ui_.Uppercase1->isChecked(), upper);
        QCOMPARE(ui_.Lowercase1->isChecked(), !upper);
        // Kept in the order of the column "enabled". The digests and fields further down follow
        // the same order, so one index serves the three arrays; that is why Edit6, the MD5 field,
        // comes second there.
        QAction* items[] = {ui_.CRC321, ui_.MD51, ui_.SHA11, ui_.SHA2561, ui_.SHA5121};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(items[i]->isChecked(), enabled[i]);
        }
        const QByteArray content("settings");
        form_->Ekle(writeTestFile(QDir(dir_->path()), QStringLiteral("f.txt"), content));
        QVERIFY(waitIdle());
        const auto shown = [upper](const QString& text) {
            return upper ? text.toUpper() : text.toLower();
        };
        const QString digests[] = {expectedCrc32(content),
                                   expectedDigest(content, QCryptographicHash::Md5),
                                   expectedDigest(content, QCryptographicHash::Sha1),
                                   expectedDigest(content, QCryptographicHash::Sha256),
                                   expectedDigest(content, QCryptographicHash::Sha512)};
        const QWidget* fields[] = {ui_.Edit2, ui_.Edit6, ui_.Edit3, ui_.Edit4, ui_.Edit5};
        for (int i = 0; i < 5; ++i) {
            // A digest switched off leaves its field empty, with no message in it.
            QCOMPARE(fieldText(fields[i]), enabled[i] ? shown(digests[i]) : QString());
        }
        const QStringList report = form_->GetHashResults().split(QStringLiteral("\r\n"));
        QCOMPARE(report.value(7), enabled[0] ? shown(digests[0]) : QString());
        QCOMPARE(report.value(10), enabled[1] ? shown(digests[1]) : QString());
        QCOMPARE(report.value(19), enabled[4] ? shown(digests[4]) : QString());
        // Reading and hashing write nothing.
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file here has no byte order mark and no blank line at the end, both of which the
        // program's own writing adds, so even a rewrite with equal values would show.
        QCOMPARE(file.readAll(), ini);
    }

    void menuChanges_writeTheFileAtOnce() {
        // A form that starts with defaults creates no file. The first change made by the user
        // does.
        QVERIFY(!QFileInfo::exists(settingsFile()));
        ui_.Uppercase1->trigger();
        ui_.MD51->trigger();
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the two settings that were changed are in the file, after a UTF-8 byte order mark
        // and in the order in which they were changed. A blank line ends the section.
        QCOMPARE(file.readAll(),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\n\r\n"));
        file.close();
        ui_.MD51->trigger();
        ui_.Lowercase1->trigger();
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Going back to a default writes the value out and does not remove the key, so the file
        // keeps both lines with their new values.
        QCOMPARE(file.readAll(),
                 QByteArray("\xEF\xBB\xBF[Settings]\r\nCase=Lowercase\r\nMD5=ON\r\n\r\n"));
        QVERIFY(ui_.Lowercase1->isChecked());
        QVERIFY(!ui_.Uppercase1->isChecked());
        QVERIFY(ui_.MD51->isChecked());
    }

    void caseSwitch_convertsResultsPastedTextAndMessages() {
        const QTemporaryDir empty;
        // With the library out of reach, the two SHA-2 fields hold messages, which lets the test
        // see that these are converted along with the digests.
        setCryptoSearch({{empty.path().toStdString()}, false});
        const QByteArray content("Case");
        form_->Ekle(writeTestFile(QDir(dir_->path()), QStringLiteral("f.txt"), content));
        QVERIFY(waitIdle());
        ui_.MemoHash->setPlainText(QStringLiteral("Pasted AbC"));
        // The field converts a text as it is set, before any switch is touched.
        QCOMPARE(ui_.MemoHash->toPlainText(), QStringLiteral("pasted abc"));
        ui_.Uppercase1->trigger();
        QCOMPARE(ui_.Edit2->text(), expectedCrc32(content));
        QCOMPARE(ui_.Edit6->text(), expectedDigest(content, QCryptographicHash::Md5));
        QCOMPARE(ui_.Edit4->text(), QStringLiteral("HASHSHA256 ISN'T AVAILABLE!"));
        QCOMPARE(ui_.Edit5->toPlainText(), QStringLiteral("HASHSHA512 ISN'T AVAILABLE!"));
        QCOMPARE(ui_.MemoHash->toPlainText(), QStringLiteral("PASTED ABC"));
        QCOMPARE(ui_.Edit1->text(),
                 shownName(path(QStringLiteral("f.txt"))));  // path and size are not governed
        ui_.Lowercase1->trigger();
        // Switching back restores lower case in digests and messages alike, without hashing the
        // file again.
        QCOMPARE(ui_.Edit3->text(), shownDigest(content, QCryptographicHash::Sha1));
        QCOMPARE(ui_.Edit4->text(), QStringLiteral("hashsha256 isn't available!"));
    }

    void settingsWriteFails_errorBoxAndProgramGoesOn() {
        QString shown;
        setMessageHandlerForTests([&](const MessageRequest& request) {
            shown = request.text;
            return QMessageBox::Ok;
        });
        // With its folder gone, the settings file can't be written. Removing the folder, unlike
        // changing permissions, works the same way on each system.
        QVERIFY(QDir(dir_->filePath(QStringLiteral("settings")))
                    .removeRecursively());  // the folder vanished
        ui_.Uppercase1->trigger();
        QVERIFY2(shown.contains(QStringLiteral("settings.ini")), qPrintable(shown));
        // The menu shows the new choice although saving it failed. The fields, checked below, stay
        // in the old case.
        QVERIFY(ui_.Uppercase1->isChecked());
        QVERIFY(!ui_.Lowercase1->isChecked());
        QCOMPARE(ui_.Edit2->letterCase(), LetterCase::Lower);  // converted only after a good write
        shown.clear();
        ui_.SHA11->trigger();
        QVERIFY(shown.contains(QStringLiteral("settings.ini")));
        QVERIFY(!ui_.SHA11->isChecked());
        // The switch that a job looks at follows the menu entry even without a successful write,
        // so the next file would be hashed without SHA-1.
        QVERIFY(!form_->hashSwitches()->enabled(Digest::SHA1));
        // cleanup() leaves message handlers alone, and this one refers to a local variable, so it
        // is removed before the function returns.
        setMessageHandlerForTests({});
    }

    // A file the user made read-only, settings or export: the error box names
    // it and the reason, and the file keeps its content.
    void protectedFiles_errorBoxAndLeftUnchanged() {
        QString shown;
        setMessageHandlerForTests([&](const MessageRequest& request) {
            shown = request.text;
            return QMessageBox::Ok;
        });
        const QString report = path(QStringLiteral("report.txt"));
        // Both files get a known content first and then lose the permission to write, so the
        // checks at the end can tell an untouched file from an emptied one.
        for (const QString& file : {settingsFile(), report}) {
            QVERIFY(writeTestFile(QDir(), file, "mine").size() > 0);
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        }
        // The system's own reason, without the final full stop.
#ifdef _WIN32
        QString reason = qt_error_string(ERROR_ACCESS_DENIED).trimmed();
        // The system's message ends in a full stop, which the program leaves out before it puts
        // the reason at the end of its own sentence.
        while (reason.endsWith(QLatin1Char('.'))) {
            reason.chop(1);
        }
#else
        const QString reason = QStringLiteral("Permission denied");
#endif
        ui_.MD51->trigger();
        QCOMPARE(shown, QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(settingsFile()), reason));
        setFileDialogHandlerForTests([&](QFileDialog&) { return std::optional<QString>(report); });
        // Cleared so that the text left from the settings error can't be mistaken for that of the
        // export.
        shown.clear();
        ui_.Exporttofile1->trigger();
        QCOMPARE(shown, QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(report), reason));
        for (const QString& file : {settingsFile(), report}) {
            QFile read(file);
            QVERIFY(read.open(QIODevice::ReadOnly));
            QCOMPARE(read.readAll(), QByteArray("mine"));
            // Gives the write permission back, so that the temporary folder can be deleted with
            // its files afterwards.
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        }
        setMessageHandlerForTests({});
    }

    void report_data() {
        QTest::addColumn<bool>("takeFile");
        QTest::addColumn<bool>("upper");
        QTest::newRow("before any file") << false << false;
        QTest::newRow("after a job, lower case") << true << false;
        QTest::newRow("after a job, upper case") << true << true;
    }

    void report() {
        QFETCH(bool, takeFile);
        QFETCH(bool, upper);
        if (upper) {
            ui_.Uppercase1->trigger();
        }
        const QByteArray content("report");
        // Before any file is taken, the report already has its 20 lines. Headings stay in place
        // over empty values, so a line number means the same in each report.
        QString expected = QStringLiteral(
            "File:\r\n[None]\r\n\r\nFile "
            "Size:\r\n\r\n\r\nCRC-32:\r\n\r\n\r\nMD5:\r\n\r\n\r\nSHA-1:\r\n\r\n\r\n"
            "SHA-256:\r\n\r\n\r\nSHA-512:\r\n\r\n");
        if (takeFile) {
            const QString file =
                writeTestFile(QDir(dir_->path()),
                              QString::fromUtf8("r\xC3\xA9sum\xC3\xA9 \xE6\x96\x87.txt"), content);
            form_->Ekle(file);
            QVERIFY(waitIdle());
            // Applies to the digests alone. The path and the size below are added as they are,
            // because the case setting does not touch them.
            const auto shown = [upper](const QString& text) {
                return upper ? text.toUpper() : text.toLower();
            };
            expected = QStringLiteral("File:\r\n") + shownName(file) +
                       QStringLiteral("\r\n\r\nFile Size:\r\n6 bytes\r\n\r\n") +
                       QStringLiteral("CRC-32:\r\n") + shown(expectedCrc32(content)) +
                       QStringLiteral("\r\n\r\n") + QStringLiteral("MD5:\r\n") +
                       shown(expectedDigest(content, QCryptographicHash::Md5)) +
                       QStringLiteral("\r\n\r\nSHA-1:\r\n") +
                       shown(expectedDigest(content, QCryptographicHash::Sha1)) +
                       QStringLiteral("\r\n\r\nSHA-256:\r\n") +
                       shown(expectedDigest(content, QCryptographicHash::Sha256)) +
                       QStringLiteral("\r\n\r\nSHA-512:\r\n") +
                       shown(expectedDigest(content, QCryptographicHash::Sha512)) +
                       QStringLiteral("\r\n");
        }
        QCOMPARE(form_->GetHashResults(), expected);
        ui_.Copytoclipboard1->trigger();
        QCOMPARE(pastedText(), expected);

        const QString target = path(QStringLiteral("report"));
        // Checks the set-up of the save dialog: save mode, the suffix "txt", the preselected
        // filter, two filters, and that the dialog asks before it overwrites a file. If one of
        // these is wrong the answer is a cancel, no file is written, and opening it below fails.
        setFileDialogHandlerForTests([&](QFileDialog& dialog) -> std::optional<QString> {
            if (dialog.acceptMode() != QFileDialog::AcceptSave ||
                dialog.defaultSuffix() != QLatin1String("txt") ||
                dialog.selectedNameFilter() != QLatin1String("Text File (*.txt)") ||
                dialog.nameFilters().size() != 2 ||
                dialog.testOption(QFileDialog::DontConfirmOverwrite)) {
                return std::nullopt;
            }
            return target + QStringLiteral(".txt");  // the dialog adds the default extension
        });
        ui_.Exporttofile1->trigger();
        QFile file(target + QStringLiteral(".txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The same text in three places: returned by the form, on the clipboard, and in the file
        // as UTF-8.
        QCOMPARE(file.readAll(), expected.toUtf8());
    }

    void foreignDigitLocale_sizeAndElapsedTimeInAsciiDigits() {
        // Arabic (Egypt) writes numbers in Arabic-Indic digits; the report
        // and the status bar keep ASCII ones with the locale's separators.
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        // Set after the form was built, so the size and the time must take the locale that is in
        // force when the job runs.
        QLocale::setDefault(arabic);
        const auto restore = qScopeGuard(
            [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        const QString file = writeSparseFile(QDir(dir_->path()), QStringLiteral("f.bin"), 1234567);
        form_->Ekle(file);
        QVERIFY(waitIdle());
        // The digits are written out in ASCII and joined with the locale's own separator, which is
        // the mix the program has to produce.
        const QString size =
            QStringList{"1", "234", "567"}.join(arabic.groupSeparator()) + QStringLiteral(" bytes");
        QCOMPARE(ui_.Edit7->text(), size);
        QCOMPARE(form_->GetHashResults().split(QStringLiteral("\r\n")).value(4), size);
        // The decimal separator comes from the locale and could have a meaning in a pattern, so it
        // is escaped before it is put in.
        static const QRegularExpression elapsed(
            QStringLiteral("^Elapsed time: [0-9]+%1[0-9]{3} sec$")
                .arg(QRegularExpression::escape(arabic.decimalPoint())));
        QVERIFY2(elapsed.match(ui_.StatusPanel->text()).hasMatch(),
                 qPrintable(ui_.StatusPanel->text()));
    }

    void export_remembersNameFailsCleanlyAndCancelWritesNothing() {
        QStringList offered;
        // The handler below refers to this variable, so changing it between two commands changes
        // what the user answers next.
        std::optional<QString> answer = path(QStringLiteral("first.txt"));
        setFileDialogHandlerForTests([&](QFileDialog& dialog) {
            // Notes the name the dialog proposes before answering, which is how the test sees
            // whether an earlier export was remembered.
            offered << dialog.selectedFiles().value(0);
            return answer;
        });
        ui_.Exporttofile1->trigger();
        QVERIFY(QFileInfo::exists(path(QStringLiteral("first.txt"))));

        answer = std::nullopt;  // cancel
        ui_.Exporttofile1->trigger();
        // The second dialog proposed the file of the first export. That export went through; this
        // one was cancelled and serves only to look at the proposal.
        QCOMPARE(QFileInfo(offered.last()).fileName(), QStringLiteral("first.txt"));

        QString error;
        setMessageHandlerForTests([&](const MessageRequest& request) {
            error = request.text;
            return QMessageBox::Ok;
        });
        answer = path(QStringLiteral("missing folder/out.txt"));
        ui_.Exporttofile1->trigger();
        QVERIFY2(error.contains(QStringLiteral("out.txt")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(*answer));
        // A failed export must leave nothing behind, not even a partly written or temporary file,
        // so the folder still holds just the first export. Folders are not listed here.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("first.txt")});
        setMessageHandlerForTests({});
    }

    void resetToDefaults_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("No changes nothing") << int(QMessageBox::No) << false;
        // NoButton stands for a box closed without an answer, which must count as No.
        QTest::newRow("closed changes nothing") << int(QMessageBox::NoButton) << false;
        QTest::newRow("Yes deletes the file and restarts") << int(QMessageBox::Yes) << true;
    }

    void resetToDefaults() {
        QFETCH(int, answer);
        QFETCH(bool, restarts);
        // A changed setting creates the settings file, so that there is something to delete.
        ui_.Uppercase1->trigger();
        QVERIFY(QFileInfo::exists(settingsFile()));
        int restartsAsked = 0;
        // Takes the place of the real restart, which would start the test program again, and
        // counts the requests.
        platform::ShellHooks hooks;
        hooks.active = true;
        hooks.restartSelf = [&] { ++restartsAsked; };
        platform::setShellHooks(hooks);
        MessageRequest asked{};
        setMessageHandlerForTests([&](const MessageRequest& request) {
            asked = request;
            return static_cast<QMessageBox::StandardButton>(answer);
        });
        ui_.ResettoDefaults1->trigger();
        QCOMPARE(asked.type, MsgDlgType::Confirmation);
        QCOMPARE(asked.text, QStringLiteral("Restart Application?"));
        QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(asked.buttonCaptions, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        QCOMPARE(restartsAsked, restarts ? 1 : 0);
        // The file is deleted only together with a restart. After No or a closed box it is still
        // there with the user's choice in it.
        QCOMPARE(QFileInfo::exists(settingsFile()), !restarts);
        setMessageHandlerForTests({});
    }
    void aboutAndFeedback_openFreshModalWindowsThatFreeThemselves_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("className");
        QTest::newRow("About...") << "About1"
                                  << "TAboutBox";
        QTest::newRow("Send Feedback...") << "SendFeedback1"
                                          << "TFeedbackForm";
    }

    void aboutAndFeedback_openFreshModalWindowsThatFreeThemselves() {
        QFETCH(QString, item);
        QFETCH(QString, className);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QList<QPointer<QWidget>> opened;
        QStringList classNames;
        for (int round = 0; round < 2; ++round) {
            // Queued before the command is triggered, because trigger() returns only after the
            // modal window has closed. The timer fires inside that window's own event loop, finds
            // the window and closes it.
            QTimer::singleShot(0, this, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal) {
                    opened << modal;
                    classNames << QString::fromLatin1(modal->metaObject()->className());
                    QCOMPARE(modal->parentWidget(), form_.get());
                    modal->close();
                }
            });
            action(item)->trigger();
            // The window of the last command is gone before the next one opens.
            QTRY_VERIFY(!opened.value(round));
        }
        // Two entries are needed: had no window opened, the wait above would have passed on a
        // missing pointer, but this list would be too short.
        QCOMPARE(classNames, (QStringList{className, className}));
    }

    void timerChecker_runsTheUpdateCheckAndEnablesItsEntry() {
        // The server is a closed port on this machine: the check fails fast.
        QVERIFY(!ui_.UpdateNotifications1->isEnabled());
        // Started by hand, because newFormWithArguments() stops the timer to keep the check out of
        // the other tests.
        ui_.TimerChecker->start();
        // The entry is enabled even though the check failed, so a user without a connection can
        // still switch the notifications off.
        QTRY_VERIFY_WITH_TIMEOUT(ui_.UpdateNotifications1->isEnabled(), kJobTimeoutMs);
        QVERIFY(!ui_.TimerChecker->isActive());
        // A failed check has no version to announce, so no notice may be open.
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            QVERIFY(window->objectName() != QLatin1String("NewVer"));
        }
        const bool before = ui_.UpdateNotifications1->isChecked();
        ui_.UpdateNotifications1->trigger();
        QCOMPARE(ui_.UpdateNotifications1->isChecked(), !before);
    }

    // The check's outcome as the window applies it, against a stand-in
    // server: the timer stops, the entry is enabled and keeps its mark
    // unless notifications are off, a version to announce opens the notice;
    // a click flips the mark once and stores the choice at once.
    void timerChecker_appliesTheOutcome_data() {
        QTest::addColumn<QString>("showUpdate");
        QTest::addColumn<bool>("noticeExpected");
        QTest::addColumn<bool>("checkedAfter");
        QTest::newRow("announce") << "1" << true << true;
        QTest::newRow("notifications off") << "0" << false << false;
        // The value 2 holds back this notice without switching the notifications off: nothing
        // opens, but the entry stays checked.
        QTest::newRow("show 2") << "2" << false << true;
    }
    void timerChecker_appliesTheOutcome() {
        QFETCH(QString, showUpdate);
        QFETCH(bool, noticeExpected);
        QFETCH(bool, checkedAfter);
        TestWebServer server;
        // The same answer for the three rows, offering version 9.9 with a result of 1, so any
        // difference between them comes from the stored value of ShowUpdate.
        server.setAnswer(QStringLiteral("/php/check2.php"),
                         {.body = "<version>9.9</version>\r\n<url>https://dl.tolvane.example/p.exe"
                                  "</url>\r\n<notes>more</notes>\r\n<result>1</result>\r\n"});
        platform::webAddresses().setHost(server.hostAndPort().toStdString());
        // The address is shared by the whole run. The guard points it back at the closed port,
        // even after a failed check, before a later test could reach for a server that is gone.
        const auto closedPortAgain =
            qScopeGuard([] { platform::webAddresses().setHost("127.0.0.1:9"); });
        // Earlier tests share the per-user folder and may have left state in it. It is cleared
        // before the row's value is stored and again when the function ends.
        updatestate::forget(configHome_.path());
        const auto forgetAgain = qScopeGuard([this] { updatestate::forget(configHome_.path()); });
        updatestate::put("ShowUpdate", showUpdate);

        ui_.TimerChecker->start();
        QTRY_VERIFY_WITH_TIMEOUT(ui_.UpdateNotifications1->isEnabled(), kJobTimeoutMs);
        QVERIFY(!ui_.TimerChecker->isActive());
        QCOMPARE(ui_.UpdateNotifications1->isChecked(), checkedAfter);
        // The notice is a window of its own, not a child of the main window.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](const QWidget* w) {
                                   return qobject_cast<const TNewVer*>(w) &&
                                          w->objectName() == QLatin1String("NewVer");
                               }),
                 noticeExpected ? 1 : 0);

        ui_.UpdateNotifications1->trigger();
        QCOMPARE(ui_.UpdateNotifications1->isChecked(), !checkedAfter);
        // The choice is stored with the click itself. In the "show 2" row the first click stores 0
        // and the second stores 1, so the 2 does not come back.
        QCOMPARE(updatestate::value("ShowUpdate"), QString(checkedAfter ? "0" : "1"));
        ui_.UpdateNotifications1->trigger();
        QCOMPARE(ui_.UpdateNotifications1->isChecked(), checkedAfter);
        QCOMPARE(updatestate::value("ShowUpdate"), QString(checkedAfter ? "1" : "0"));
    }

    void outsideTextWithMarkup_showsAsPlainText_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("raw");  // what the text must hold, as it is
        QTest::newRow("status bar: error naming the file") << "status" << kMarkupName;
        QTest::newRow("error box: export into a folder named so") << "errorBox" << kMarkupName;
        // Short enough for the notice's link line to show whole.
        QTest::newRow("update notice: version from the server")
            << "notice" << QStringLiteral("<b>2.4</b><br>");
        QTest::newRow("feedback outcome box")
            << "feedback" << QStringLiteral("Your feedback could not be delivered.");
    }

    void outsideTextWithMarkup_showsAsPlainText() {
        QFETCH(QString, where);
        QFETCH(QString, raw);
        QList<MessageRequest> boxes;
        setMessageHandlerForTests([&boxes](const MessageRequest& request) {
            boxes << request;
            return QMessageBox::Ok;
        });
        const auto resetHandler = qScopeGuard([] { setMessageHandlerForTests({}); });
        QString shown;
        // Starts with the value that lets a label guess, so a branch that failed to read the real
        // format could not pass the final check.
        Qt::TextFormat format = Qt::AutoText;
        if (where == QLatin1String("status")) {
            form_->Ekle(path(kMarkupName));  // no such file: the error names it
            QVERIFY(waitIdle());
            shown = ui_.StatusPanel->text();
            format = ui_.StatusPanel->textFormat();
        } else if (where == QLatin1String("errorBox")) {
            setFileDialogHandlerForTests([this](QFileDialog&) -> std::optional<QString> {
                return path(kMarkupName + QStringLiteral("/out.txt"));
            });
            ui_.Exporttofile1->trigger();
            QCOMPARE(boxes.size(), 1);
            shown = boxes.first().text;
            format = boxes.first().textFormat;
        } else if (where == QLatin1String("notice")) {
            // The notice is built directly with a version text that holds markup, as a server
            // might send it, and its label is read without showing the window.
            const auto* notice = new TNewVer(form_.get(), raw, {});  // deleted with the form
            const auto* label = notice->findChild<QLabel*>(QStringLiteral("Label2"));
            shown = label->text();
            format = label->textFormat();
        } else {
            // The server is a closed port on this machine: the send fails.
            QTimer::singleShot(0, this, [] {
                QWidget* feedback = QApplication::activeModalWidget();
                QVERIFY(feedback);
                auto* memo = feedback->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
                memo->setPlainText(QStringLiteral("<b>bold</b>"));
                feedback->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
                feedback->close();
            });
            ui_.SendFeedback1->trigger();
            QCOMPARE(boxes.size(), 1);
            shown = boxes.first().text;
            format = boxes.first().textFormat;
        }
        // The markup must still be there character for character. Together with plain text as the
        // format, this means the user sees the tags and not their effect.
        QVERIFY2(shown.contains(raw), qPrintable(shown));
        QCOMPARE(format, Qt::PlainText);
    }

    void updateNotice_staysUsableWhileADialogIsOpen_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("About...") << "About1";
        QTest::newRow("Send Feedback...") << "SendFeedback1";
        QTest::newRow("message box (Reset to Defaults)") << "ResettoDefaults1";
        QTest::newRow("open dialog (Browse...)") << "Browse1";
        QTest::newRow("save dialog (Export to file...)") << "Exporttofile1";
    }

    void updateNotice_staysUsableWhileADialogIsOpen() {
        QFETCH(QString, command);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // A guarded pointer, because the notice may delete itself when it is closed while the test
        // still holds it.
        QPointer<TNewVer> notice = new TNewVer(form_.get(), QStringLiteral("2.4"), {});
        notice->TimerStartTimer();
        QVERIFY(QTest::qWaitForWindowExposed(notice.data()));
        // The clicks below aim at points inside the notice, so the test first waits until it has
        // its size of 320 by 68.
        QTRY_COMPARE(notice->size(), QSize(320, 68));
        QWidget* image = notice->findChild<QWidget*>(QStringLiteral("Image1"));
        QWidget* closeButton = notice->findChild<QWidget*>(QStringLiteral("Button1"));

        QString modalClass;
        QPoint moved;
        bool closedWhileModal = false;
        // Starts with the failing value. If the timer's code does not get as far as the click, the
        // check after the command fails instead of passing by default.
        bool mainWindowTookClick = true;
        QTimer::singleShot(0, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                return;
            }
            modalClass = QString::fromLatin1(modal->metaObject()->className());
            // The main window stays blocked: Verify does not run.
            clickThroughWindow(ui_.Button2);
            // Verify leaves a description of its verdict on the result fields, so an empty one
            // shows that the click did not get through to the button.
            mainWindowTookClick = !ui_.Edit2->accessibleDescription().isEmpty();
            // The notice is dragged by its picture and closed by its button.
            QWindow* window = notice->windowHandle();
            // A point in the window's own coordinates. When the window moves along with the cursor
            // by (30, 20), the cursor is over this same point again, which is why the release uses
            // it unchanged.
            const QPoint grip = image->mapTo(notice, image->rect().center());
            const QPoint before = notice->pos();
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
            QTest::mouseMove(window, grip + QPoint(30, 20));
            // The window has followed the cursor, which is over the grip again.
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip);
            moved = notice->pos() - before;
            clickThroughWindow(closeButton);
            closedWhileModal = !notice->isVisible();
            // Ends the modal event loop; without it, the trigger() below would not return.
            modal->close();
        });
        // No handler for messages or file dialogs is installed here, so a real modal window opens.
        // Tests that install a message handler must remove it, or the Reset to Defaults row would
        // find no window.
        action(command)->trigger();
        QVERIFY2(!modalClass.isEmpty(), "no modal window opened");
        QVERIFY2(!mainWindowTookClick, qPrintable(modalClass));
        QCOMPARE(moved, QPoint(30, 20));
        QVERIFY2(closedWhileModal, qPrintable(modalClass));
        // The same click reaches the main window once the dialog is gone.
        clickThroughWindow(ui_.Button2);
        QVERIFY(!ui_.Edit2->accessibleDescription().isEmpty());
    }
};

// Creates a full QApplication, which the widgets need, and runs the test class. The class has
// Q_OBJECT in a .cpp file, so the code moc generates for it is included after it.
QTEST_MAIN(AppFormTest)
#include "appform_test.moc"
