// One memory map of each SQLite database file for the whole process.
//
// After any commit, by whichever connection, every other connection to the
// file drops its whole page cache at its next read, and reads each page it
// needs again. With one writer committing a view on every movie page, each
// page thread read its pages again with a system call apiece, a quarter of
// the search page's time under load. SQLite's own memory map does not
// help: it maps the file once for every connection and drops that map
// whole at the same moment, so the pages were faulted in again instead, and
// each map counted again in resident memory.
//
// UseSharedFileMaps() makes a VFS over SQLite's own the process's default.
// It differs in one thing: a database file is read through one read-only
// map of it (MAP_SHARED, so it shows the file as every connection and
// process writes it), shared by every connection of the process on that
// file. A connection whose mmap_size reaches a page reads it in place; the
// others copy it from the map, without a system call. Dropping the map at a
// commit costs nothing: it is made when the first connection opens the file
// and let go when the last one closes it. A read past the file's end, or
// past what the map reaches, is a plain read; the log and the other files
// beside the database are read plainly.
//
// A read through the map must never go past the file's end, which would
// fault. The size is known from the file at its opening, from this
// process's writes, and measured again whenever a read lock is taken or a
// read would go past the size known. Only a connection with the write lock
// may make the file shorter, and none can while a read lock is held; in
// WAL mode, where a connection keeps its read lock, a checkpoint cuts the
// file short only to a length that every reader's snapshot lies within.
// A file cut short by other means (not through SQLite) while it is open
// faults, as with SQLite's own memory map.
//
// The descriptor a map is made from stays open until the last connection on
// the file has closed: closing any descriptor of a file drops every POSIX
// lock the process holds on it, SQLite's included.
#ifndef ZELVO_PLATFORM_SHARED_FILE_MAP_H_
#define ZELVO_PLATFORM_SHARED_FILE_MAP_H_

namespace zelvo {

// Registers the VFS as the process's default, once; later calls do nothing.
// Connections opened before the first call keep SQLite's own VFS, and
// nothing counts them: call it before any connection opens. Throws
// std::runtime_error when SQLite refuses it.
void UseSharedFileMaps();

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_SHARED_FILE_MAP_H_
