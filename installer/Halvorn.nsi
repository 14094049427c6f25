; The Halvorn installer: a per-user install without administrator rights.
; Made by makensis from the build (installer/CMakeLists.txt), which names
; the program, its version, the icon, the target and the output file:
;   makensis -DHALVORN_EXE=... -DHALVORN_VERSION=1.2.3 -DHALVORN_ICON=...
;            -DHALVORN_TARGET=x86-unicode -DHALVORN_OUTFILE=... Halvorn.nsi
; The settings (HKCU\Software\Orvane\Halvorn) belong to the user: neither
; installing nor uninstalling touches them.

!ifndef HALVORN_EXE | HALVORN_VERSION | HALVORN_ICON | HALVORN_TARGET | HALVORN_OUTFILE
  !error "Give HALVORN_EXE, HALVORN_VERSION, HALVORN_ICON, HALVORN_TARGET and HALVORN_OUTFILE"
!endif

; The program's version resource must carry the version the installer is
; named after.
!getdllversion "${HALVORN_EXE}" ProgramVersion_
!if "${ProgramVersion_1}.${ProgramVersion_2}.${ProgramVersion_3}" != "${HALVORN_VERSION}"
  !error "Halvorn.exe is version ${ProgramVersion_1}.${ProgramVersion_2}.${ProgramVersion_3}, not ${HALVORN_VERSION}"
!endif

Unicode true
Target ${HALVORN_TARGET}
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Halvorn"
!define PUBLISHER "Orvane"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvorn"
; Every form of the program has this window class; the tray form is the one
; without child windows.
!define FORM_CLASS "HalvornForm"

Name "${PRODUCT}"
OutFile "${HALVORN_OUTFILE}"
; The user's own programs folder; a later install goes where the first went.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${HALVORN_VERSION}"

VIProductVersion "${ProgramVersion_1}.${ProgramVersion_2}.${ProgramVersion_3}.${ProgramVersion_4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "FileVersion" "${HALVORN_VERSION}"
VIAddVersionKey "ProductVersion" "${HALVORN_VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${HALVORN_ICON}"
!define MUI_UNICON "${HALVORN_ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Halvorn.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Halvorn now"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; 1 when a running Halvorn was closed for the install; the new one is then
; started at its end.
Var WasRunning

; Closes every running Halvorn politely: WM_CLOSE to its tray form ends it
; as its Exit item does (the icon goes, the settings stay as saved). Waits,
; a bounded while, until the window is gone.
!macro DEFINE_CLOSE_RUNNING_HALVORN un
Function ${un}CloseRunningHalvorn
  Push $0
  Push $1
  Push $2
  StrCpy $WasRunning 0
  StrCpy $2 0
  find:
    StrCpy $0 0
  next_form:
    FindWindow $0 "${FORM_CLASS}" "" 0 $0
    StrCmp $0 0 done
    FindWindow $1 "" "" $0
    StrCmp $1 0 0 next_form
    StrCpy $WasRunning 1
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    StrCpy $1 0
  wait:
    IsWindow $0 0 find
    IntOp $1 $1 + 1
    IntCmp $1 100 0 0 find
    Sleep 100
    Goto wait
  done:
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_RUNNING_HALVORN ""
!insertmacro DEFINE_CLOSE_RUNNING_HALVORN "un."

; Deletes the program's file, trying again a bounded while: a program that
; has just closed its windows may still hold its file for a moment.
!macro DELETE_PROGRAM_PATIENTLY
  Push $0
  StrCpy $0 0
  delete_program:
    Delete "$INSTDIR\Halvorn.exe"
    IfFileExists "$INSTDIR\Halvorn.exe" 0 program_deleted
    IntOp $0 $0 + 1
    IntCmp $0 100 program_deleted
    Sleep 100
    Goto delete_program
  program_deleted:
  Pop $0
!macroend

Section "Halvorn" SecProgram
  SectionIn RO
  Call CloseRunningHalvorn
  SetOutPath "$INSTDIR"
  !insertmacro DELETE_PROGRAM_PATIENTLY
  File "/oname=Halvorn.exe" "${HALVORN_EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Halvorn.exe" "" "$INSTDIR\Halvorn.exe" 0
  ; The next section writes it again when it is chosen.
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${HALVORN_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Halvorn.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "VersionMajor" ${ProgramVersion_1}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "VersionMinor" ${ProgramVersion_2}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Start Halvorn when I sign in" SecStartAtSignIn
  WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\Halvorn.exe"'
SectionEnd

Section "-Start again"
  ; A Halvorn closed for the install is started again, from here.
  StrCmp $WasRunning 1 0 +2
  Exec '"$INSTDIR\Halvorn.exe"'
SectionEnd

Function .onInit
  StrCpy $WasRunning 0
FunctionEnd

; The finish page offers to start the program only when the install has
; not started it already: a second one would bring a second icon.
Function FinishPageShow
  StrCmp $WasRunning 1 0 +3
  SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
  ShowWindow $mui.FinishPage.Run ${SW_HIDE}
FunctionEnd

Section "Uninstall"
  Call un.CloseRunningHalvorn
  !insertmacro DELETE_PROGRAM_PATIENTLY
  Delete "$INSTDIR\Uninstall.exe"
  ; Only an empty folder goes: anything the user put there stays.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
