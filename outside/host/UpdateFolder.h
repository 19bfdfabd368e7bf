#pragma once
// The module files the server offers to clients: the zip archive of a file lies in the folder "Update/"
// of the server installation (the registry's "ServerPath") as the file's name in lower case + ".zip",
// e.g. Update/rovancs.dll.zip.
#include "platform/core/Types.h"

namespace qz {

// "<server installation>/Update/"; "" when the registry names no server installation.
AnsiString UpdateFolder();

// The server's description of a file by its name: "<Modify>YYYYMMDDHHNNSS</Modify><Path>FOLDER/NAME</Path>",
// the stamp being the local time its archive was last changed; "" when there is no archive of it (or the
// name is not a plain file name).
AnsiString DescribeServerFile(const AnsiString& name);

} // namespace qz
