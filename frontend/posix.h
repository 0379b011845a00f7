// The operating-system side of the command loop: standard input read with
// read() as far as poll() says there is something, and assembled into lines
// in a buffer of this module. A partial line stays in the buffer until its
// end arrives, so that a search that polls the input never waits for the
// rest of a line; only complete lines are handed out.
//
// Data: one buffer of input_buffer_size bytes holding the characters not
// yet handed out (complete lines first, at most one partial line at the
// end), and whether the input has ended or failed. Invariant: a complete
// line is the characters up to a newline, or input_line_max characters
// without one (a longer line arrives as several), or at the end of input
// the characters left without a final newline.
#pragma once

// Characters of the longest line handed out; the caller's line buffer
// holds one more for the terminating zero.
constexpr int input_line_max = 65535;

// True when input_read_line would not wait: a complete line is there, or
// the input has ended or failed (so that the read reports it). Takes in
// whatever standard input has ready without waiting for more.
bool input_available();

// The next line, its newline removed, into line (size bytes, at least
// input_line_max + 1), waiting for it if need be. False at the end of
// input once every line was handed out. A read error is fatal, after the
// complete lines read before it.
bool input_read_line(char* line, int size);

// Whether a complete line equal to text waits in the buffer; nothing is
// taken from it.
bool input_line_waiting(const char* text);
