// Both table readers export a function named tb_init (libgaviotatb's takes a
// path list, libfathom's a path text), and a call by name from this library
// reaches whichever of the two the dynamic linker met first. Each backend
// therefore calls its reader's tb_init through the address that reader
// itself exports, found from a symbol only that reader has.
#pragma once

// The address of name as exported by the shared library holding anchor
// (searched before its own dependencies), or nullptr.
void* reader_symbol(const void* anchor, const char* name);
