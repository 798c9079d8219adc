; The Windows installer, built on Linux by Debian's makensis (scripts/package):
;   makensis -DVERSION=2.3.0.0 -DPROGRAM_DIR="$PWD/build/windows/app" \
;            -DOUTFILE="$PWD/dist/pendrel-2.3.0.0-win64-setup.exe" "$PWD/packaging/windows/pendrel.nsi"
; Paths are absolute (makensis reads relative ones from this folder, and
; finds sign.sh beside this file by the path it was given).
; VERSION is the CMake project() version, PROGRAM_DIR the folder that holds
; pendrel.exe, its two OpenSSL DLLs and license.txt; ICON, the program's
; icon, defaults to PROGRAM_DIR's win/pendrel.ico as the build makes it.
;
; Per-machine into Program Files\TOLVANE\Pendrel, or per-user into the
; user's local Programs folder: chosen on a page, by /AllUsers or
; /CurrentUser, and per-user whenever the user is no administrator.
; Silent with /S (installer and uninstaller); /D=FOLDER sets the folder. A
; per-machine folder must lie inside Program Files, whose access rules keep
; every user but the administrators from changing what is there; elsewhere
; (C:\Pendrel inherits the drive's, which let every user replace the program
; and the DLLs it loads) the installer refuses, and when silent it changes
; nothing and ends with exit code 4 (EXIT_FOLDER_OUTSIDE_PROGRAM_FILES).
; The uninstaller takes away what the installer put in place and leaves the
; user's settings (settings.ini under %APPDATA%\TOLVANE\Pendrel) alone.
; Neither replaces nor removes a file while Pendrel runs: they ask the user
; to close it, and when silent they change nothing and end with exit code 3
; (EXIT_PENDREL_RUNNING).
;
; The uninstaller it writes is signed as it is made, by sign.sh beside this
; file with the same PENDREL_SIGN_* variables as the other files (so unsigned
; where they are unset).

Unicode true
; A 64-bit installer for a 64-bit program: registry and Program Files are
; the 64-bit ones without redirection.
Target amd64-unicode

!ifndef VERSION
    !error "makensis needs -DVERSION=<major.minor.patch.build>"
!endif
!ifndef PROGRAM_DIR
    !error "makensis needs -DPROGRAM_DIR=<folder with pendrel.exe>"
!endif
!ifndef ICON
    !define ICON "${PROGRAM_DIR}\win\pendrel.ico"
!endif
!ifndef OUTFILE
    !define OUTFILE "pendrel-${VERSION}-win64-setup.exe"
!endif

!define PRODUCT "Pendrel"
!define COMPANY "TOLVANE"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${COMPANY} ${PRODUCT}"
!define CONTEXT_MENU_KEY "Software\Classes\*\shell\${PRODUCT}"
!define MACHINE_FOLDER "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
; Held by every running pendrel.exe for its whole life, in the session's
; namespace (the name it passes to CreateMutexW).
!define RUNNING_MUTEX "${COMPANY}_${PRODUCT}"
!define EXIT_PENDREL_RUNNING 3
!define EXIT_FOLDER_OUTSIDE_PROGRAM_FILES 4
!define USER_FOLDER "$LOCALAPPDATA\Programs\${COMPANY}\${PRODUCT}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
!uninstfinalize '"${__FILEDIR__}/sign.sh" "%1"' = 0
RequestExecutionLevel highest
SetCompressor /SOLID lzma
ManifestDPIAware true
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COMPANY}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The finish page's "Run Pendrel" goes through RunAsUser, never a plain Exec.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsUser

Var PerUser          ; 1: this user only, 0: every user of the machine
Var ModePage.Machine
Var ModePage.User

!insertmacro MUI_PAGE_LICENSE "${PROGRAM_DIR}\license.txt"
Page custom ModePageShow ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Sets the shell folders, SHCTX and the default folder for the mode in
; $PerUser. A folder given by /D= stays as given.
!macro UseMode UN
    Function ${UN}UseMode
        ${If} $PerUser == 1
            SetShellVarContext current
        ${Else}
            SetShellVarContext all
        ${EndIf}
    FunctionEnd
!macroend
!insertmacro UseMode ""
!insertmacro UseMode "un."

; Starts the installed program as the signed-in user. The installer itself
; may run elevated, and a program it started would inherit that: such a
; Pendrel finds Program Files writable and keeps its settings there. The
; shell (Explorer, which runs as the user) starts it instead.
Function RunAsUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\pendrel.exe"'
FunctionEnd

; Waits until no Pendrel runs: neither is its mutex held (a Pendrel of this
; session, from any folder) nor is the installed pendrel.exe in use (from any
; session: opening a running program for writing is a sharing violation).
; Asks the user to close it; when silent, or when the user cancels, ends at
; once with EXIT_PENDREL_RUNNING, before anything is replaced or removed.
!macro WaitUntilNotRunning UN
    Function ${UN}WaitUntilNotRunning
        ${Do}
            StrCpy $1 0
            ; SYNCHRONIZE access is enough to see that it exists.
            System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
            ${If} $0 != 0
                System::Call 'kernel32::CloseHandle(p r0)'
                StrCpy $1 1
            ${ElseIf} ${FileExists} "$INSTDIR\pendrel.exe"
                ; GENERIC_WRITE, every sharing, OPEN_EXISTING.
                System::Call 'kernel32::CreateFileW(w "$INSTDIR\pendrel.exe", i 0x40000000, i 7, p 0, i 3, i 0, p 0) p .r0 ?e'
                Pop $2
                ${If} $0 = -1
                    ${If} $2 = 32 ; ERROR_SHARING_VIOLATION
                        StrCpy $1 1
                    ${EndIf}
                ${Else}
                    System::Call 'kernel32::CloseHandle(p r0)'
                ${EndIf}
            ${EndIf}
            ${If} $1 = 0
                ${Break}
            ${EndIf}
            ${If} ${Silent}
                SetErrorLevel ${EXIT_PENDREL_RUNNING}
                Quit
            ${EndIf}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                "${PRODUCT} is running. Close it, then choose Retry to go on, or Cancel to stop." \
                /SD IDCANCEL IDRETRY retry
            SetErrorLevel ${EXIT_PENDREL_RUNNING}
            Quit
            retry:
        ${Loop}
    FunctionEnd
!macroend
!insertmacro WaitUntilNotRunning ""
!insertmacro WaitUntilNotRunning "un."

Function .onInit
    SetRegView 64
    StrCpy $PerUser 0
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        StrCpy $PerUser 1
    ${EndIf}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/CurrentUser" $2
    ${IfNot} ${Errors}
        StrCpy $PerUser 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/AllUsers" $2
    ${IfNot} ${Errors}
    ${AndIf} $0 == "Admin"
        StrCpy $PerUser 0
    ${EndIf}
    Call UseMode
    ${If} $INSTDIR == ""
        ${If} $PerUser == 1
            StrCpy $INSTDIR "${USER_FOLDER}"
        ${Else}
            StrCpy $INSTDIR "${MACHINE_FOLDER}"
        ${EndIf}
    ${EndIf}
FunctionEnd

; $0 = 1 when $INSTDIR is fit for the mode: any folder per user; per machine
; a folder inside Program Files, after "." and ".." are resolved (the folder
; then takes that spelling).
Function CheckFolder
    StrCpy $0 1
    ${If} $PerUser == 0
        System::Call 'kernel32::GetFullPathNameW(w "$INSTDIR", i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
        StrLen $3 "$PROGRAMFILES64\"
        StrCpy $4 $1 $3
        StrCpy $5 $1 "" $3
        ; StrCmp, which == is, ignores case as Windows paths do.
        ${If} $2 = 0
        ${OrIf} $2 >= ${NSIS_MAX_STRLEN}
        ${OrIf} $4 != "$PROGRAMFILES64\"
        ${OrIf} $5 == ""
            StrCpy $0 0
        ${Else}
            StrCpy $INSTDIR $1
        ${EndIf}
    ${EndIf}
FunctionEnd

!define FOLDER_OUTSIDE_PROGRAM_FILES_TEXT \
    "For every user of this computer, ${PRODUCT} is installed inside $PROGRAMFILES64, where only administrators may change it. Choose a folder there, or install only for you."

Function DirectoryPageLeave
    Call CheckFolder
    ${If} $0 = 0
        MessageBox MB_OK|MB_ICONEXCLAMATION "${FOLDER_OUTSIDE_PROGRAM_FILES_TEXT}"
        Abort
    ${EndIf}
FunctionEnd

Function ModePageShow
    !insertmacro MUI_HEADER_TEXT "Installation scope" "Install ${PRODUCT} for every user of this computer or only for you."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateRadioButton} 0 0 100% 12u "For every user of this computer (needs administrator rights)"
    Pop $ModePage.Machine
    ${NSD_CreateRadioButton} 0 16u 100% 12u "Only for me"
    Pop $ModePage.User
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        EnableWindow $ModePage.Machine 0
    ${EndIf}
    ${If} $PerUser == 1
        ${NSD_Check} $ModePage.User
    ${Else}
        ${NSD_Check} $ModePage.Machine
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $ModePage.User $0
    ${If} $0 == ${BST_CHECKED}
    ${AndIf} $PerUser == 0
        StrCpy $PerUser 1
        StrCpy $INSTDIR "${USER_FOLDER}"
    ${ElseIf} $0 != ${BST_CHECKED}
    ${AndIf} $PerUser == 1
        StrCpy $PerUser 0
        StrCpy $INSTDIR "${MACHINE_FOLDER}"
    ${EndIf}
    Call UseMode
FunctionEnd

Section "${PRODUCT}"
    ; A silent install skips the folder page and its check.
    Call CheckFolder
    ${If} $0 = 0
        MessageBox MB_OK|MB_ICONSTOP "${FOLDER_OUTSIDE_PROGRAM_FILES_TEXT}" /SD IDOK
        SetErrorLevel ${EXIT_FOLDER_OUTSIDE_PROGRAM_FILES}
        Quit
    ${EndIf}
    Call WaitUntilNotRunning
    SetOutPath "$INSTDIR"
    File "${PROGRAM_DIR}\pendrel.exe"
    File "${PROGRAM_DIR}\libcrypto-3-x64.dll"
    File "${PROGRAM_DIR}\libssl-3-x64.dll"
    File "${PROGRAM_DIR}\license.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\pendrel.exe" "" "$INSTDIR\pendrel.exe" 0

    ; "Open with Pendrel" on every file: HKLM\Software\Classes (HKCR) per
    ; machine, HKCU\Software\Classes per user.
    WriteRegStr SHCTX "${CONTEXT_MENU_KEY}" "" "Open with ${PRODUCT}"
    WriteRegStr SHCTX "${CONTEXT_MENU_KEY}" "Icon" "$\"$INSTDIR\pendrel.exe$\",0"
    WriteRegStr SHCTX "${CONTEXT_MENU_KEY}\command" "" "$\"$INSTDIR\pendrel.exe$\" $\"%1$\""

    ; Apps & features. The uninstaller is told its mode, so that it cleans
    ; the same registry root.
    ${If} $PerUser == 1
        StrCpy $0 "/CurrentUser"
    ${Else}
        StrCpy $0 "/AllUsers"
    ${EndIf}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\pendrel.exe$\",0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\" $0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" $0 /S"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Function un.onInit
    SetRegView 64
    ; Without a switch (an uninstaller started from its folder) the mode is
    ; the one whose Apps & features entry points at this folder.
    StrCpy $PerUser 1
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        StrCpy $PerUser 0
    ${EndIf}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/CurrentUser" $2
    ${IfNot} ${Errors}
        StrCpy $PerUser 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/AllUsers" $2
    ${IfNot} ${Errors}
        StrCpy $PerUser 0
    ${EndIf}
    Call un.UseMode
FunctionEnd

Section "Uninstall"
    Call un.WaitUntilNotRunning
    Delete "$INSTDIR\pendrel.exe"
    Delete "$INSTDIR\libcrypto-3-x64.dll"
    Delete "$INSTDIR\libssl-3-x64.dll"
    Delete "$INSTDIR\license.txt"
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: a settings.ini that the program kept beside itself is
    ; the user's and stays.
    RMDir "$INSTDIR"
    ; The company folder too, once empty, and the user's Programs folder,
    ; which a per-user install may have been the first to make; only where
    ; the installer put them.
    ${If} $INSTDIR == "${MACHINE_FOLDER}"
    ${OrIf} $INSTDIR == "${USER_FOLDER}"
        ${GetParent} "$INSTDIR" $0
        RMDir "$0"
    ${EndIf}
    ${If} $INSTDIR == "${USER_FOLDER}"
        RMDir "$LOCALAPPDATA\Programs"
    ${EndIf}

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey SHCTX "${CONTEXT_MENU_KEY}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
