// What the series-1 console layer asks of the system it runs on. Each host
// answers in its own file, which the build picks: console/host.cc for Linux,
// web/support/wasi_console.cc for a WebAssembly program.
#pragma once

// The command line: how many words, the program name first, and the words.
struct CommandLine {
    int count = 0;
    char** words = nullptr;
};

CommandLine commandLine();

// Makes a write to a pipe whose reader has gone away fail like any other
// failing write, instead of ending the process with a signal. Called before
// each write request; the first call does the work.
void ignoreBrokenPipes();
