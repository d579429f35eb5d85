; The installer of Quorvel: puts in_quorvel.dll and its companion gen_quorvel.dll into the
; Plugins folder of the player folder the user chooses, with an uninstaller beside them
; and an entry among the installed programs. The uninstaller removes those and leaves the
; user's settings file, Plugins\in_quorvel.ini, where it is.
;
; The uninstaller is a small program of its own (installer/uninstaller.cpp) that does its
; work in its own process, so that `uninstall_quorvel.exe /S` returns when everything is
; gone (an NSIS uninstaller hands its work to a copy of itself and returns at once).
;
; installer/CMakeLists.txt defines VERSION (0.57c), FILE_VERSION (0.57.3.0), PLUGIN and
; COMPANION (the DLLs as built), UNINSTALLER_FILE (the uninstaller as built), LICENSE_FILE
; and OUTPUT.
;
; Silent use: setup.exe /S /D=C:\Path\To\Winamp, and uninstall_quorvel.exe /S. A silent
; install into a folder without winamp.exe writes nothing and exits with code 2.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"
!define PLAYER_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp"
!define UNINSTALLER "uninstall_quorvel.exe"
!define PUBLISHER "The Quorvel developers"

Name "Quorvel ${VERSION}"
OutFile "${OUTPUT}"
BrandingText "Quorvel ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
FileErrorText "Cannot write $\r$\n$\r$\n$0$\r$\n$\r$\nIf Winamp is running, close it and press Retry."

VIProductVersion ${FILE_VERSION}
VIFileVersion ${FILE_VERSION}
VIAddVersionKey /LANG=1033 ProductName "Quorvel"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 FileDescription "Quorvel ${VERSION} setup"
VIAddVersionKey /LANG=1033 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1033 LegalCopyright "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs Quorvel ${VERSION}, the Winamp input plug-in that makes every track of a CUE sheet a playlist entry of its own.$\r$\n$\r$\nPlease close Winamp before you continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose the folder of your Winamp player: the folder that holds winamp.exe. Quorvel goes into its Plugins folder."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE check_player_folder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Quorvel is in the Plugins folder of $INSTDIR.$\r$\n$\r$\nStart Winamp and open its preferences: Quorvel's options are under Plug-ins, Input."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

Function .onInit
  Call propose_folder
  ; Nobody is there to be asked: a folder without the player is refused.
  ${If} ${Silent}
  ${AndIfNot} ${FileExists} "$INSTDIR\winamp.exe"
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

; The folder the player recorded when it was installed, or the usual one. A folder given
; with /D is kept as it is.
Function propose_folder
  ${If} $INSTDIR != ""
    Return
  ${EndIf}
  ReadRegStr $0 HKCU "Software\Winamp" ""
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\*.*"
    StrCpy $INSTDIR $0
    Return
  ${EndIf}
  ReadRegStr $0 HKLM "${PLAYER_UNINSTALL_KEY}" "UninstallString"
  ${If} $0 != ""
    ; The player's uninstaller, quoted or not; its folder is the player's.
    StrCpy $1 $0 1
    ${If} $1 == '"'
      StrCpy $0 $0 "" 1
      StrCpy $1 0
      ${Do}
        StrCpy $2 $0 1 $1
        ${IfThen} $2 == '"' ${|} ${ExitDo} ${|}
        ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
        IntOp $1 $1 + 1
      ${Loop}
      StrCpy $0 $0 $1
    ${EndIf}
    ${GetParent} $0 $0
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\*.*"
      StrCpy $INSTDIR $0
      Return
    ${EndIf}
  ${EndIf}
  StrCpy $INSTDIR "$PROGRAMFILES\Winamp"
FunctionEnd

; A folder without winamp.exe may still be the right one (a renamed or portable player):
; the user is warned and decides.
Function check_player_folder
  ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "There is no winamp.exe in$\r$\n$INSTDIR$\r$\n$\r$\nInstall Quorvel into this folder all the same?" /SD IDYES IDYES +2
    Abort
  ${EndIf}
FunctionEnd

Section "Quorvel"
  ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
    DetailPrint "Warning: there is no winamp.exe in $INSTDIR"
  ${EndIf}
  SetOutPath "$INSTDIR\Plugins"
  File "${PLUGIN}"
  File "${COMPANION}"
  File "/oname=${UNINSTALLER}" "${UNINSTALLER_FILE}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quorvel ${VERSION} (Winamp plug-in)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\Plugins"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Plugins\${UNINSTALLER}",0'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR\Plugins" "/M=in_quorvel.dll /S=0K /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR\Plugins" "/M=gen_quorvel.dll /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd
