#pragma once
// The signals a desktop process meets, turned into what the program expects of its system:
// a request to end (SIGTERM, SIGHUP, SIGINT) closes the program's windows as the window
// manager's close would, even while a message box or the popup menu is open; a crash
// (SIGSEGV, SIGBUS, SIGABRT, SIGFPE), and every other signal whose default action ends the
// process (SIGQUIT, SIGUSR1, SIGALRM, the real-time ones, ...), still gives the desktop its
// display mode back before the process ends by it; and a closed standard output (SIGPIPE)
// is only a failed write.

namespace sdl_platform {

// Installs the handlers, once; later calls do nothing. A signal the process was started
// with ignored (nohup) stays ignored, and so does any but the seven above that was not
// left at its default action.
void InstallSignalHandling();

// A screen saver ends its hack by SIGTERM as the normal way out: from now on a request to
// end, once the program has shut down, ends the process with the program's own status
// instead of by the signal.
void EndRequestsEndNormally();

// A request to end has arrived (from the main thread's point of view).
bool TerminationRequested();

// Around the message box, whose process SDL forks: while it is open, a request to end
// takes the box away, and the box never outlives the program.
void MessageBoxOpening();
void MessageBoxClosed();

}  // namespace sdl_platform
