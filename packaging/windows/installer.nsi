; The Windows installer, for a school's admin: one per-machine install under Program Files, a Start
; menu shortcut for every user, an entry in Apps & features; /S installs and removes silently, and
; a newer installer replaces an older install in place. One 32-bit installer for 32-bit and 64-bit
; Windows, which installs the program of the Windows it runs on. makensis defines EXE32 and EXE64
; (the two programs), ICON, VERSION, VERSION4 (four numbers), PUBLISHER and OUTFILE
; (packaging/windows/CMakeLists.txt); without EXE64, the installer is one of the 32-bit program
; alone, for every Windows, as the tests' earlier install of the other kind.
Unicode true
Target x86-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true
; The installed files get the time of installing: no build's time stamp in the installer.
SetDateSave off

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "Тест: единицы измерения информации"
; A colon cannot be part of a Windows file name.
!define SHORTCUT "$SMPROGRAMS\Тест — единицы измерения информации.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\InformationUnitsTest"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; No InstallDir: .onInit chooses the folder where /D= has not.

; "64" where this is a 64-bit Windows and the installer carries the 64-bit program: that program,
; the 64-bit Program Files and the 64-bit registry. A 32-bit program sees the 32-bit ones unless
; it asks (SetRegView 64), and on a 32-bit Windows, which has no other, asking writes nothing.
Var Bits

VIProductVersion ${VERSION4}
VIFileVersion ${VERSION4}
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы «${PRODUCT}»"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© ${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\informatics-test.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

!macro RequireAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Установка для всех пользователей требует прав администратора." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  SetShellVarContext all
  StrCpy $Bits 32
!ifdef EXE64
  ${If} ${RunningX64}
    StrCpy $Bits 64
    SetRegView 64
  ${EndIf}
!endif
!macroend

; Windows can neither replace nor delete a program that runs, and a pupil may have left it open:
; until it is closed, the install or removal waits, or without a window (/S) ends with
; ERROR_SHARING_VIOLATION instead of leaving the old program behind as though it had worked.
!macro RequireProgramClosed
  ${DoWhile} ${FileExists} "$INSTDIR\informatics-test.exe"
    ClearErrors
    FileOpen $0 "$INSTDIR\informatics-test.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Программа «${PRODUCT}» открыта. Закройте её и нажмите «Повтор»." /SD IDCANCEL IDRETRY`
      SetErrorLevel 32
      Quit
    ${EndIf}
  ${Loop}
!macroend

Function .onInit
  !insertmacro RequireAdmin
  ; Where an earlier version went, the newer one goes too: also one of the other kind, which a
  ; 64-bit Windows keeps in the other registry view.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
  ${AndIf} $Bits == 64
    SetRegView 32
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
    SetRegView 64
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} $Bits == 64
      StrCpy $INSTDIR "$PROGRAMFILES64\Information Units Test"
    ${Else}
      StrCpy $INSTDIR "$PROGRAMFILES\Information Units Test"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro RequireAdmin
FunctionEnd

Section
  !insertmacro RequireProgramClosed
  SetOutPath "$INSTDIR"
!ifdef EXE64
  ${If} $Bits == 64
    File "/oname=informatics-test.exe" "${EXE64}"
    ; An install of the 32-bit program replaced in place: its entry goes, this one takes its place.
    SetRegView 32
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    SetRegView 64
  ${Else}
    File "/oname=informatics-test.exe" "${EXE32}"
  ${EndIf}
!else
  File "/oname=informatics-test.exe" "${EXE32}"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\informatics-test.exe" "" \
    "$INSTDIR\informatics-test.exe" 0 SW_SHOWNORMAL "" "Тест по информатике: единицы измерения информации"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\informatics-test.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; A deployment tool waits for the command it runs and reads its status. Started plainly, the
  ; uninstaller goes on as a copy of itself and ends at once with 0; _?= runs it in place, to the end.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there: anything else in the folder stays, and so does the folder.
Section Uninstall
  !insertmacro RequireProgramClosed
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\informatics-test.exe"
  ; Run in place (_?=), the uninstaller cannot delete itself: it and then its folder go at the next
  ; start of Windows.
  Delete /REBOOTOK "$INSTDIR\uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Run plainly, it runs as a copy of itself in a temporary folder, which NSIS has deleted at the
  ; next start of Windows, the folder first, while it still holds the copy: it goes after it too.
  ${If} $EXEDIR != $INSTDIR
    RMDir /REBOOTOK "$EXEDIR"
  ${EndIf}
SectionEnd
