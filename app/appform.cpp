#include "app/appform.h"

#include <algorithm>
#include <vector>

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
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "about/aboutbox.h"
#include "app/commandline.h"
#include "app/filename.h"
#include "app/hashreport.h"
#include "app/sizetext.h"
#include "feedback/feedbackform.h"
#include "platform/appidentity.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "platform/versiondata.h"
#include "platform/webaddresses.h"
#include "ui/appcursor.h"
#include "ui/beep.h"
#include "ui/filedialogs.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/messagebox.h"
#include "ui/modaldialog.h"
#include "ui/taskbarprogress.h"
#include "update/updatecheck.h"

namespace {

constexpr int kClientWidth = 518;
constexpr int kClientHeight = 363;
constexpr int kLabelX = 8;
constexpr int kFieldX = 60;
constexpr int kFieldWidth = 420;
constexpr int kFieldHeight = 21;
constexpr int kCopyButtonX = 486;

template <typename T>
T* named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

void setFieldColour(QWidget* field, const QColor& colour) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

QColor faceColour() {
    return QApplication::palette().color(QPalette::Window);
}

QString fieldText(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
        return edit->text();
    }
    return static_cast<const QPlainTextEdit*>(field)->toPlainText();
}

// The online-help page of a product: A to Z in lower case, blanks as "-".
std::string helpPageName(std::string product) {
    for (char& c : product) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == ' ') {
            c = '-';
        }
    }
    return product;
}

// The layout is drawn for Tahoma. A wider fallback face can need more room
// for the longest label ("SHA-256:"): then the field column moves right and
// narrows by the same amount, so no label is cut and the right edge stays.
void fitLabelColumn(const std::vector<QLabel*>& labels, const std::vector<QWidget*>& column) {
    int widest = 0;
    for (const QLabel* label : labels) {
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()));
    }
    const int shift = kLabelX + widest + 3 - kFieldX;
    if (shift <= 0) {
        return;
    }
    for (QLabel* label : labels) {
        label->resize(label->width() + shift, label->height());
    }
    for (QWidget* widget : column) {
        const QRect r = widget->geometry();
        widget->setGeometry(r.x() + shift, r.y(), r.width() - shift, r.height());
    }
}

// A SHA-256 text, 64 hex digits, in either letter case fits the field. The
// sample holds every digit equally often, as a digest does on average.
bool fitsDigest(const QLineEdit* edit, const QFont& font) {
    const QFontMetrics metrics(font);
    const QString lower = QStringLiteral("0123456789abcdef").repeated(4);
    const int widest =
        std::max(metrics.horizontalAdvance(lower), metrics.horizontalAdvance(lower.toUpper()));
    // QLineEdit keeps a small margin inside its frame on each side.
    const int room = edit->contentsRect().width() - 2 * 2 - edit->textMargins().left() -
                     edit->textMargins().right();
    return widest <= room;
}

// Without Tahoma the system's face may be too wide for a SHA-256 text in its
// field; then the result fields take a condensed width of the same face and
// pixel height, so the whole digest stays visible.
void fitDigestFields(const std::vector<QWidget*>& fields, const QLineEdit* widest) {
    if (fitsDigest(widest, widest->font())) {
        return;
    }
    for (const int stretch : {QFont::SemiCondensed, QFont::Condensed, QFont::ExtraCondensed}) {
        QFont font = widest->font();
        font.setStretch(stretch);
        if (fitsDigest(widest, font) || stretch == QFont::ExtraCondensed) {
            for (QWidget* field : fields) {
                field->setFont(font);
            }
            return;
        }
    }
}

}  // namespace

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
        if (job) {
            job->abandon();
        }
    }
    if (!Button3->isEnabled()) {
        setAppCursor(Qt::ArrowCursor);
        Taskbar1->setProgressState(TaskbarProgress::State::None);
    }
    delete Taskbar1;
}

void TAppForm::buildControls() {
    setFont(tahomaFont(11));
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);

    auto* client = named(new QWidget(this), "Client");
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    const auto makeLabel = [](QWidget* parent, const char* name, const QString& caption, int y) {
        auto* label = named(new QLabel(caption, parent), name);
        label->setGeometry(kLabelX, y, kFieldX - kLabelX, kFieldHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    };
    const auto readOnly = [](QWidget* field) {
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit->setReadOnly(true);
        } else {
            static_cast<QPlainTextEdit*>(field)->setReadOnly(true);
        }
        setFieldColour(field, faceColour());
    };
    const auto makeCopyButton = [](auto* button, const char* name, const QString& fieldName,
                                   int y) {
        named(button, name);
        button->setIcon(svgIcon(QStringLiteral("copy")));
        button->setIconSize(QSize(14, 14));
        button->setGeometry(kCopyButtonX, y, 26, 21);
        button->setAccessibleName(QStringLiteral("Copy ") + fieldName);
        button->setToolTip(QStringLiteral("Copy ") + fieldName);
        return button;
    };

    // The file row sits on a panel across the top.
    Panel1 = named(new QFrame(client), "Panel1");
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(0, 8, kClientWidth, 27);
    Label1 = makeLabel(Panel1, "Label1", QStringLiteral("File:"), 3);
    Edit1 = named(new QLineEdit(QStringLiteral("[None]"), Panel1), "Edit1");
    Edit1->setGeometry(kFieldX, 3, 316, kFieldHeight);
    readOnly(Edit1);
    Button3 = named(new QPushButton(QStringLiteral("Browse..."), Panel1), "Button3");
    Button3->setIcon(svgIcon(QStringLiteral("folder48")));
    Button3->setGeometry(kCopyButtonX + 26 - 101, 0, 101, 27);

    Label8 = makeLabel(client, "Label8", QStringLiteral("File Size:"), 55);
    Edit7 = named(new QLineEdit(client), "Edit7");
    Edit7->setGeometry(kFieldX, 55, kFieldWidth, kFieldHeight);
    readOnly(Edit7);
    Button8 = makeCopyButton(new QPushButton(client), "Button8", QStringLiteral("File Size"), 55);

    const auto resultRow = [&](const char* labelName, const QString& caption, const char* editName,
                               int y) {
        Q_UNUSED(labelName);
        auto* edit = named(new CaseEdit(client), editName);
        edit->setGeometry(kFieldX, y, kFieldWidth, kFieldHeight);
        readOnly(edit);
        return std::pair(makeLabel(client, labelName, caption, y), edit);
    };
    std::tie(Label2, Edit2) = resultRow("Label2", QStringLiteral("CRC-32:"), "Edit2", 82);
    SpeedButton1 =
        makeCopyButton(new QToolButton(client), "SpeedButton1", QStringLiteral("CRC-32"), 82);
    SpeedButton1->setAutoRaise(true);
    std::tie(Label7, Edit6) = resultRow("Label7", QStringLiteral("MD5:"), "Edit6", 109);
    Button7 = makeCopyButton(new QPushButton(client), "Button7", QStringLiteral("MD5"), 109);
    std::tie(Label3, Edit3) = resultRow("Label3", QStringLiteral("SHA-1:"), "Edit3", 136);
    Button4 = makeCopyButton(new QPushButton(client), "Button4", QStringLiteral("SHA-1"), 136);
    std::tie(Label4, Edit4) = resultRow("Label4", QStringLiteral("SHA-256:"), "Edit4", 163);
    Button5 = makeCopyButton(new QPushButton(client), "Button5", QStringLiteral("SHA-256"), 163);

    Label6 = makeLabel(client, "Label6", QStringLiteral("SHA-512:"), 190);
    Edit5 = named(new CaseMemo(client), "Edit5");
    Edit5->setGeometry(kFieldX, 190, kFieldWidth, 48);
    Edit5->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    readOnly(Edit5);
    Button6 = makeCopyButton(new QPushButton(client), "Button6", QStringLiteral("SHA-512"), 190);

    Label5 = makeLabel(client, "Label5", QStringLiteral("Hash:"), 259);
    MemoHash = named(new CaseMemo(client), "MemoHash");
    MemoHash->setGeometry(kFieldX, 259, kFieldWidth, 48);
    MemoHash->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MemoHash->setTabChangesFocus(true);
    // Files dropped on the field are meant for the window, not as text.
    MemoHash->setAcceptDrops(false);

    Button1 = named(
        new QPushButton(svgIcon(QStringLiteral("paste_plain")), QStringLiteral("Paste"), client),
        "Button1");
    Button1->setGeometry(60, 313, 100, 25);
    Button2 = named(new QPushButton(svgIcon(QStringLiteral("data_validation")),
                                    QStringLiteral("Verify"), client),
                    "Button2");
    Button2->setGeometry(167, 313, 100, 25);

    // Both along the bottom edge; one of them shows at a time.
    ProgressBar1 = named(new QProgressBar(client), "ProgressBar1");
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

    // Screen readers name each field after its label.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {Label1, Edit1}, {Label8, Edit7}, {Label2, Edit2}, {Label7, Edit6},
        {Label3, Edit3}, {Label4, Edit4}, {Label6, Edit5}, {Label5, MemoHash},
    };
    for (const auto& [label, field] : buddies) {
        label->setBuddy(field);
        field->setAccessibleName(label->text().chopped(1));
    }
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(Button3), static_cast<QAbstractButton*>(Button1),
          static_cast<QAbstractButton*>(Button2)}) {
        button->setAccessibleName(button->text());
    }

    OpenDialog1 = named(new QFileDialog(this), "OpenDialog1");
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
#ifdef Q_OS_WIN
    OpenDialog1->setNameFilter(QStringLiteral("Any File (*.*)"));
#else
    // "*.*" would hide files without an extension outside Windows.
    OpenDialog1->setNameFilter(QStringLiteral("Any File (*)"));
#endif

    SaveDialog1 = named(new QFileDialog(this), "SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
#ifdef Q_OS_WIN
    SaveDialog1->setNameFilters(
        {QStringLiteral("Text File (*.txt)"), QStringLiteral("Any File (*.*)")});
#else
    SaveDialog1->setNameFilters(
        {QStringLiteral("Text File (*.txt)"), QStringLiteral("Any File (*)")});
#endif
    SaveDialog1->selectNameFilter(QStringLiteral("Text File (*.txt)"));
    // Asking before an existing file is replaced is the dialog's default.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);

    fitLabelColumn({Label1, Label8, Label2, Label7, Label3, Label4, Label6, Label5},
                   {Edit1, Edit7, Edit2, Edit6, Edit3, Edit4, Edit5, MemoHash});
    fitDigestFields({Edit2, Edit6, Edit3, Edit4, Edit5, MemoHash}, Edit4);
    // Three lines of a SHA-512 text fit the field without a scroll bar.
    Edit5->document()->setDocumentMargin(2);

    Taskbar1 = new TaskbarProgress(this);

    connect(Button3, &QPushButton::clicked, this, &TAppForm::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TAppForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAppForm::Button2Click);
    const std::pair<QAbstractButton*, QWidget*> copies[] = {
        {Button8, Edit7}, {SpeedButton1, Edit2}, {Button7, Edit6},
        {Button4, Edit3}, {Button5, Edit4},      {Button6, Edit5},
    };
    for (const auto& [button, field] : copies) {
        connect(button, &QAbstractButton::clicked, this,
                [this, field = field] { copyFieldText(fieldText(field)); });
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
    const auto checkable = [&](const char* name, const QString& caption) {
        QAction* a = action(Settings1, name, caption, nullptr);
        a->setCheckable(true);
        a->setChecked(true);
        return a;
    };

    File1 = named(bar->addMenu(QStringLiteral("File")), "File1");
    Browse1 = action(File1, "Browse1", QStringLiteral("Browse..."), "folder48");
    File1->addSeparator();
    Exit1 = action(File1, "Exit1", QStringLiteral("Exit"), "9");

    Results1 = named(bar->addMenu(QStringLiteral("Results")), "Results1");
    Copytoclipboard1 =
        action(Results1, "Copytoclipboard1", QStringLiteral("Copy to clipboard"), "copy");
    Exporttofile1 =
        action(Results1, "Exporttofile1", QStringLiteral("Export to file..."), "save48");

    Settings1 = named(bar->addMenu(QStringLiteral("Settings")), "Settings1");
    CaseGroup = named(new QActionGroup(this), "CaseGroup");
    CaseGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    Lowercase1 = action(Settings1, "Lowercase1", QStringLiteral("Lowercase"), nullptr);
    Uppercase1 = action(Settings1, "Uppercase1", QStringLiteral("Uppercase"), nullptr);
    for (QAction* a : {Lowercase1, Uppercase1}) {
        a->setCheckable(true);
        CaseGroup->addAction(a);
    }
    Settings1->addSeparator();
    CRC321 = checkable("CRC321", QStringLiteral("CRC-32"));
    MD51 = checkable("MD51", QStringLiteral("MD5"));
    SHA11 = checkable("SHA11", QStringLiteral("SHA-1"));
    SHA2561 = checkable("SHA2561", QStringLiteral("SHA-256"));
    SHA5121 = checkable("SHA5121", QStringLiteral("SHA-512"));
    Settings1->addSeparator();
    ResettoDefaults1 =
        action(Settings1, "ResettoDefaults1", QStringLiteral("Reset to Defaults"), nullptr);

    Help1 = named(bar->addMenu(QStringLiteral("Help")), "Help1");
    Help2 = action(Help1, "Help2", QStringLiteral("Online Help"), "12");
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    Help2->setShortcutContext(Qt::ApplicationShortcut);
    Help1->addSeparator();
    UpdateNotifications1 =
        action(Help1, "UpdateNotifications1", QStringLiteral("Update Notifications"), nullptr);
    UpdateNotifications1->setCheckable(true);
    UpdateNotifications1->setChecked(true);
    UpdateNotifications1->setEnabled(false);
    UpdateNotificationsBar = named(Help1->addSeparator(), "UpdateNotificationsBar");
    SendFeedback1 = action(Help1, "SendFeedback1", QStringLiteral("Send Feedback..."), "feedback");
    About1 = action(Help1, "About1", QStringLiteral("About..."), "8");

    // The job reads the switches, never the menu: keep them in step.
    const std::pair<QAction*, HashTurn> switches[] = {
        {CRC321, HashTurn::CRC32},   {MD51, HashTurn::MD5},       {SHA11, HashTurn::SHA1},
        {SHA2561, HashTurn::SHA256}, {SHA5121, HashTurn::SHA512},
    };
    for (const auto& [item, turn] : switches) {
        connect(item, &QAction::toggled, this,
                [this, turn = turn](bool checked) { switches_->setEnabled(turn, checked); });
    }

    connect(Lowercase1, &QAction::triggered, this, &TAppForm::Lowercase1Click);
    connect(Uppercase1, &QAction::triggered, this, &TAppForm::Uppercase1Click);
    const std::pair<QAction*, HashAlgorithm> toggles[] = {
        {CRC321, HashAlgorithm::CRC32},   {MD51, HashAlgorithm::MD5},
        {SHA11, HashAlgorithm::SHA1},     {SHA2561, HashAlgorithm::SHA256},
        {SHA5121, HashAlgorithm::SHA512},
    };
    for (const auto& [item, algorithm] : toggles) {
        connect(item, &QAction::triggered, this,
                [this, item = item, algorithm = algorithm] { toggleAlgorithm(item, algorithm); });
    }
    connect(ResettoDefaults1, &QAction::triggered, this, &TAppForm::ResettoDefaults1Click);
    connect(Copytoclipboard1, &QAction::triggered, this, &TAppForm::Copytoclipboard1Click);
    connect(Exporttofile1, &QAction::triggered, this, &TAppForm::Exporttofile1Click);
    connect(Browse1, &QAction::triggered, this, &TAppForm::Browse1Click);
    connect(Exit1, &QAction::triggered, this, &TAppForm::Exit1Click);
    connect(Help2, &QAction::triggered, this, &TAppForm::Help2Click);
    // One flip of the check mark per click (Qt's own flip is undone there).
    updateCheck_->connectUpdateNotifications(*UpdateNotifications1);
    connect(SendFeedback1, &QAction::triggered, this, &TAppForm::SendFeedback1Click);
    connect(About1, &QAction::triggered, this, &TAppForm::About1Click);

    TimerChecker = named(new QTimer(this), "TimerChecker");
    TimerChecker->setInterval(1000);
    connect(TimerChecker, &QTimer::timeout, this, &TAppForm::TimerCheckerTimer);
    TimerChecker->start();

    // Fixed size: the client area plus the menu bar; no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight + bar->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TAppForm::FormCreate() {
    const std::filesystem::path self = platform::executablePath();
    setAppIdentity(makeAppIdentity(ReadEXEVersionData(self), ReadFixedFileVersion(self)));
    setWindowTitle(QString::fromStdString(appIdentity().AppTitle));

    if (settingsFolder_.empty()) {
        settingsFolder_ = AppSettings::locateFolder(
            platform::executableDir(), appIdentity().AppCompany, appIdentity().AppProduct);
    }
    settings_ = std::make_unique<AppSettings>(settingsFolder_);
    applySettings();
}

void TAppForm::applySettings() {
    const LetterCase letterCase = settings_->letterCase();
    Uppercase1->setChecked(letterCase == LetterCase::Upper);
    Lowercase1->setChecked(letterCase == LetterCase::Lower);
    applyLetterCase(letterCase);
    const std::pair<QAction*, HashAlgorithm> items[] = {
        {CRC321, HashAlgorithm::CRC32},   {MD51, HashAlgorithm::MD5},
        {SHA11, HashAlgorithm::SHA1},     {SHA2561, HashAlgorithm::SHA256},
        {SHA5121, HashAlgorithm::SHA512},
    };
    for (const auto& [item, algorithm] : items) {
        if (!settings_->isEnabled(algorithm)) {
            item->setChecked(false);
        }
    }
}

void TAppForm::applyLetterCase(LetterCase letterCase) {
    const CharCase charCase = letterCase == LetterCase::Upper ? CharCase::Upper : CharCase::Lower;
    Edit2->setCharCase(charCase);
    Edit3->setCharCase(charCase);
    Edit4->setCharCase(charCase);
    Edit5->setCharCase(charCase);
    Edit6->setCharCase(charCase);
    MemoHash->setCharCase(charCase);
}

void TAppForm::Lowercase1Click() {
    Lowercase1->setChecked(true);
    Uppercase1->setChecked(false);
    try {
        settings_->storeLetterCase(LetterCase::Lower);
    } catch (const std::exception& error) {
        // The fields keep their case: converting them comes after the write.
        ShowErrorBox(this, QString::fromStdString(error.what()));
        return;
    }
    applyLetterCase(LetterCase::Lower);
}

void TAppForm::Uppercase1Click() {
    Uppercase1->setChecked(true);
    Lowercase1->setChecked(false);
    try {
        settings_->storeLetterCase(LetterCase::Upper);
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
        return;
    }
    applyLetterCase(LetterCase::Upper);
}

void TAppForm::toggleAlgorithm(QAction* item, HashAlgorithm algorithm) {
    // The item has toggled its own check mark already; store what it shows.
    try {
        settings_->storeEnabled(algorithm, item->isChecked());
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TAppForm::ResettoDefaults1Click() {
    if (ShowMessageDialog(this, QStringLiteral("Restart Application?"), MsgDlgType::Confirmation,
                          QMessageBox::Yes | QMessageBox::No, QStringLiteral("Confirmation"),
                          {QStringLiteral("Yes"), QStringLiteral("No")}) != QMessageBox::Yes) {
        return;
    }
    settings_->deleteFile();
    QCoreApplication::processEvents();
    platform::restartSelf();
    QCoreApplication::quit();
}

QString TAppForm::GetHashResults() const {
    return buildHashReport({Edit1->text(), Edit7->text(), Edit2->text(), Edit6->text(),
                            Edit3->text(), Edit4->text(), Edit5->toPlainText()});
}

void TAppForm::Copytoclipboard1Click() {
    QGuiApplication::clipboard()->setText(GetHashResults());
}

void TAppForm::Exporttofile1Click() {
    const std::optional<QString> fileName = runFileDialog(*SaveDialog1);
    if (!fileName) {
        return;
    }
    // The same dialog serves every export and offers the last name again.
    SaveDialog1->selectFile(*fileName);
    try {
        exportHashReport(*fileName, GetHashResults());
    } catch (const std::exception& error) {
        ShowErrorBox(this, QString::fromStdString(error.what()));
    }
}

void TAppForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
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

void TAppForm::Ekle(const std::filesystem::path& file) {
    const QString filename = displayFileName(file);
    Button3->setEnabled(false);
    QCoreApplication::processEvents();
    for (QWidget* field :
         {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit4),
          static_cast<QWidget*>(Edit5), static_cast<QWidget*>(Edit6)}) {
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit->clear();
        } else {
            static_cast<QPlainTextEdit*>(field)->clear();
        }
        setFieldColour(field, faceColour());
        field->setAccessibleDescription(QString());
    }
    Edit1->setText(filename);
    Edit1->home(false);
    Edit7->setText(formatFileSize(fileSizeOrMinusOne(file)) + QStringLiteral(" bytes"));
    jobs_.removeAll(nullptr);
    jobs_.append(new TCalculate(this, switches_, filename, file));
}

void TAppForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TAppForm::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    // One job at a time: a drop while one runs only beeps.
    if (!Button3->isEnabled()) {
        DefaultBeep();
        return;
    }
    // The window holds one file's results: the first item that is no folder.
    for (const QUrl& url : event->mimeData()->urls()) {
        const std::optional<std::filesystem::path> file = localFileOfUrl(url);
        if (!file || isExistingFolder(*file)) {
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
    if (const std::optional<std::filesystem::path> file = localFileOfUrl(*chosen)) {
        // A dialog that gives the name as text (GTK's) has decoded it as UTF-8.
        Ekle(recoverDecodedName(*file));
    }
}

void TAppForm::Browse1Click() {
    if (Button3->isEnabled()) {
        Button3Click();
    } else {
        DefaultBeep();
    }
}

void TAppForm::Button1Click() {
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
    for (QWidget* field :
         {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit4),
          static_cast<QWidget*>(Edit5), static_cast<QWidget*>(Edit6)}) {
        const bool matches = fieldText(field) == expected;
        setFieldColour(field, matches ? QColor(0, 255, 0) : QColor(255, 0, 0));
        // Screen readers learn in words what the colour shows.
        field->setAccessibleDescription(
            matches ? QStringLiteral("Matches the expected checksum")
                    : QStringLiteral("Does not match the expected checksum"));
    }
}

void TAppForm::copyFieldText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void TAppForm::Help2Click() {
    platform::openAddress(webAddresses().onlineHelp(helpPageName(appIdentity().AppProduct)));
}

// Each command makes a fresh window; it frees itself when it closes.
void TAppForm::About1Click() {
    auto* box = new TAboutBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    execModal(*box);
}

void TAppForm::SendFeedback1Click() {
    auto* form = new TFeedbackForm(this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    execModal(*form);
}

void TAppForm::Exit1Click() {
    QCoreApplication::quit();
}

void TAppForm::TimerCheckerTimer() {
    updateCheck_->TimerCheckerTick(*TimerChecker, *UpdateNotifications1, this);
}

void TAppForm::hashJobStarted() {
    setAppCursor(kAppStartCursor);
    Taskbar1->setProgressState(TaskbarProgress::State::Indeterminate);
    StatusBar1->hide();
    ProgressBar1->show();
    ProgressBar1->setRange(0, 0);  // marquee
}

void TAppForm::hashJobResult(HashTurn turn, const QString& text) {
    // A text wider than its field shows from its first character, as a
    // read-only field should, rather than scrolled to its end.
    const auto show = [&text](CaseEdit* edit) {
        edit->setText(text);
        edit->home(false);
    };
    switch (turn) {
        case HashTurn::CRC32:
            show(Edit2);
            break;
        case HashTurn::MD5:
            show(Edit6);
            break;
        case HashTurn::SHA1:
            show(Edit3);
            break;
        case HashTurn::SHA256:
            show(Edit4);
            break;
        case HashTurn::SHA512:
            Edit5->setPlainText(text);
            break;
    }
}

void TAppForm::hashJobFinished(const QString& statusText) {
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    StatusBar1->show();
    StatusPanel->setText(statusText);
    Taskbar1->setProgressState(TaskbarProgress::State::None);
    Button3->setEnabled(true);
    setAppCursor(Qt::ArrowCursor);
}
