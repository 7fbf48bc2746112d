// The print operations over one buffered writer on standard output.
//
// Output is flushed at every newline when standard output is a terminal, so a
// slow run shows its lines as they come, and in large blocks otherwise. After
// the first failed write nothing more is written; flushOutput tells the
// caller what failed so the run can say so and end unsuccessfully.
#pragma once

#include <initializer_list>
#include <string_view>

// print: the operands one after the other (all are strings, so nothing goes
// between them).
void print(std::initializer_list<std::string_view> operands);

// print-line: the operands with one space between each two, then a newline.
void printLine(std::initializer_list<std::string_view> operands = {});

// formatted print: every "%s" and "%d" of format replaced by the next operand
// (callers give integers as their decimal text); every other byte copied.
void printFormat(std::string_view format, std::initializer_list<std::string_view> operands);

// Writes whatever is buffered. Returns 0, or the errno of the first failed
// write of the run.
int flushOutput();

// Direct write of text to standard error, unbuffered.
void writeError(std::string_view text);

// Test hooks: send output to another descriptor (terminal says whether to
// flush at every newline), drop whatever is buffered and clear the error.
void resetOutputForTest(int fd, bool terminal);
