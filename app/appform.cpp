/*
 * Builds the main window in code and shows the digests of one file at a time, which the user can
 * compare with an expected hash, copy or export. A file from the command line, the Browse dialog
 * or a drop ends in Ekle, which marks the window busy, clears the old results and creates a
 * TCalculate job. The hashJobStarted, hashJobResult and hashJobFinished methods then switch the
 * bottom bars, fill the rows and clear the busy mark. The rows in rows_ stand in the order of
 * kDigests and tie each digest to its field, copy button and menu item. Controls must exist before
 * the menus, and both before the settings are applied to them.
 */
#include "app/appform.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "about/aboutbox.h"
#include "app/commandline.h"
#include "app/fieldshade.h"
#include "app/filename.h"
#include "app/formfit.h"
#include "app/hashreport.h"
#include "app/sizetext.h"
#include "app/verdict.h"
#include "feedback/feedbackform.h"
#include "platform/appidentity.h"
#include "platform/fileinfo.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "platform/versiondata.h"
#include "platform/webaddresses.h"
#include "ui/appcursor.h"
#include "ui/beep.h"
#include "ui/clipboard.h"
#include "ui/filedialogs.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/messagebox.h"
#include "ui/modaldialog.h"
#include "ui/pixelgrid.h"
#include "ui/taskbarprogress.h"
#include "ui/windowplacement.h"
#include "update/newver.h"
#include "update/updatecheck.h"

namespace {

// The columns add up to the client width: a field ends at 60 + 420 = 480, the copy button starts 6
// further on at 486, is 26 wide and ends at 512, which leaves a margin of 6 before 518.
constexpr int kClientWidth = 518;
constexpr int kClientHeight = 363;
constexpr int kLabelX = 8;
constexpr int kFieldX = 60;
constexpr int kFieldWidth = 420;
constexpr int kFieldHeight = 21;
constexpr int kCopyButtonX = 486;

// Returns the object it was given, with its own type, so that creating, naming and storing a
// control fit in one expression.
template <typename T>
T* named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// A string_view need not end in a zero byte, so the length goes along with the pointer.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The design's names of each digest's controls.
struct RowNames {
    // The key that rowNamesOf searches by, so the table below need not follow the order of
    // kDigests.
    Digest digest;
    const char* label;
    const char* field;
    const char* copyButton;
    const char* menuItem;
    char accessKey;    // of the menu item, a character of the digest's label
    bool speedButton;  // a flat tool button rather than a push button
};

// The access keys must differ from each other and from L, U and R, which other entries of the
// Settings menu use. The assertion below checks only that a key occurs in its label, not that it
// is unique.
constexpr RowNames kRowNames[] = {
    {Digest::CRC32, "Label2", "Edit2", "SpeedButton1", "CRC321", 'C', true},
    {Digest::MD5, "Label7", "Edit6", "Button7", "MD51", 'M', false},
    {Digest::SHA1, "Label3", "Edit3", "Button4", "SHA11", '1', false},
    {Digest::SHA256, "Label4", "Edit4", "Button5", "SHA2561", '2', false},
    {Digest::SHA512, "Label6", "Edit5", "Button6", "SHA5121", '5', false},
};

// Being constexpr lets the assertion below run this search while compiling. A digest without a row
// gives null, but callers dereference the result unchecked, because that assertion rules the case
// out for the digests in kDigests.
constexpr const RowNames* rowNamesOf(Digest digest) {
    for (const RowNames& names : kRowNames) {
        if (names.digest == digest) {
            return &names;
        }
    }
    return nullptr;
}

// Stops the build when a digest is added to kDigests without its control names. It also covers
// withAccessKey, which does not handle a key that is absent from the caption. The search respects
// letter case, so the key must be written as in the label.
static_assert(
    [] {
        for (const DigestFacts& facts : kDigests) {
            const RowNames* names = rowNamesOf(facts.digest);
            if (!names || facts.label.find(names->accessKey) == std::string_view::npos) {
                return false;
            }
        }
        return true;
    }(),
    "every digest needs the names of its controls and an access key from its label");

// `caption` with its first `key` marked as the access key.
QString withAccessKey(const QString& caption, char key) {
    QString marked = caption;
    // For the caption "SHA1" and the key '1', indexOf gives 3 and the result is "SHA&1".
    marked.insert(marked.indexOf(QLatin1Char(key)), QLatin1Char('&'));
    return marked;
}

// A digest text longer than this takes a multi-line field.
constexpr std::size_t kSingleLineDigits = 64;

// The online-help page of a product: A to Z in lower case, blanks as "-".
std::string helpPageName(std::string product) {
    // Changes only ASCII letters and blanks, whatever the locale; other bytes pass through
    // unchanged. "My Tool 2" becomes "my-tool-2".
    for (char& c : product) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == ' ') {
            c = '-';
        }
    }
    return product;
}

// The caption must end in a colon, because nameFieldsAfterLabels cuts off the last character. The
// label has the height of a one-line field and centres its text vertically, so both line up when
// given the same y.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int y) {
    auto* label = named(new QLabel(caption, parent), name);
    label->setGeometry(kLabelX, y, kFieldX - kLabelX, kFieldHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A template because single-line and multi-line fields share no base class with setReadOnly, and
// because the caller gets the exact type back for further setup.
template <typename Field>
Field* makeReadOnlyField(Field* field, const char* name, int y, int height) {
    named(field, name);
    field->setGeometry(kFieldX, y, kFieldWidth, height);
    field->setReadOnly(true);
    shadeField(field, FieldShade::Face);
    return field;
}

// The button has an icon and no text, so the accessible name is what a screen reader can announce.
// The exact type is returned because a tool button still needs a setting that a push button lacks.
template <typename Button>
Button* makeCopyButton(Button* button, const char* name, const QString& fieldName, int y) {
    named(button, name);
    button->setIcon(svgIcon(QStringLiteral("copy")));
    button->setIconSize(QSize(14, 14));
    button->setGeometry(kCopyButtonX, y, 26, 21);
    button->setAccessibleName(QStringLiteral("Copy ") + fieldName);
    button->setToolTip(QStringLiteral("Copy ") + fieldName);
    return button;
}

}  // namespace

// The order of the three calls matters: buildMenus stores a menu item in each row that
// buildControls filled, and FormCreate applies the settings to fields and items alike. An empty
// settings folder is replaced in FormCreate.
TAppForm::TAppForm(CommandLineArguments arguments, std::filesystem::path settingsFolder,
                   QWidget* parent)
    : QMainWindow(parent),
      arguments_(std::move(arguments)),
      settingsFolder_(std::move(settingsFolder)),
      updateCheck_(std::make_unique<UpdateCheck>()) {
    setObjectName(QStringLiteral("AppForm"));
    buildControls();
    buildMenus();
    FormCreate();
}

TAppForm::~TAppForm() {
    // The program does not wait for a running job, but the job must not
    // outlive the window it writes to: stop it at once.
    for (const QPointer<TCalculate>& job : jobs_) {
        // The guarded pointer is null once its job has been deleted, so only jobs that still exist
        // are told to stop.
        if (job) {
            job->abandon();
        }
    }
    // A busy mark still set means that hashJobFinished, which normally restores both, has not run.
    // The cursor is set for the whole application, so it would stay changed after this window is
    // gone.
    if (busy_) {
        setAppCursor(Qt::ArrowCursor);
        Taskbar1->setProgressState(TaskbarProgress::State::None);
    }
}

void TAppForm::buildControls() {
    setFont(tahomaFont(11));
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);

    auto* client = named(new QWidget(this), "Client");
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    // Collects each label with its field while the rows are built. The naming and fitting steps
    // need the complete list, so they come after all three row builders.
    std::vector<LabelledField> lines;
    buildFileRows(client, lines);
    buildResultRows(client, lines);
    buildVerifyRow(client, lines);
    buildStatusBars(client);
    buildDialogs();
    nameFieldsAfterLabels(lines);
    fitToFont(lines);
    keepOnPixelGrid(client);
    Taskbar1 = std::make_unique<TaskbarProgress>(this);
    connectControls();
}

void TAppForm::buildFileRows(QWidget* client, std::vector<LabelledField>& lines) {
    // The file row sits on a panel across the top.
    Panel1 = named(new QFrame(client), "Panel1");
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(0, 8, kClientWidth, 27);
    QLabel* Label1 = makeLabel(Panel1, "Label1", QStringLiteral("File:"), 3);
    // This text stays until Ekle puts a file name here. GetHashResults reads the field as it
    // stands, so a report made before then contains "[None]".
    Edit1 = named(new QLineEdit(QStringLiteral("[None]"), Panel1), "Edit1");
    Edit1->setGeometry(kFieldX, 3, 316, kFieldHeight);
    Edit1->setReadOnly(true);
    shadeField(Edit1, FieldShade::Face);
    lines.emplace_back(Label1, Edit1);
    Button3 = named(new QPushButton(QStringLiteral("Browse..."), Panel1), "Button3");
    Button3->setIcon(svgIcon(QStringLiteral("folder48")));
    // The x position is 486 + 26 - 101 = 411, which puts the right edge at 512, in line with the
    // copy buttons below. The file name field ends at 60 + 316 = 376, well clear of it.
    Button3->setGeometry(kCopyButtonX + 26 - 101, 0, 101, 27);
    Button3->setAccessibleName(Button3->text());

    QLabel* Label8 = makeLabel(client, "Label8", QStringLiteral("File Size:"), 55);
    Edit7 = makeReadOnlyField(new QLineEdit(client), "Edit7", 55, kFieldHeight);
    lines.emplace_back(Label8, Edit7);
    Button8 = makeCopyButton(new QPushButton(client), "Button8", QStringLiteral("File Size"), 55);
}

void TAppForm::buildResultRows(QWidget* client, std::vector<LabelledField>& lines) {
    // A line per digest, in the table's order; a text too long for one line
    // gets three.
    int y = 82;
    // Four one-line rows take 4 * 27 = 108 and a three-line row takes 54, so y runs from 82 to 244
    // and stays above the Hash row at 259. One more one-line digest would reach 271 and overlap
    // that row, whose position is fixed.
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        const DigestFacts& facts = kDigests[i];
        const RowNames& names = *rowNamesOf(facts.digest);
        const QString label = latin1(facts.label);
        ResultRow& row = rows_[i];
        row.digest = facts.digest;
        row.label = makeLabel(client, names.label, label + QLatin1Char(':'), y);
        int height = kFieldHeight;
        // The limit itself still counts as one line: the 64 digits of SHA-256 get a line edit, the
        // 128 of SHA-512 a memo. fitToFont uses the same limit and must stay in step with this
        // choice.
        if (facts.hexDigits > kSingleLineDigits) {
            height = 48;
            auto* memo = makeReadOnlyField(new CaseMemo(client), names.field, y, height);
            memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            // Three lines of a SHA-512 text fit the field without a scroll bar.
            memo->document()->setDocumentMargin(2);
            fillBehindViewport(memo);
            row.field = memo;
        } else {
            // Line edits and memos are both kept through the row's common field type, so later
            // code reads, fills and converts them alike; widget() gives the control itself where
            // layout needs it.
            row.field = makeReadOnlyField(new CaseEdit(client), names.field, y, height);
        }
        lines.emplace_back(row.label, row.field->widget());
        if (names.speedButton) {
            auto* button = makeCopyButton(new QToolButton(client), names.copyButton, label, y);
            // Only QToolButton has this flat look, so it is set before the pointer is stored as a
            // plain button.
            button->setAutoRaise(true);
            row.copyButton = button;
        } else {
            row.copyButton = makeCopyButton(new QPushButton(client), names.copyButton, label, y);
        }
        // The next row starts 6 below this one: 82 + 21 + 6 = 109 after a one-line field, and 54
        // further down after a three-line one.
        y += height + 6;
    }
}

void TAppForm::buildVerifyRow(QWidget* client, std::vector<LabelledField>& lines) {
    QLabel* Label5 = makeLabel(client, "Label5", QStringLiteral("Hash:"), 259);
    // Not made with makeReadOnlyField, since this is the one field the user types or pastes into.
    MemoHash = named(new CaseMemo(client), "MemoHash");
    MemoHash->setGeometry(kFieldX, 259, kFieldWidth, 48);
    // Not at word boundaries first: for a line with none (a pasted blob of
    // letters and digits) Qt looks for one to the end of the text on every
    // line it wraps, which costs the square of the line's length.
    MemoHash->setWordWrapMode(QTextOption::WrapAnywhere);
    fillBehindViewport(MemoHash);
    // Tab then moves on to the next control instead of putting a tab character into the text that
    // Verify compares.
    MemoHash->setTabChangesFocus(true);
    // Files dropped on the field are meant for the window, not as text.
    MemoHash->setAcceptDrops(false);
    lines.emplace_back(Label5, MemoHash);

    Button1 = named(
        new QPushButton(svgIcon(QStringLiteral("paste_plain")), QStringLiteral("Paste"), client),
        "Button1");
    Button1->setGeometry(60, 313, 100, 25);
    Button2 = named(new QPushButton(svgIcon(QStringLiteral("data_validation")),
                                    QStringLiteral("Verify"), client),
                    "Button2");
    Button2->setGeometry(167, 313, 100, 25);
    for (QPushButton* button : {Button1, Button2}) {
        button->setAccessibleName(button->text());
    }
}

void TAppForm::buildStatusBars(QWidget* client) {
    // Both along the bottom edge; one of them shows at a time.
    ProgressBar1 = named(new QProgressBar(client), "ProgressBar1");
    // Each bar's y is the client height less its own height, so the bars end at the same bottom
    // edge, although one is 17 high and the other 19.
    ProgressBar1->setGeometry(0, kClientHeight - 17, kClientWidth, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    StatusBar1 = named(new QStatusBar(client), "StatusBar1");
    StatusBar1->setGeometry(0, kClientHeight - 19, kClientWidth, 19);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = named(new QLabel(StatusBar1), "StatusPanel");
    // Error texts name the file, whose name may look like markup.
    StatusPanel->setTextFormat(Qt::PlainText);
    StatusPanel->setMinimumWidth(50);
    StatusBar1->addWidget(StatusPanel, 1);
}

// Both dialogs are created once and belong to the window, so what is set here holds for each later
// use.
void TAppForm::buildDialogs() {
    OpenDialog1 = named(new QFileDialog(this), "OpenDialog1");
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilter(QStringLiteral("Any File (") + anyFilePattern() + QLatin1Char(')'));

    SaveDialog1 = named(new QFileDialog(this), "SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "report" is saved as "report.txt".
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1->setNameFilters(
        {QStringLiteral("Text File (*.txt)"),
         QStringLiteral("Any File (") + anyFilePattern() + QLatin1Char(')')});
    SaveDialog1->selectNameFilter(QStringLiteral("Text File (*.txt)"));
    // Asking before an existing file is replaced is the dialog's default.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
}

void TAppForm::nameFieldsAfterLabels(const std::vector<LabelledField>& lines) {
    // Screen readers name each field after its label.
    for (const auto& [label, field] : lines) {
        label->setBuddy(field);
        // Drops the closing colon, so "File Size:" is announced as "File Size". A caption without
        // a colon would lose its last letter.
        field->setAccessibleName(label->text().chopped(1));
    }
}

// Looks for the one-line digest with the most digits, because a width that fits it fits the
// shorter ones too. Of 8, 32, 40 and 64 digits, the 64 of SHA-256 win. Without any one-line digest
// the digest fields keep their width. It reads rows_ and MemoHash, so the result and verify rows
// must have been built.
void TAppForm::fitToFont(const std::vector<LabelledField>& lines) {
    fitLabelColumn(lines);
    std::vector<QWidget*> digestFields;
    const QLineEdit* widestLine = nullptr;
    std::size_t widestLineDigits = 0;
    for (const ResultRow& row : rows_) {
        digestFields.push_back(row.field->widget());
        const std::size_t digits = factsOf(row.digest).hexDigits;
        if (digits <= kSingleLineDigits && digits > widestLineDigits) {
            // Rows within the limit were built as line edits. Should the cast fail all the same,
            // it gives null and the fitting below is skipped.
            widestLine = qobject_cast<const QLineEdit*>(row.field->widget());
            widestLineDigits = digits;
        }
    }
    digestFields.push_back(MemoHash);
    if (widestLine) {
        fitDigestFields(digestFields, widestLine, widestLineDigits);
    }
}

void TAppForm::keepOnPixelGrid(QWidget* client) {
    // Every control above the two bars keeps its frame whole at any scale.
    pixelGrid_.keep(Panel1);
    // Direct children only: the inner parts of a composite control, such as a memo's viewport, are
    // laid out by that control. The loop over the client below does not reach into Panel1, so the
    // panel's contents need this loop of their own.
    for (QWidget* widget : Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        pixelGrid_.keep(widget);
    }
    for (QWidget* widget : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (widget != Panel1 && widget != ProgressBar1 && widget != StatusBar1) {
            pixelGrid_.keep(widget);
        }
    }
}

void TAppForm::connectControls() {
    connect(Button3, &QPushButton::clicked, this, &TAppForm::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TAppForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAppForm::Button2Click);
    connect(Button8, &QAbstractButton::clicked, this, [this] { copyText(Edit7->text()); });
    for (const ResultRow& row : rows_) {
        // The field pointer is captured by value and its text is read at the click, so the button
        // copies what is shown at that moment.
        connect(row.copyButton, &QAbstractButton::clicked, this,
                [this, field = row.field] { copyText(field->fieldText()); });
    }
}

void TAppForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto action = [](QMenu* menu, const char* name, const QString& caption,
                           const char* icon) {
        auto* a = named(menu->addAction(caption), name);
        if (icon) {
            a->setIcon(svgIcon(QLatin1String(icon)));
        }
        return a;
    };

    // Every caption carries its access key ("&"): Alt and a menu's key open
    // the menu, an entry's key in an open menu chooses the entry. No two
    // menus, and no two entries of one menu, share a key.
    QMenu* File1 = named(bar->addMenu(QStringLiteral("&File")), "File1");
    QAction* Browse1 = action(File1, "Browse1", QStringLiteral("&Browse..."), "folder48");
    File1->addSeparator();
    QAction* Exit1 = action(File1, "Exit1", QStringLiteral("E&xit"), "9");

    QMenu* Results1 = named(bar->addMenu(QStringLiteral("&Results")), "Results1");
    QAction* Copytoclipboard1 =
        action(Results1, "Copytoclipboard1", QStringLiteral("&Copy to clipboard"), "copy");
    QAction* Exporttofile1 =
        action(Results1, "Exporttofile1", QStringLiteral("&Export to file..."), "save48");

    QMenu* Settings1 = named(bar->addMenu(QStringLiteral("&Settings")), "Settings1");
    auto* CaseGroup = named(new QActionGroup(this), "CaseGroup");
    // Allows neither case to be ticked, which a strictly exclusive group would not once an item
    // has been ticked. The price is that a click on the ticked item unticks it; chooseLetterCase
    // puts the mark back.
    CaseGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    Lowercase1 = action(Settings1, "Lowercase1", QStringLiteral("&Lowercase"), nullptr);
    Uppercase1 = action(Settings1, "Uppercase1", QStringLiteral("&Uppercase"), nullptr);
    for (QAction* a : {Lowercase1, Uppercase1}) {
        a->setCheckable(true);
        CaseGroup->addAction(a);
    }
    Settings1->addSeparator();
    for (ResultRow& row : rows_) {
        const DigestFacts& facts = factsOf(row.digest);
        const RowNames& names = *rowNamesOf(row.digest);
        row.menuItem = action(Settings1, names.menuItem,
                              withAccessKey(latin1(facts.label), names.accessKey), nullptr);
        row.menuItem->setCheckable(true);
        // The toggled signal is connected further down, so this tick does not reach switches_. The
        // two agree only if switches_ starts with each digest enabled; unticking in applySettings
        // comes after the connection and is passed on.
        row.menuItem->setChecked(true);
    }
    Settings1->addSeparator();
    QAction* ResettoDefaults1 =
        action(Settings1, "ResettoDefaults1", QStringLiteral("&Reset to Defaults"), nullptr);

    QMenu* Help1 = named(bar->addMenu(QStringLiteral("&Help")), "Help1");
    QAction* Help2 = action(Help1, "Help2", QStringLiteral("&Online Help"), "12");
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 then works from the program's other windows too, unless a modal one blocks this window.
    Help2->setShortcutContext(Qt::ApplicationShortcut);
    Help1->addSeparator();
    UpdateNotifications1 =
        action(Help1, "UpdateNotifications1", QStringLiteral("Update &Notifications"), nullptr);
    UpdateNotifications1->setCheckable(true);
    UpdateNotifications1->setChecked(true);
    // Stays disabled until TimerCheckerTimer has an outcome, so no choice can be stored before the
    // stored one is known.
    UpdateNotifications1->setEnabled(false);
    named(Help1->addSeparator(), "UpdateNotificationsBar");
    QAction* SendFeedback1 =
        action(Help1, "SendFeedback1", QStringLiteral("Send &Feedback..."), "feedback");
    QAction* About1 = action(Help1, "About1", QStringLiteral("&About..."), "8");

    for (const ResultRow& row : rows_) {
        // The job reads the switches, never the menu: keep them in step.
        connect(row.menuItem, &QAction::toggled, this, [this, digest = row.digest](bool checked) {
            switches_->setEnabled(digest, checked);
        });
        // The signals differ on purpose: toggled follows any change of the mark, including those
        // applySettings makes, while triggered comes only when the entry is chosen. Storing on
        // triggered keeps loading the settings from writing them back. Capturing the row by
        // reference works because it refers to the element in rows_, which lives as long as the
        // window.
        connect(row.menuItem, &QAction::triggered, this, [this, &row] { toggleDigest(row); });
    }
    connect(Lowercase1, &QAction::triggered, this, [this] { chooseLetterCase(LetterCase::Lower); });
    connect(Uppercase1, &QAction::triggered, this, [this] { chooseLetterCase(LetterCase::Upper); });
    connect(ResettoDefaults1, &QAction::triggered, this, &TAppForm::ResettoDefaults1Click);
    connect(Copytoclipboard1, &QAction::triggered, this, &TAppForm::Copytoclipboard1Click);
    connect(Exporttofile1, &QAction::triggered, this, &TAppForm::Exporttofile1Click);
    connect(Browse1, &QAction::triggered, this, &TAppForm::Browse1Click);
    connect(Exit1, &QAction::triggered, this, &TAppForm::Exit1Click);
    connect(Help2, &QAction::triggered, this, &TAppForm::Help2Click);
    // One flip of the check mark per click (Qt's own flip is undone there).
    connect(UpdateNotifications1, &QAction::triggered, this, &TAppForm::UpdateNotifications1Click);
    connect(SendFeedback1, &QAction::triggered, this, &TAppForm::SendFeedback1Click);
    connect(About1, &QAction::triggered, this, &TAppForm::About1Click);

    // F10 enters the menu bar with its first menu open, as on the desktops
    // that give the key this meaning.
    auto* MenuBarKey = named(new QShortcut(QKeySequence(Qt::Key_F10), this), "MenuBarKey");
    connect(MenuBarKey, &QShortcut::activated, this,
            [bar, File1] { bar->setActiveAction(File1->menuAction()); });

    // Asks the update check once a second whether it has an outcome; TimerCheckerTimer stops the
    // timer at the first one.
    TimerChecker = named(new QTimer(this), "TimerChecker");
    TimerChecker->setInterval(1000);
    connect(TimerChecker, &QTimer::timeout, this, &TAppForm::TimerCheckerTimer);
    TimerChecker->start();

    // Fixed size: the client area plus the menu bar; no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The menu bar's height is known only once its menus have been added, so this comes after
    // them, and centring comes last because it needs the final size.
    setFixedSize(kClientWidth, kClientHeight + bar->sizeHint().height());
    centreOnScreen(*this, nullptr);
}

void TAppForm::FormCreate() {
    // The identity must be set first: the window title and the search for the settings folder
    // below both read it.
    const std::filesystem::path self = platform::executablePath();
    platform::setAppIdentity(platform::makeAppIdentity(platform::ReadEXEVersionData(self),
                                                       platform::ReadFixedFileVersion(self)));
    setWindowTitle(QString::fromStdString(platform::appIdentity().AppTitle));

    // A folder passed to the constructor wins; the search runs only when none was given.
    if (settingsFolder_.empty()) {
        settingsFolder_ =
            AppSettings::locateFolder(platform::executableDir(), platform::appIdentity().AppCompany,
                                      platform::appIdentity().AppProduct);
    }
    settings_ = std::make_unique<AppSettings>(settingsFolder_);
    applySettings();
}

void TAppForm::applySettings() {
    const LetterCase letterCase = settings_->letterCase();
    // Both marks are set explicitly, so each shows whether its own case is the stored one, and
    // neither is ticked if the stored case is neither of them.
    Uppercase1->setChecked(letterCase == LetterCase::Upper);
    Lowercase1->setChecked(letterCase == LetterCase::Lower);
    applyLetterCase(letterCase);
    for (const ResultRow& row : rows_) {
        // The items start ticked, so only disabled digests need a change. Unticking emits toggled,
        // which switches the digest off for the job as well.
        if (!settings_->isEnabled(row.digest)) {
            row.menuItem->setChecked(false);
        }
    }
}

// The Hash field must follow the same case as the digests, because Verify compares texts exactly:
// "ab12" and "AB12" would count as different.
void TAppForm::applyLetterCase(LetterCase letterCase) {
    for (const ResultRow& row : rows_) {
        row.field->setLetterCase(letterCase);
    }
    MemoHash->setLetterCase(letterCase);
}

void TAppForm::chooseLetterCase(LetterCase letterCase) {
    // A click on the ticked Lowercase entry has just unticked it; setting both marks from the
    // chosen case ticks it again. setChecked does not emit triggered, so this method is not
    // entered a second time.
    Uppercase1->setChecked(letterCase == LetterCase::Upper);
    Lowercase1->setChecked(letterCase == LetterCase::Lower);
    try {
        settings_->storeLetterCase(letterCase);
    } catch (const std::exception& error) {
        // The fields keep their case: converting them comes after the write.
        ShowErrorBox(this, QString::fromStdString(error.what()));
        return;
    }
    applyLetterCase(letterCase);
}

void TAppForm::toggleDigest(const ResultRow& row) {
    // The item has toggled its own check mark already; store what it shows.
    try {
        // The toggled signal came before this call, so switches_ already has the new state. If the
        // write fails, the choice still holds for this run but is not stored.
        settings_->storeEnabled(row.digest, row.menuItem->isChecked());
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TAppForm::ResettoDefaults1Click() {
    // Anything but Yes, including closing the box, leaves the settings alone.
    if (ShowMessageDialog(this, QStringLiteral("Restart Application?"), MsgDlgType::Confirmation,
                          QMessageBox::Yes | QMessageBox::No, QStringLiteral("Confirmation"),
                          {QStringLiteral("Yes"), QStringLiteral("No")}) != QMessageBox::Yes) {
        return;
    }
    // The file has to go before the restart, because the new process reads its settings as it
    // starts up.
    settings_->deleteFile();
    QCoreApplication::processEvents();
    platform::restartSelf();
    QCoreApplication::quit();
}

// Takes the texts from the fields rather than from the job, so the report has the letter case on
// screen, and a row without a result goes in empty.
QString TAppForm::GetHashResults() const {
    HashReportFields fields{Edit1->text(), Edit7->text(), {}};
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        fields.digests[i] = rows_[i].field->fieldText();
    }
    return buildHashReport(fields);
}

void TAppForm::Copytoclipboard1Click() {
    copyText(GetHashResults());
}

void TAppForm::Exporttofile1Click() {
    const std::optional<QString> fileName = runFileDialog(*SaveDialog1);
    if (!fileName) {
        return;
    }
    // The same dialog serves every export and offers the last name again.
    SaveDialog1->selectFile(*fileName);
    try {
        // The fields are read after the dialog has closed, so results that arrived while it was
        // open are included.
        exportHashReport(*fileName, GetHashResults());
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TAppForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again. Without this flag the
    // command-line file would be hashed anew and the screenChanged signal connected twice. The
    // connection cannot move to the constructor, because windowHandle is null until the native
    // window exists.
    if (!shown_) {
        shown_ = true;
        pixelGrid_.snap();
        // Another screen can have another scale.
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { pixelGrid_.snap(); });
        FormShow();
    }
}

void TAppForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The application's palette changed (the system's colours did), and the
    // window's with it: the fields shaded with the old face take the new one
    // (Verify's verdicts keep theirs).
    if (event->type() == QEvent::PaletteChange)
        reshadeFields(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // The screen's scale changed under the window.
    if (event->type() == QEvent::DevicePixelRatioChange)
        pixelGrid_.snap();
#endif
}

void TAppForm::FormShow() {
    // The status bar is the lowest of the two bottom bars.
    StatusBar1->raise();
    if (const std::optional<std::filesystem::path> file = commandLineFile(arguments_)) {
        Ekle(*file);
    }
    MemoHash->setFocus();
}

void TAppForm::Ekle(const QString& filename) {
    Ekle(nativeFileName(filename));
}

// The path itself goes to the job and to the size lookup; the converted name is for display only.
// This method does not check busy_, so its callers must make sure that no job is running.
void TAppForm::Ekle(const std::filesystem::path& file) {
    const QString filename = displayFileName(file);
    // Must come before processEvents, which can deliver a waiting click or drop; with the busy
    // mark set, that event cannot start a second job.
    setBusy(true);
    QCoreApplication::processEvents();
    for (const ResultRow& row : rows_) {
        // Old texts and verdict colours go before the job starts, so a row that gets no new result
        // stays empty instead of showing the previous file's digest.
        row.field->showText(QString());
        showVerdict(*row.field, FieldShade::Face);
    }
    Edit1->setText(filename);
    // Moves the cursor to the start without selecting, so a path too long for the field shows its
    // beginning.
    Edit1->home(false);
    Edit7->setText(formatFileSize(fileSizeOrMinusOne(file)) + QStringLiteral(" bytes"));
    // Finished jobs that have been deleted leave null pointers behind; removing them keeps the
    // list from growing with each file.
    jobs_.removeAll(nullptr);
    jobs_.append(new TCalculate(this, switches_, file));
}

void TAppForm::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts anything that carries URLs, even while a job runs; whether one of them can be used
    // is decided at the drop.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TAppForm::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    // One job at a time: a drop while one runs only beeps.
    if (busy_) {
        DefaultBeep();
        return;
    }
    // The window holds one file's results: the first item that is no folder.
    for (const QUrl& url : event->mimeData()->urls()) {
        // URLs that are no local file and folders are passed over. Of a folder, a.txt and b.txt,
        // only a.txt is hashed; if nothing qualifies, the window keeps its present results.
        const std::optional<std::filesystem::path> file = localFileOfUrl(url);
        if (!file || platform::isFolder(*file)) {
            continue;
        }
        Ekle(*file);
        return;
    }
}

void TAppForm::Button3Click() {
    const std::optional<QUrl> chosen = runOpenFileDialog(*OpenDialog1);
    if (!chosen) {
        return;
    }
    // A chosen URL that does not name a local file is ignored without a message.
    if (const std::optional<std::filesystem::path> file = localFileOfUrl(*chosen)) {
        // A dialog that gives the name as text (GTK's) has decoded it as UTF-8.
        Ekle(recoverDecodedName(*file));
    }
}

void TAppForm::Browse1Click() {
    // The menu entry stays enabled during a job, unlike the Browse button, so the check has to be
    // made here.
    if (!busy_) {
        Button3Click();
    } else {
        DefaultBeep();
    }
}

void TAppForm::Button1Click() {
    // Clearing first makes the paste replace the old text instead of adding to it. With an empty
    // clipboard the field is left empty.
    MemoHash->clear();
    // Qt 6.4's paste takes the clipboard's first format without checking
    // that there is one: an empty clipboard on Windows crashed it.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && !data->formats().isEmpty()) {
        MemoHash->paste();
    }
}

void TAppForm::Button2Click() {
    const QString expected = MemoHash->toPlainText();
    for (const ResultRow& row : rows_) {
        // Compares the whole texts with no trimming here. A pasted SHA-1 value colours the SHA-1
        // row as a match and the other results as mismatches, so one match among several
        // mismatches is the normal picture.
        const bool matches = row.field->fieldText() == expected;
        showVerdict(*row.field, matches ? FieldShade::Match : FieldShade::Mismatch);
    }
}

void TAppForm::copyText(const QString& text) {
    // Qt does not support exceptions leaving a slot, so a failure ends here in a message box. The
    // copy buttons and the menu entry share this path.
    try {
        setClipboardText(this, text);
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TAppForm::Help2Click() {
    platform::openAddress(
        platform::webAddresses().onlineHelp(helpPageName(platform::appIdentity().AppProduct)));
}

// Each command makes a fresh window; it frees itself when it closes.
void TAppForm::About1Click() {
    auto* box = new TAboutBox(this);
    execModal(*box);
}

void TAppForm::SendFeedback1Click() {
    auto* form = new TFeedbackForm(this);
    execModal(*form);
}

void TAppForm::Exit1Click() {
    QCoreApplication::quit();
}

void TAppForm::TimerCheckerTimer() {
    // No outcome yet means trying again at the next tick. Once there is one, the timer stops, so
    // the steps below run at most once.
    const std::optional<UpdateCheckOutcome> outcome = updateCheck_->tick();
    if (!outcome) {
        return;
    }
    TimerChecker->stop();
    UpdateNotifications1->setEnabled(true);
    if (!outcome->notificationsOn) {
        // The item starts ticked, so only "off" needs a change. setChecked does not emit
        // triggered, so the choice just read is not stored again.
        UpdateNotifications1->setChecked(false);
    }
    if (outcome->announcement) {
        // A window of its own that shows itself; deleted with this one.
        new TNewVer(this, outcome->announcement->latestVersion, outcome->announcement->downloadUrl);
    }
}

void TAppForm::UpdateNotifications1Click() {
    // The entry already shows its new state when triggered arrives, so isChecked is the choice
    // just made.
    updateCheck_->storeNotificationsChoice(UpdateNotifications1->isChecked());
}

// Each change made here is undone in hashJobFinished, so the two have to come in pairs. The bars
// share the bottom edge, so one is hidden before the other appears.
void TAppForm::hashJobStarted() {
    setAppCursor(kAppStartCursor);
    Taskbar1->setProgressState(TaskbarProgress::State::Indeterminate);
    StatusBar1->hide();
    ProgressBar1->show();
    ProgressBar1->setRange(0, 0);  // marquee
}

void TAppForm::hashJobResult(Digest digest, const QString& text) {
    // digestIndex has to give the digest's position in kDigests, since rows_ was filled in that
    // order.
    rows_[digestIndex(digest)].field->showText(text);
}

void TAppForm::hashJobFinished(const QString& statusText) {
    // A range from 0 to 0 is what makes the bar run endlessly; a real range ends that before the
    // bar is hidden.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    StatusBar1->show();
    StatusPanel->setText(statusText);
    Taskbar1->setProgressState(TaskbarProgress::State::None);
    // The only place that clears the busy mark. A job that never reached this method would leave
    // Browse disabled and drops refused.
    setBusy(false);
    setAppCursor(Qt::ArrowCursor);
}

// Disables only the Browse button. The menu entry and drops stay available and test busy_
// themselves, so a new way to open a file must do so too.
void TAppForm::setBusy(bool busy) {
    busy_ = busy;
    Button3->setEnabled(!busy);
}
