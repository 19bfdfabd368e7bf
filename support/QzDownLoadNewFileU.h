#pragma once
// Updating module files from the server: its alert log, which lives beside the host program, and the
// check that a module file is current.
#include "platform/core/Types.h"

namespace qz {

// A line in <host program folder>/Log/Alert_<name>_<date part>.log. Never raises.
bool WriteDownloadLog(const AnsiString& name, const AnsiString& text, const AnsiString& period);

// Brings LocalFile up to the server's copy that FileInfo describes; true when it is current. Until the
// download service exists every file counts as current.
bool UpdateFileFromServer(const AnsiString& FileInfo, const AnsiString& LocalFile, AnsiString& Msg,
                          bool Interactive);

} // namespace qz
