; The Windows installer of ZEB-TTY, made on Linux by scripts/win64-dist with
; makensis (Debian's nsis). It installs for the current user (the default: no
; administrator needed) into %LOCALAPPDATA%\Programs\ZEB-TTY, or for all users
; into Program Files\ZEB-TTY, with the fonts beside the program, a Start-menu
; entry, a desktop shortcut on request and an uninstaller registered under
; the Uninstall key of the chosen scope. The data folder %APPDATA%\ZEB-TTY is
; never touched. Defines given by win64-dist: VERSION (0.1.0), VERSION4
; (0.1.0.0), STAGE (the folder of the zip's files), ICON, OUT.
;
; Command line: /S silent; /ALLUSERS for all users (with /S too); /D=folder.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestDPIAwareness "PerMonitorV2,System"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEB-TTY"

Name "ZEB-TTY ${VERSION}"
OutFile "${OUT}"
BrandingText "ZEB-TTY ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

Var AllUsers   ; 1: for all users (HKLM, Program Files)
Var GivenDir   ; 1: the folder came with /D=
Var RadioMe
Var RadioAll

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!define MUI_WELCOMEPAGE_TEXT "Questa procedura installa ZEB-TTY ${VERSION}, il terminale RTTY per radioamatori.$\r$\n$\r$\nDi norma si installa solo per te, senza permessi di amministratore.$\r$\n$\r$\nPremi Avanti per continuare."
!insertmacro MUI_PAGE_WELCOME
Page custom ScopePage ScopePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Avvia ZEB-TTY"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LEGGIMI.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Leggi LEGGIMI.txt (primi passi, PTT, FSK)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "ZEB-TTY sarà rimosso da questo computer.$\r$\nI tuoi dati (impostazioni, registro dei QSO, testi ricevuti) restano nella cartella %APPDATA%\ZEB-TTY: la disinstallazione non li cancella."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Italian"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "ProductName" "ZEB-TTY"
VIAddVersionKey /LANG=${LANG_ITALIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ITALIAN} "FileDescription" "Installazione di ZEB-TTY, terminale RTTY per radioamatori"
VIAddVersionKey /LANG=${LANG_ITALIAN} "CompanyName" "Progetto ZEB-TTY"
VIAddVersionKey /LANG=${LANG_ITALIAN} "LegalCopyright" "© gli autori di ZEB-TTY"
VIAddVersionKey /LANG=${LANG_ITALIAN} "OriginalFilename" "zeb-tty-setup-${VERSION}.exe"

; ---- scope ----

Function UseCurrentUser
    SetShellVarContext current
    StrCpy $AllUsers 0
    ${If} $GivenDir != 1
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs\ZEB-TTY"
    ${EndIf}
FunctionEnd

Function UseAllUsers
    SetShellVarContext all
    StrCpy $AllUsers 1
    ${If} $GivenDir != 1
        StrCpy $INSTDIR "$PROGRAMFILES64\ZEB-TTY"
    ${EndIf}
FunctionEnd

Function .onInit
    StrCpy $GivenDir 0
    ${If} $INSTDIR != ""
        StrCpy $GivenDir 1
    ${EndIf}
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/ALLUSERS" $R1
    ${IfNot} ${Errors}
        UserInfo::GetAccountType
        Pop $R2
        ${If} $R2 != "admin"
        ${AndIf} ${Silent}
            ; A silent installation cannot ask for the permission.
            SetErrorLevel 740
            Quit
        ${EndIf}
        Call UseAllUsers
    ${Else}
        Call UseCurrentUser
    ${EndIf}
FunctionEnd

Function ScopePage
    !insertmacro MUI_HEADER_TEXT "Tipo di installazione" "Scegli per chi installare ZEB-TTY."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateRadioButton} 0 10u 100% 12u "&Solo per me (consigliato: non servono i permessi di amministratore)"
    Pop $RadioMe
    SetShellVarContext current
    ${NSD_CreateLabel} 12u 24u 100% 12u "$LOCALAPPDATA\Programs\ZEB-TTY"
    Pop $0
    ${NSD_CreateRadioButton} 0 48u 100% 12u "Per &tutti gli utenti di questo computer (servono i permessi di amministratore)"
    Pop $RadioAll
    ${NSD_CreateLabel} 12u 62u 100% 12u "$PROGRAMFILES64\ZEB-TTY"
    Pop $0
    ${NSD_CreateLabel} 0 90u 100% 36u "In entrambi i casi le impostazioni e il registro restano nella tua cartella %APPDATA%\ZEB-TTY."
    Pop $0
    ${If} $AllUsers == 1
        SetShellVarContext all
        ${NSD_Check} $RadioAll
    ${Else}
        ${NSD_Check} $RadioMe
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ScopePageLeave
    ${NSD_GetState} $RadioAll $0
    ${If} $0 <> ${BST_CHECKED}
        Call UseCurrentUser
        Return
    ${EndIf}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "admin"
        ; Start again with the administrator's permission, for all users.
        ExecShell "runas" "$EXEPATH" "/ALLUSERS"
        Quit
    ${EndIf}
    Call UseAllUsers
FunctionEnd

; Started unelevated through Explorer when the installer itself runs as
; administrator: the program belongs to the user, with the user's %APPDATA%.
Function RunProgram
    ${If} $AllUsers == 1
        Exec '"$WINDIR\explorer.exe" "$INSTDIR\zeb-tty.exe"'
    ${Else}
        Exec '"$INSTDIR\zeb-tty.exe"'
    ${EndIf}
FunctionEnd

; ---- what is installed ----

Section "ZEB-TTY (programma e caratteri)" SecMain
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${STAGE}\zeb-tty.exe"
    File "${STAGE}\zeb-tty-cli.exe"
    File "${STAGE}\LEGGIMI.txt"
    SetOutPath "$INSTDIR\fonts"
    File "${STAGE}\fonts\*.*"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Disinstalla.exe"
    CreateShortcut "$SMPROGRAMS\ZEB-TTY.lnk" "$INSTDIR\zeb-tty.exe" "" "$INSTDIR\zeb-tty.exe" 0 SW_SHOWNORMAL "" "Terminale RTTY per radioamatori"

    WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "ZEB-TTY"
    WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "Progetto ZEB-TTY"
    WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\zeb-tty.exe,0"
    WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Disinstalla.exe"'
    WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Disinstalla.exe" /S'
    WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "Collegamento sul desktop" SecDesktop
    CreateShortcut "$DESKTOP\ZEB-TTY.lnk" "$INSTDIR\zeb-tty.exe" "" "$INSTDIR\zeb-tty.exe" 0 SW_SHOWNORMAL "" "Terminale RTTY per radioamatori"
SectionEnd

; ---- the uninstaller ----

Function un.onInit
    ; The scope of this installation: all users if the machine's key names this folder.
    ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        StrCpy $AllUsers 1
        UserInfo::GetAccountType
        Pop $1
        ${If} $1 != "admin"
            ${If} ${Silent}
                SetErrorLevel 740
                Quit
            ${EndIf}
            ExecShell "runas" "$EXEPATH" "_?=$INSTDIR"
            Quit
        ${EndIf}
        SetShellVarContext all
    ${Else}
        StrCpy $AllUsers 0
        SetShellVarContext current
    ${EndIf}
FunctionEnd

; Only what the installer put there: a file of the user's in the folder
; stays, and so does the folder then.
Section "Uninstall"
    Delete "$INSTDIR\zeb-tty.exe"
    Delete "$INSTDIR\zeb-tty-cli.exe"
    Delete "$INSTDIR\LEGGIMI.txt"
    Delete "$INSTDIR\fonts\*.ttf"
    Delete "$INSTDIR\fonts\LICENZA-*.txt"
    RMDir "$INSTDIR\fonts"
    Delete "$INSTDIR\Disinstalla.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\ZEB-TTY.lnk"
    Delete "$DESKTOP\ZEB-TTY.lnk"
    DeleteRegKey SHCTX "${UNINST_KEY}"
    DetailPrint "I tuoi dati in %APPDATA%\ZEB-TTY non sono stati cancellati."
SectionEnd
