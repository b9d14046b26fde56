// The little the program needs from the operating system.
#ifndef MORKATEL_PLATFORM_H_
#define MORKATEL_PLATFORM_H_

#include <cstdint>

// Waits for a key press, as the command interpreter's "PAUSE" does, so that
// a console window opened for the program stays visible. It waits only when
// standard input and standard output are both terminals (consoles on
// Windows), and returns at once otherwise. On Windows it runs "PAUSE" itself;
// elsewhere it prompts and reads one key.
void pause_console();

// Whether standard error is a terminal (a console window on Windows).
bool stderr_is_terminal();

// Whether the two paths name one existing file, through any spelling or
// link. False when either does not exist.
bool same_file(const char* a, const char* b);

// The size in bytes of the file at path when it is a regular file (or a link
// to one); 0 when it is anything else (a FIFO, a device, a folder) or cannot
// be examined.
std::uint64_t regular_file_size(const char* path);

#endif  // MORKATEL_PLATFORM_H_
