; The installer of the Windows build: a 64-bit NSIS installer that puts the player into
; Program Files, gives it a Start menu entry, offers it under "Open with" for MP3, WAV, MIDI
; and RMI files, and leaves an uninstaller that takes all of it away again. `/S` installs
; and uninstalls silently. makensis gets the files from the build:
;   -DPROGRAM=<QuilbyMP3Player.exe> [-DENGINE=<the engine DLL>] -DOUTFILE=<setup.exe> -DVERSION=<x.y>
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define NAME "Quilby MP3 Player"
!define EXE "QuilbyMP3Player.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuilbyMP3Player"
!define APPLICATION_KEY "Software\Classes\Applications\${EXE}"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; "Open with" for one extension: the program is listed among the extension's programs.
!macro OpenWith EXT
  WriteRegStr HKLM "Software\Classes\${EXT}\OpenWithList\${EXE}" "" ""
  WriteRegStr HKLM "${APPLICATION_KEY}\SupportedTypes" "${EXT}" ""
!macroend
!macro NoLongerOpenWith EXT
  DeleteRegKey HKLM "Software\Classes\${EXT}\OpenWithList\${EXE}"
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}\OpenWithList"
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXT}"
!macroend

; A file that a process still ending holds (the uninstaller that started this copy of
; itself, the player closing) is deleted once it is free, for up to ten seconds.
!macro DeleteWhenFree FILE
  StrCpy $0 0
  Delete "${FILE}"
  IfFileExists "${FILE}" 0 +4
  IntOp $0 $0 + 1
  Sleep 250
  IntCmp $0 40 0 -4 0
!macroend

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "/oname=${EXE}" "${PROGRAM}"
  !ifdef ENGINE
    File "${ENGINE}"
  !endif
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE}"

  ; A file opened with the player joins its playlist, ticked (in the running copy, if any).
  WriteRegStr HKLM "${APPLICATION_KEY}" "FriendlyAppName" "${NAME}"
  WriteRegStr HKLM "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  !insertmacro OpenWith ".mp3"
  !insertmacro OpenWith ".wav"
  !insertmacro OpenWith ".mid"
  !insertmacro OpenWith ".rmi"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  !insertmacro NoLongerOpenWith ".mp3"
  !insertmacro NoLongerOpenWith ".wav"
  !insertmacro NoLongerOpenWith ".mid"
  !insertmacro NoLongerOpenWith ".rmi"
  DeleteRegKey HKLM "${APPLICATION_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro DeleteWhenFree "$INSTDIR\${EXE}"
  !ifdef ENGINE
    !insertmacro DeleteWhenFree "$INSTDIR\${ENGINE_NAME}"
  !endif
  !insertmacro DeleteWhenFree "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
