#pragma once
// A run of a job in a worker process of its own (qzjobrun), so that a run that crashes or hangs cannot
// take the server with it. The parameter array goes to the worker in a file; the controller's message
// comes back in another.
#include "platform/core/Types.h"
#include "platform/variant/Variant.h"

#include <chrono>
#include <memory>
#include <sys/types.h>

namespace qz {

class TJobWorker {
public:
    // Starts program (qzjobrun) on the library with the parameter array; raises Exception when it
    // cannot be started.
    TJobWorker(const AnsiString& program, const AnsiString& library, const Variant& params,
               std::chrono::seconds timeLimit);
    ~TJobWorker(); // kills a worker still running and removes its files
    TJobWorker(const TJobWorker&) = delete;
    TJobWorker& operator=(const TJobWorker&) = delete;

    // True once the worker has ended (killed when past its time limit); then Succeeded and Message.
    bool Poll();
    // Ends the worker at once; the run failed with reason.
    void Kill(const AnsiString& reason);
    bool Succeeded() const { return succeeded_; }
    const AnsiString& Message() const { return message_; }

private:
    void Ended(int status);

    pid_t pid_ = -1;
    AnsiString paramsFile_, resultFile_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::seconds timeLimit_;
    bool succeeded_ = false;
    AnsiString message_;
};

// The worker program: QZ_JOBRUN, else qzjobrun beside the running program, else in the folder of the
// server library or the bin/ folder beside it. "" when none is found.
AnsiString FindWorkerProgram();

} // namespace qz
