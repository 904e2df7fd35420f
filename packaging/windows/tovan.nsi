; The per-user installer for Windows: Tovan.exe, TovanStation.exe,
; tovan-cli.exe and the two read-me files, as the zip holds them, in the
; user's own programs folder, where the programs may write their .ini files
; beside themselves. No administrator rights; Start-menu entries and an
; uninstall entry for this user. /S installs and uninstalls silently. The
; uninstaller leaves the user's .ini files, and the folder with them.
;
; makensis -DVERSION=x.y.z -DBUILD=<the Windows build folder> -DOUTFILE=<path>
; A 64-bit installer, as the programs are: it runs wherever they do (also
; under a Wine without its 32-bit part).
Target amd64-unicode
!ifndef VERSION | BUILD | OUTFILE
  !error "VERSION, BUILD and OUTFILE must be defined"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovan"
!define MENU_FOLDER "$SMPROGRAMS\Tovan"

Name "Tovan ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Tovan"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

LoadLanguageFile "${NSISDIR}\Contrib\Language files\Japanese.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${BUILD}/ui/Tovan.exe"
  File "${BUILD}/ui/station/TovanStation.exe"
  File "${BUILD}/cli/tovan-cli.exe"
  File "${BUILD}/packaging/windows/readme-ja.txt"
  File "${BUILD}/packaging/windows/readme-en.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\Tovan.lnk" "$INSTDIR\Tovan.exe"
  CreateShortcut "${MENU_FOLDER}\TovanStation.lnk" "$INSTDIR\TovanStation.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tovan ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tovan.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstall entry goes last: once it is gone, everything else is.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\Tovan.exe"
  Delete "$INSTDIR\TovanStation.exe"
  Delete "$INSTDIR\tovan-cli.exe"
  Delete "$INSTDIR\readme-ja.txt"
  Delete "$INSTDIR\readme-en.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: the user's Tovan.ini and TovanStation.ini stay.
  RMDir "$INSTDIR"

  Delete "${MENU_FOLDER}\Tovan.lnk"
  Delete "${MENU_FOLDER}\TovanStation.lnk"
  RMDir "${MENU_FOLDER}"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
