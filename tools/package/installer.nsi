; The Windows installer: puts the plug-ins' bundles, the generator's and the reader's, into the
; system's common VST3 folder, where every host looks, and registers an uninstaller that
; removes exactly those.
;   makensis -DVERSION=X.Y.Z -DBUNDLE=DIR -DREADER_BUNDLE=DIR -DOUTFILE=FILE installer.nsi
; A silent install (/S) replaces an older one in place. The installer is a 64-bit program
; itself, as the plug-in is: a 32-bit Windows refuses to start it, saying that it cannot run
; on that computer.
Target amd64-unicode
SetCompressor /SOLID lzma
; No file times go into the installer, so that it depends on the files' contents alone.
SetDateSave off

!include "FileFunc.nsh"

!define PRODUCT "MirelkaTimecode"
!define READER "MirelkaTimecode Reader"
!define PUBLISHER "Mirelka"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\${PRODUCT}"
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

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

Section "${PRODUCT}"
    ; An older bundle goes whole, so that none of its files outlives it.
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    SetOutPath "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    File /r "${BUNDLE}\*"
    RMDir /r "$COMMONFILES64\VST3\${READER}.vst3"
    SetOutPath "$COMMONFILES64\VST3\${READER}.vst3"
    File /r "${READER_BUNDLE}\*"

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ${GetSize} "$COMMONFILES64\VST3\${PRODUCT}.vst3" "/S=0K" $0 $1 $2
    ${GetSize} "$COMMONFILES64\VST3\${READER}.vst3" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    RMDir /r "$COMMONFILES64\VST3\${READER}.vst3"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
