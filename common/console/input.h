// Series-1 console input. Standard input has a 128-byte buffer; when every
// buffered byte has been taken and another is needed, one read request of up
// to 128 bytes refills it. That is the only place a program waits. Bytes read
// ahead (a second line, piped input) stay for the next read. End of input (or
// a failed read) leaves the buffer empty for the rest of the run: no read
// request follows it, and every read then ends at once.
#pragma once

#include "common/chaine.h"

// The bytes up to the next line feed, which stays unread; the first 255 are
// kept, the rest dropped. A carriage return just before the line feed (or the
// end of input) is not kept. At end of input: the empty text, at once.
Chaine readLine();

// Takes the bytes up to and including the next line feed (waiting for input
// when nothing is buffered); does nothing more at end of input.
void skipLine();

// Skips blanks, tabs and line ends (an empty line keeps it waiting), takes a
// number ([sign] digits [. digits] [E [sign] digits]) and leaves the byte that
// stopped it unread: '12,5' yields 12 and leaves ',5'. At end of input the
// token so far is converted. A token that is not a number ('abc', '-', '12.',
// nothing before end of input) ends the program with run-time error 106.
double readReal();
