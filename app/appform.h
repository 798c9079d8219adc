// The main window: one file's path, size and five checksums, an expected
// checksum to verify against them, and the menus.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include <filesystem>

#include "app/appsettings.h"
#include "app/casefields.h"
#include "app/commandline.h"
#include "engine/hashjob.h"

class QAction;
class QActionGroup;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;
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

    // The settings store over "settings.ini" (SettingsIni).
    AppSettings& settings() { return *settings_; }

    // The switches the hash jobs read, kept in step with the Settings menu.
    const std::shared_ptr<HashSwitches>& hashSwitches() const { return switches_; }

    // Controls, public as the other parts of the program reach them.
    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* Edit1;      // path
    QPushButton* Button3;  // Browse...; disabled while a job runs
    QLabel* Label8;
    QLineEdit* Edit7;  // size text
    QPushButton* Button8;
    QLabel* Label2;
    CaseEdit* Edit2;  // CRC-32
    QToolButton* SpeedButton1;
    QLabel* Label7;
    CaseEdit* Edit6;  // MD5
    QPushButton* Button7;
    QLabel* Label3;
    CaseEdit* Edit3;  // SHA-1
    QPushButton* Button4;
    QLabel* Label4;
    CaseEdit* Edit4;  // SHA-256
    QPushButton* Button5;
    QLabel* Label6;
    CaseMemo* Edit5;  // SHA-512
    QPushButton* Button6;
    QLabel* Label5;
    CaseMemo* MemoHash;    // the expected checksum
    QPushButton* Button1;  // Paste
    QPushButton* Button2;  // Verify
    QProgressBar* ProgressBar1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel;  // the status bar's one panel

    QMenu* File1;
    QAction* Browse1;
    QAction* Exit1;
    QMenu* Results1;
    QAction* Copytoclipboard1;
    QAction* Exporttofile1;
    QMenu* Settings1;
    QActionGroup* CaseGroup;
    QAction* Lowercase1;
    QAction* Uppercase1;
    QAction* CRC321;
    QAction* MD51;
    QAction* SHA11;
    QAction* SHA2561;
    QAction* SHA5121;
    QAction* ResettoDefaults1;
    QMenu* Help1;
    QAction* Help2;
    QAction* UpdateNotifications1;
    QAction* UpdateNotificationsBar;
    QAction* SendFeedback1;
    QAction* About1;

    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QTimer* TimerChecker;
    TaskbarProgress* Taskbar1;

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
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
    void copyFieldText(const QString& text);
    void Lowercase1Click();
    void Uppercase1Click();
    void toggleAlgorithm(QAction* item, HashAlgorithm algorithm);
    void ResettoDefaults1Click();
    void Copytoclipboard1Click();
    void Exporttofile1Click();
    void applyLetterCase(LetterCase letterCase);
    void applySettings();

    void buildControls();
    void buildMenus();

    // HashJobView: the job's steps.
    void hashJobStarted() override;
    void hashJobResult(HashTurn turn, const QString& text) override;
    void hashJobFinished(const QString& statusText) override;

    CommandLineArguments arguments_;
    std::filesystem::path settingsFolder_;
    std::unique_ptr<AppSettings> settings_;
    bool shown_ = false;
    std::shared_ptr<HashSwitches> switches_ = std::make_shared<HashSwitches>();
    QList<QPointer<TCalculate>> jobs_;
    // This run's update check, driven by TimerChecker.
    std::unique_ptr<UpdateCheck> updateCheck_;
};
