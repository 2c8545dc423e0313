// The series-1 run-time error end.
#pragma once

// Writes "Run time error  <numero> at 0x00000000" and a line feed on standard
// output, after anything still pending there, then the trace line
// "  0x00000000" on standard error, and ends the process with numero as its
// exit status. The addresses are zeros: the report names no code address.
[[noreturn]] void runError(int numero);
