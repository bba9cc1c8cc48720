#pragma once

// How a run of the game binary is stopped from outside: SIGINT, SIGTERM and SIGHUP end its frames so
// the game is torn down and saved in the usual order; a standard output that failed a write (a reader
// such as `head` that went away, a full disk) stops it too, as nothing it says reaches anyone.
namespace Quillmere::App {

// Before anything is read or saved: a signal from the first moment stops the run cleanly.
void InstallStopHandlers();

// The signal that asked the run to stop; 0 while none has.
int StopSignal();
// "SIGINT", "SIGTERM", "SIGHUP".
const char* SignalName(int signal);

// Standard output failed a write. The error flag stays set once a write failed.
bool OutputFailed();
// A pipe whose reader is gone reports an error to poll; a file or terminal that failed does not.
bool OutputPipeClosed();

// The game is over with `code` (everything saved, torn down and flushed): a signal from now on ends
// the process with it at once, as the signal's own code when the run ended well. Gives the code the
// process ends with, a signal that came before included.
int EndRun(int code);

} // namespace Quillmere::App
