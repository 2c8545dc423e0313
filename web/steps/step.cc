// The out-of-line part of the step mode's runtime (step.h): the report of the
// variables and the pause.

#include "web/steps/step.h"

#include <cstdint>
#include <cstdio>

namespace exercices_steps {

extern "C" [[clang::import_module("exercices"), clang::import_name("variables")]] void exercices_steps_variables(
    const Record* records, std::uint32_t count);
extern "C" [[clang::import_module("exercices"), clang::import_name("pause")]] void exercices_steps_pause();
extern "C" [[clang::import_module("exercices"), clang::import_name("first_site")]] std::uint32_t exercices_steps_first_site(
    const char* path, std::uint32_t length);

namespace {

// Enough for every variable of every active frame of the exercises, with room
// to spare.
Record buffer[1024];

ProgramVariables* firstFile = nullptr;
ProgramVariables* lastFile = nullptr;

std::uint32_t address(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

void report() {
    reporting = true;
    Records records(buffer, sizeof buffer / sizeof buffer[0]);
    records.frame(nullptr);
    ProgramVariables::reportAll(records);
    Frame::reportAll(records);
    // The files written through the C library, and through the streams just
    // reported, reach the host's files before it looks at them.
    std::fflush(nullptr);
    reporting = false;
    exercices_steps_variables(buffer, records.count());
}

}  // namespace

void Records::put(Kind kind, const char* name, const void* where, std::uint32_t count, std::uint32_t extra) {
    if (count_ == capacity_) return;
    buffer_[count_++] = {static_cast<std::uint32_t>(kind), address(name), address(where), count, extra};
}

// Frames are chained from the innermost out; the records go outermost first.
// A function that a report calls pushes its frame above the chain and takes
// it off again, which leaves the frames below it as they were.
void Frame::reportAll(Records& records) { reportChain(innermost, records); }

void Frame::reportChain(const Frame* frame, Records& records) {
    if (frame == nullptr) return;
    reportChain(frame->caller_, records);
    records.frame(frame->function_);
    if (frame->report_ != nullptr) frame->report_(frame->variables_, records);
}

ProgramVariables::ProgramVariables(void (*report)(Records& records)) : report_(report) {
    (lastFile != nullptr ? lastFile->next_ : firstFile) = this;
    lastFile = this;
}

void ProgramVariables::reportAll(Records& records) {
    for (const ProgramVariables* file = firstFile; file != nullptr; file = file->next_) file->report_(records);
}

std::uint32_t File::locate() const { return exercices_steps_first_site(path_, length_); }

void answer(std::int32_t flags) {
    if ((flags & exercices_host::stepReport) != 0) report();
    if ((flags & exercices_host::stepPause) != 0) exercices_steps_pause();
}

}  // namespace exercices_steps
