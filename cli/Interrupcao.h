#pragma once
// What an interrupted run (Ctrl+C, SIGTERM from a service manager) leaves behind: nothing. The
// temporary files and assembly folders still registered are removed before the program ends.
namespace corvane::cli {

// Call first in main, before any thread starts: the signals are then taken by a thread of their own,
// where removing files is safe, instead of interrupting whatever the program was doing.
void instalarLimpezaAoInterromper();

} // namespace corvane::cli
