#pragma once
// The controller of a program's server-side module library ("<program code>S.DLL", export
// GetSvrController), as the request window calls it: by the position of its operations in the table of
// virtual operations (the destructor takes the first two places), and freed with delete.
#include "platform/variant/Variant.h"

namespace qz {

class TSvrController {
public:
    virtual ~TSvrController() = default;
    // Position 2: the message of the run just finished ("" when there is nothing to say).
    virtual WideString Finish() = 0;
    // Position 3: runs the job; the parameter array of the in-process run. Raises on failure.
    virtual void Run(const Variant& Params) = 0;
};

using TGetSvrController = TSvrController* (*)();
inline constexpr const char* GetSvrControllerName = "GetSvrController";
inline constexpr int SvrControllerFinishSlot = 2;
inline constexpr int SvrControllerRunSlot = 3;

} // namespace qz
