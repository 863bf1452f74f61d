#ifndef FILEACCESS_H
#define FILEACCESS_H

// Whole-file reads and writes of the files a user names. A read takes only a regular file and
// never waits on one; a write never leaves an old file cut short.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

enum class FileRead { READ, NOT_OPENED, NOT_REGULAR, TOO_LARGE, FAILED };

// The whole file into bytes when it is a regular file of at most maxBytes. A directory, device
// or FIFO is refused before a byte is read; opening a FIFO does not wait for its writer.
FileRead readRegularFile(const std::string& path, size_t maxBytes, std::string& bytes);

// Writes the file anew through writeContent, which answers whether all of it went out: into a new
// file beside it, which takes the name (and the old file's owner, group and permissions) only
// once it is whole and on disk. Where the owner, the group or a set-ID bit cannot be given, the
// save goes on, and once the new file has the name the library's report says what it lacks. On
// any failure the old file is as it was and nothing is left beside it; so too when a signal ends
// the process meanwhile, if its handler removes TemporaryFile::pendingName(). A name of something
// other than a regular file (a device such as /dev/null) is written in place.
bool replaceFile(const std::string& path, const std::function<bool(FILE*)>& writeContent);

#endif
