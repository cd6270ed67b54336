#pragma once
// Running a compile in a child process. The front end has faults of its own:
// some malformed sources crash it, and macros can expand without bound. Each
// compile therefore runs in a child process with limits on processor time and
// memory, forked from a thread with a large stack; the parent serves the
// child's include requests (includes.*), reads the result from a pipe and
// turns a crash, a limit or a silence into an error message. The child dies
// with its caller and ignores the terminal's interrupt and quit (Ctrl+C,
// Ctrl+\), which reach the whole process group: they are the caller's.
// Nothing the source does can take the calling process down or keep it
// waiting for long.

#include "gpu/hlsl/compile_request.h"

namespace hlsl {

// Runs one compile in a child process; one at a time, callers on several
// threads wait for each other.
void compileOnWorker(const CompileRequest& request, CompileResult& result);

}  // namespace hlsl
