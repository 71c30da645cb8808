; The Windows installer: the programs, the client library of the shared
; repository (libpq and OpenSSL's DLLs), the event catalogues, the translations,
; the driver packages and the driver launcher, a Start-menu folder and an
; uninstaller. Built by make-installer.sh (makensis -DVERSION -DRUNDIR -DOUTFILE).
; A 64-bit installer for the 64-bit program: it also runs where only wine64 is.
Target amd64-unicode
SetCompressor /SOLID lzma

!define APPKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velyra"

Name "Velyra ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velyra"
RequestExecutionLevel admin
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Velyra"
  SetOutPath "$INSTDIR"
  File "${RUNDIR}/velyra.exe"
  File "${RUNDIR}/velyra-cli.exe"
  File "${RUNDIR}/driver-launcher.exe"
  File "${RUNDIR}/libpq.dll"
  File "${RUNDIR}/libssl-3-x64.dll"
  File "${RUNDIR}/libcrypto-3-x64.dll"
  File "${RUNDIR}/README.md"
  File /r "${RUNDIR}/ZelOptions"
  File /r "${RUNDIR}/Languages"
  File /r "${RUNDIR}/Drivers"
  File /r "${RUNDIR}/Licences"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Velyra"
  CreateShortcut "$SMPROGRAMS\Velyra\Velyra.lnk" "$INSTDIR\velyra.exe"
  CreateShortcut "$SMPROGRAMS\Velyra\Velyra demo.lnk" "$INSTDIR\velyra.exe" "--demo"
  CreateShortcut "$SMPROGRAMS\Velyra\Install the device drivers.lnk" "$INSTDIR\driver-launcher.exe"
  CreateShortcut "$SMPROGRAMS\Velyra\Uninstall Velyra.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${APPKEY}" "DisplayName" "Velyra"
  WriteRegStr HKLM "${APPKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${APPKEY}" "Publisher" "Velyra"
  WriteRegStr HKLM "${APPKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${APPKEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${APPKEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${APPKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${APPKEY}" "NoRepair" 1
SectionEnd

; The users' own files live in %LOCALAPPDATA%\Velyra and stay.
Section "Uninstall"
  Delete "$INSTDIR\velyra.exe"
  Delete "$INSTDIR\velyra-cli.exe"
  Delete "$INSTDIR\driver-launcher.exe"
  Delete "$INSTDIR\libpq.dll"
  Delete "$INSTDIR\libssl-3-x64.dll"
  Delete "$INSTDIR\libcrypto-3-x64.dll"
  Delete "$INSTDIR\README.md"
  RMDir /r "$INSTDIR\ZelOptions"
  RMDir /r "$INSTDIR\Languages"
  RMDir /r "$INSTDIR\Drivers"
  RMDir /r "$INSTDIR\Licences"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  SetShellVarContext all
  Delete "$SMPROGRAMS\Velyra\Velyra.lnk"
  Delete "$SMPROGRAMS\Velyra\Velyra demo.lnk"
  Delete "$SMPROGRAMS\Velyra\Install the device drivers.lnk"
  Delete "$SMPROGRAMS\Velyra\Uninstall Velyra.lnk"
  RMDir "$SMPROGRAMS\Velyra"
  DeleteRegKey HKLM "${APPKEY}"
SectionEnd
