#pragma once

// The load server's threads hand buffers of a megabyte and more to each other: a body
// read on a database session's thread goes out on a connection's and is freed there. The
// C library gives each of a process's threads, up to eight per processor, a memory arena
// of its own; a buffer goes back to the arena it came from, which soon returns it to the
// system, and the next body faults its memory in afresh. With hundreds of threads the
// server then spends more time in page faults than in its work. Fewer arenas, shared by
// the threads, keep such memory in use. Call at the start of main, before any thread.
void shareMemoryArenas();
