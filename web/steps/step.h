// The runtime of the step mode, brought in with -include at the top of every
// instrumented copy of an exercise's own sources (web/steps/instrument.mjs), so
// that no line of the copy moves.
//
// Each function of the copy opens with a Frame, which joins a chain of the
// active frames for as long as the function runs, and each statement is
// preceded by step(frame, file, site, variables): file is the copy's File,
// which names its source, site the statement's number among that file's
// sites, variables a lambda that captures by reference the variables in
// scope there and hands each one to Records::add. step keeps a copy of the
// lambda in the frame (it holds only references, so a plain copy serves) and
// asks the host, through the import exercices.step, what to do, giving the
// site's number in the program's table: the host lays the tables of the
// program's files end to end, and tells once per file, through the import
// exercices.first_site, where that file's sites begin there. A copy's text
// thus depends only on its own source, and its object stays the same
// whichever program links it and whatever the other files hold. Most of the
// time the answer is 0 and the program goes on: a step then costs the copy,
// an addition and the call. When the host asks for the variables, every
// frame's lambda, outermost first, writes one record per variable into a
// buffer that the host reads during the import exercices.variables; an
// outer frame's lambda is that of the statement it is executing, the call
// that leads to the frames above it. When the host asks
// for a pause, the import exercices.pause suspends the program as a read of
// standard input does (asyncify). The variables of the whole program, those
// declared outside any function, are reported by one ProgramVariables object
// per copy, which the instrumenter appends to it.
//
// The kind of each record is chosen here, by overload resolution on the
// variable's type: a record names where the value lies in memory and how to
// read it; the host formats it only when it shows it. Nothing here formats
// text, so that the step mode adds no formatting code to a program.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <new>
#include <string_view>
#include <type_traits>

#include "web/support/host_protocol.h"

namespace exercices_steps {

// The kinds of records, as the host reads them.
enum class Kind : std::uint32_t {
    None = 0,
    Frame = 1,
    Bool = 2,
    I8 = 3,
    U8 = 4,
    I16 = 5,
    U16 = 6,
    I32 = 7,
    U32 = 8,
    I64 = 9,
    U64 = 10,
    F32 = 11,
    F64 = 12,
    Text = 13,
    CText = 14,
    Array = 15,
    Pointer = 16,
    Opaque = 17,
};

// One record: five little-endian 32-bit words, addresses in linear memory.
struct Record {
    std::uint32_t kind;
    std::uint32_t name;
    std::uint32_t address;
    std::uint32_t count;
    std::uint32_t extra;
};

// The kind of a value that the host reads directly from memory, None for
// every other type. Plain char is a signed 8-bit value in WebAssembly.
template <class T>
constexpr Kind scalarKind() {
    if constexpr (std::is_same_v<T, bool>) return Kind::Bool;
    else if constexpr (std::is_enum_v<T>) return scalarKind<std::underlying_type_t<T>>();
    else if constexpr (std::is_integral_v<T>) {
        constexpr bool sign = std::is_signed_v<T>;
        if constexpr (sizeof(T) == 1) return sign ? Kind::I8 : Kind::U8;
        else if constexpr (sizeof(T) == 2) return sign ? Kind::I16 : Kind::U16;
        else if constexpr (sizeof(T) == 4) return sign ? Kind::I32 : Kind::U32;
        else if constexpr (sizeof(T) == 8) return sign ? Kind::I64 : Kind::U64;
        else return Kind::None;
    } else if constexpr (std::is_same_v<T, float>) return Kind::F32;
    else if constexpr (std::is_same_v<T, double>) return Kind::F64;
    else return Kind::None;
}

template <class T>
concept Scalar = scalarKind<std::remove_cv_t<T>>() != Kind::None;

// A text shown as its bytes: the series-1 Chaine through its view(), and
// whatever converts to std::string_view (std::string, std::string_view, a
// struct that holds a line).
template <class T>
concept Viewable = requires(const T& text) {
    { text.view() } -> std::convertible_to<std::string_view>;
};
template <class T>
concept Text = std::is_class_v<T> && (Viewable<T> || std::is_convertible_v<const T&, std::string_view>);

// The records of one report, written into a buffer of fixed size; records
// beyond its end are left out.
class Records {
public:
    Records(Record* buffer, std::uint32_t capacity) : buffer_(buffer), capacity_(capacity) {}

    std::uint32_t count() const { return count_; }

    // Starts the variables of a frame: the function's name, or none for the
    // variables of the whole program.
    void frame(const char* function) { put(Kind::Frame, function, nullptr, 0, 0); }

    template <Scalar T>
    void add(const char* name, const T& value) {
        put(scalarKind<std::remove_cv_t<T>>(), name, &value, 1, 0);
    }

    // Arrays of scalars, by their first dimension; the element kind carries
    // the length of a second dimension, 256 times over.
    template <Scalar T, std::size_t N>
    void add(const char* name, const T (&array)[N]) {
        put(Kind::Array, name, array, N, elementKind<T>(0));
    }
    template <Scalar T, std::size_t N, std::size_t M>
    void add(const char* name, const T (&array)[N][M]) {
        put(Kind::Array, name, array, N, elementKind<T>(M));
    }

    // A character array holds a C string: the text ends at its first zero
    // byte.
    template <std::size_t N>
    void add(const char* name, const char (&text)[N]) {
        put(Kind::CText, name, text, N, 0);
    }

    template <Text T>
    void add(const char* name, const T& text) {
        std::string_view bytes;
        if constexpr (Viewable<T>) bytes = text.view();
        else bytes = text;
        put(Kind::Text, name, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    }

    // A pointer, array parameters included, which carry no length: the
    // address it holds and the kind of what it points to, None when that is
    // no scalar.
    template <class T>
    void add(const char* name, T* const& pointer) {
        put(Kind::Pointer, name, pointer, 0, static_cast<std::uint32_t>(scalarKind<std::remove_cv_t<T>>()));
    }

    // Files and streams, and every other value, are shown by a word that
    // says what they are. What a stream that writes a file holds in its
    // buffer is handed to the file first (the C library's files are flushed
    // once the report is written, step.cc), so that the host finds in the
    // file what the program has written so far; the bytes are the same, only
    // written sooner.
    void add(const char* name, std::FILE* const&) { opaque(name, "fichier"); }
    template <class C, class Traits>
    void add(const char* name, const std::basic_ifstream<C, Traits>&) {
        opaque(name, "fichier");
    }
    template <class C, class Traits>
    void add(const char* name, const std::basic_ofstream<C, Traits>& file) {
        file.rdbuf()->pubsync();
        opaque(name, "fichier");
    }
    template <class C, class Traits>
    void add(const char* name, const std::basic_fstream<C, Traits>& file) {
        file.rdbuf()->pubsync();
        opaque(name, "fichier");
    }
    template <class T>
    void add(const char* name, const T&) {
        if constexpr (std::is_array_v<T>) opaque(name, "tableau");
        else if constexpr (std::is_base_of_v<std::ios_base, T>) opaque(name, "flux");
        else if constexpr (std::is_class_v<T> || std::is_union_v<T>) opaque(name, "structure");
        else opaque(name, "valeur");
    }

private:
    template <class T>
    static std::uint32_t elementKind(std::size_t columns) {
        return static_cast<std::uint32_t>(scalarKind<std::remove_cv_t<T>>()) + 256 * static_cast<std::uint32_t>(columns);
    }

    void opaque(const char* name, const char* description) { put(Kind::Opaque, name, description, 0, 0); }
    void put(Kind kind, const char* name, const void* address, std::uint32_t count, std::uint32_t extra);

    Record* buffer_;
    std::uint32_t capacity_;
    std::uint32_t count_ = 0;
};

// The frame of one call of an instrumented function, from its entry to its
// return: the function's name and, once it has reached a statement, a copy of
// that statement's variables lambda.
class Frame {
public:
    explicit Frame(const char* function) : function_(function), caller_(innermost) { innermost = this; }
    ~Frame() { innermost = caller_; }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    template <class Variables>
    void reach(const Variables& variables) {
        static_assert(std::is_trivially_copyable_v<Variables>, "a variables lambda captures by reference only");
        static_assert(sizeof(Variables) <= sizeof variables_, "more variables in scope than a frame holds");
        ::new (static_cast<void*>(variables_)) Variables(variables);
        report_ = &reportWith<Variables>;
    }

    // Writes the records of the active frames, outermost first.
    static void reportAll(Records& records);

private:
    template <class Variables>
    static void reportWith(const void* variables, Records& records) {
        (*std::launder(static_cast<const Variables*>(variables)))(records);
    }

    static void reportChain(const Frame* frame, Records& records);

    // The frame of the function running now; each frame knows its caller's.
    static inline Frame* innermost = nullptr;

    const char* function_;
    Frame* caller_;
    void (*report_)(const void* variables, Records& records) = nullptr;
    alignas(void*) unsigned char variables_[32 * sizeof(void*)];
};

// The variables declared outside any function in one instrumented file,
// reported before the frames in the order the files' objects are built.
class ProgramVariables {
public:
    explicit ProgramVariables(void (*report)(Records& records));
    ProgramVariables(const ProgramVariables&) = delete;
    ProgramVariables& operator=(const ProgramVariables&) = delete;

    static void reportAll(Records& records);

private:
    void (*report_)(Records& records);
    ProgramVariables* next_ = nullptr;
};

// What the host answers at a step: the bits of exercices_host (report the
// variables, pause), or 0 to go on. site: the number in the program's table.
extern "C" [[clang::import_module("exercices"), clang::import_name("step")]] std::int32_t exercices_steps_step(
    std::uint32_t site);

// One instrumented file: its source's path, as the table names it, and once
// asked of the host, the number in the program's table of its first site.
// Each copy defines its own, constant-initialised, after its last line.
class File {
public:
    template <std::size_t N>
    constexpr explicit File(const char (&path)[N]) : path_(path), length_(N - 1) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The number in the program's table of the file's site numbered site.
    std::uint32_t site(std::uint32_t site) {
        if (first_ == unknown) first_ = locate();
        return first_ + site;
    }

private:
    static constexpr std::uint32_t unknown = 0xffffffff;

    std::uint32_t locate() const;

    const char* path_;
    std::uint32_t length_;
    std::uint32_t first_ = unknown;
};

// Carries out the host's answer (out of line: most steps do not need it).
void answer(std::int32_t flags);

// True while the variables are reported: a function of the copies that a
// report calls (a conversion to std::string_view) takes no steps then.
inline bool reporting = false;

template <class Variables>
inline void step(Frame& frame, File& file, std::uint32_t site, const Variables& variables) {
    frame.reach(variables);
    if (reporting) return;
    if (const std::int32_t flags = exercices_steps_step(file.site(site))) answer(flags);
}

}  // namespace exercices_steps

// The copy's File, which the instrumenter defines after the copy's last line,
// where it adds no line before those of the source.
namespace {
extern exercices_steps::File exercices_steps_file;
}
