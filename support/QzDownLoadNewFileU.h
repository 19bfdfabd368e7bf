#pragma once
// Keeping module files current: the update library "QzDownLoad.dll" tells whether a local file is older
// than the server's copy, downloads the copy as a zip archive and unpacks it over the local folder. The
// registry value "GoAhead" of HKEY_LOCAL_MACHINE\Software\Orvik\Halbrek switches it on ("1"); failures go
// to the download log beside the host program.
#include "platform/core/Types.h"

namespace qz {

// A line in <host program folder>/Log/Alert_<name>_<date part>.log. Never raises.
bool WriteDownloadLog(const AnsiString& name, const AnsiString& text, const AnsiString& period);

// The library the updater loads: "QzDownLoad.dll" unless a test named another (empty restores it).
const AnsiString& DownLoadLibraryName();
void SetDownLoadLibraryName(const AnsiString& name);

// The update library, loaded for the life of the object.
class TQzDownLoad : public TObject {
public:
    // Loads the library and looks up its entries; a missing library or entry leaves it empty.
    TQzDownLoad();
    ~TQzDownLoad() override;
    TQzDownLoad(const TQzDownLoad&) = delete;
    TQzDownLoad& operator=(const TQzDownLoad&) = delete;

    // True when LocalFile must be replaced by the copy stamped Modify. Raises when the entry is missing.
    bool CompareFile(const AnsiString& Modify, const AnsiString& LocalFile);
    // Fetches RemoteFile to LocalFile; false with the reason in Msg.
    bool DownloadFile(int Mode, const AnsiString& Server, const AnsiString& Tag, const AnsiString& Option,
                      const AnsiString& RemoteFile, const AnsiString& LocalFile, AnsiString& Msg);
    // Unpacks ZipFile into TargetDir; false with the reason in Msg.
    bool UnzipFile(const AnsiString& ZipFile, const AnsiString& TargetDir, AnsiString& Msg);

    AnsiString Server;

private:
    void* FHandle = nullptr;
    void* FQzDownLoadFileEx = nullptr;
    void* FUnZipFilesOrDir = nullptr;
    void* FCompareFileToDown = nullptr;
    void* FCompareFileToDownEx = nullptr;
    void* FNeedDownLoad = nullptr;
    void* FUnZipFilesList = nullptr;
    void* FUnZipFilesXML = nullptr;
    void* FGetFileList = nullptr;
};

// The registry switch; a missing key is logged and counts as off.
bool IsUpgradeEnabled();

// Brings LocalFile up to the server's copy of the folder ServerDir when it is older than Modify. True
// when the file is current afterwards (or updating is off); false with the reason in Msg, which is
// also logged. Interactive: a failed download or unpacking asks Abort or Retry.
bool DownloadNewFile(const AnsiString& Modify, const AnsiString& ServerDir, const AnsiString& LocalFile,
                     AnsiString& Msg, bool Interactive);

// As DownloadNewFile, with the stamp and the server's folder read from the server's description of the
// file: "<Modify>stamp</Modify><Path>path</Path>" or "Modify = 'stamp'" and "Path = 'path'".
bool UpdateFileFromServer(const AnsiString& FileInfo, const AnsiString& LocalFile, AnsiString& Msg,
                          bool Interactive);

} // namespace qz
