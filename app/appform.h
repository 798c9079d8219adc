// The main window: one file's path and size, its checksum of every digest,
// an expected checksum to verify against them, and the menus.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/appsettings.h"
#include "app/casefields.h"
#include "app/commandline.h"
#include "app/formfit.h"
#include "engine/digest.h"
#include "engine/hashjob.h"
#include "ui/pixelgrid.h"

class QAbstractButton;
class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class TaskbarProgress;
class UpdateCheck;

class TAppForm final : public QMainWindow, private HashJobView {
    Q_OBJECT

public:
    // `arguments`: the command line without the program's own path, as the
    // process received it. `settingsFolder`: where "settings.ini" lives;
    // empty to choose it as the program does (its own folder when writable,
    // else the per-user one).
    explicit TAppForm(CommandLineArguments arguments, std::filesystem::path settingsFolder = {},
                      QWidget* parent = nullptr);
    ~TAppForm() override;

    // Takes a file: shows its path and size and starts hashing it. The job
    // opens `file` as the system names it; the window shows it as text.
    void Ekle(const std::filesystem::path& file);
    // The same for a name given as text (one that the system's encoding
    // turns back into the file's own name).
    void Ekle(const QString& filename);

    // The report of all results (Results menu).
    QString GetHashResults() const;

    // The switches the hash jobs read, kept in step with the Settings menu.
    const std::shared_ptr<HashSwitches>& hashSwitches() const { return switches_; }

    // What the window's taskbar button shows.
    const TaskbarProgress& taskbarProgress() const { return *Taskbar1; }

    // The controls are private: other code finds them by their object names
    // (the design's control names: "Edit2", "Button3", ...), as a user's
    // tool would.

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // One digest's line of the window: its label, its result field, the
    // button that copies the field and its switch in the Settings menu.
    struct ResultRow {
        QLabel* label = nullptr;
        CaseField* field = nullptr;
        QAbstractButton* copyButton = nullptr;
        QAction* menuItem = nullptr;
        Digest digest{};
    };

    void FormCreate();
    void FormShow();
    void Button3Click();
    void Browse1Click();
    void Button1Click();
    void Button2Click();
    void Help2Click();
    void About1Click();
    void SendFeedback1Click();
    void Exit1Click();
    void TimerCheckerTimer();
    // Qt has set the entry's check mark to the user's choice already.
    void UpdateNotifications1Click();
    // Every copy command: the report or one field; a failure shows in the
    // error box.
    void copyText(const QString& text);
    // Lowercase1Click and Uppercase1Click.
    void chooseLetterCase(LetterCase letterCase);
    void toggleDigest(const ResultRow& row);
    void ResettoDefaults1Click();
    void Copytoclipboard1Click();
    void Exporttofile1Click();
    void applyLetterCase(LetterCase letterCase);
    void applySettings();
    void setBusy(bool busy);

    void buildControls();
    void buildFileRows(QWidget* client, std::vector<LabelledField>& lines);
    void buildResultRows(QWidget* client, std::vector<LabelledField>& lines);
    void buildVerifyRow(QWidget* client, std::vector<LabelledField>& lines);
    void buildStatusBars(QWidget* client);
    void buildDialogs();
    void nameFieldsAfterLabels(const std::vector<LabelledField>& lines);
    void fitToFont(const std::vector<LabelledField>& lines);
    void keepOnPixelGrid(QWidget* client);
    void connectControls();
    void buildMenus();

    // HashJobView: the job's steps.
    void hashJobStarted() override;
    void hashJobResult(Digest digest, const QString& text) override;
    void hashJobFinished(const QString& statusText) override;

    QFrame* Panel1 = nullptr;        // the file row
    QLineEdit* Edit1 = nullptr;      // path
    QPushButton* Button3 = nullptr;  // Browse...; disabled while a job runs
    QLineEdit* Edit7 = nullptr;      // size text
    QPushButton* Button8 = nullptr;  // copies the size text
    // In the order of kDigests: rows_[digestIndex(d)] is the row of d.
    std::array<ResultRow, kDigestCount> rows_{};
    CaseMemo* MemoHash = nullptr;    // the expected checksum
    QPushButton* Button1 = nullptr;  // Paste
    QPushButton* Button2 = nullptr;  // Verify
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel = nullptr;  // the status bar's one panel

    QAction* Lowercase1 = nullptr;
    QAction* Uppercase1 = nullptr;
    QAction* UpdateNotifications1 = nullptr;

    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QTimer* TimerChecker = nullptr;
    std::unique_ptr<TaskbarProgress> Taskbar1;
    PixelGrid pixelGrid_{this};

    CommandLineArguments arguments_;
    std::filesystem::path settingsFolder_;
    std::unique_ptr<AppSettings> settings_;
    bool shown_ = false;
    // A job runs from Ekle to its finish step. One at a time: the crypto
    // library is loaded and released by each job and its loader does not
    // count users, so a second job would pull it from under the first.
    bool busy_ = false;
    std::shared_ptr<HashSwitches> switches_ = std::make_shared<HashSwitches>();
    QList<QPointer<TCalculate>> jobs_;
    // This run's update check, driven by TimerChecker.
    std::unique_ptr<UpdateCheck> updateCheck_;
};
