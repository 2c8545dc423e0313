// Builds a program that a student has changed, as the site's build builds the
// shipped ones: each unit compiled by clang for WebAssembly, linked with the
// shared routines of common/ and the host's support object, then made
// resumable by binaryen's asyncify pass (runner.js says why). It runs where
// the compiler runs, in the compiler's Worker (compiler-worker.js) or under
// Node, and is handed the tools, so that it needs neither.
//
// The shared routines are compiled once per Worker, on the first build, into
// a library from which the link takes what the program calls, as it does
// from the build's libcommon.a.

// The flags of the web build: C++20, optimized, warnings on, no fused
// floating-point operations (the series-1 reals depend on every rounding),
// no exceptions (the C++ library of WASI has none), sources including the
// shared headers by their path from the top of the tree.
export const compileFlags = [
  "--target=wasm32-wasip1",
  "-std=c++20",
  "-O3",
  "-DNDEBUG",
  "-Wall",
  "-Wextra",
  "-Wpedantic",
  "-ffp-contract=off",
  "-fno-exceptions",
  "-fno-color-diagnostics",
  "-I.",
];
// The host's wrappers of the read and write requests, and the buffer of the
// saved call stack (web/support/wasi_host.cc).
const linkFlags = [
  "--target=wasm32-wasip1",
  "-Wl,--wrap=__wasi_fd_read",
  "-Wl,--wrap=__wasi_fd_write",
  "-Wl,--export=exercices_asyncify_data",
];
const HOST = "web/support/wasi_host.cc";

// A file tree as the compiler takes it: nested objects, files as bytes.
function tree(files) {
  const root = {};
  for (const [name, bytes] of Object.entries(files)) {
    const parts = name.split("/");
    let folder = root;
    for (const part of parts.slice(0, -1)) folder = folder[part] ??= {};
    folder[parts.at(-1)] = bytes;
  }
  return root;
}

const objectName = (source) => source.replace(/\//g, "_").replace(/\.cc$/, ".o");

export class Builder {
  // tools: { runClang, runLLVM, binaryen }; shared: the files of common/,
  // with the WebAssembly host's console (web/support/wasi_console.cc) among
  // its sources, and the host's support source, by path, as bytes; prebuilt, when the site
  // ships them: the build's "libcommon.a" and "wasi_host.o".
  constructor(tools, shared, prebuilt = null) {
    this.tools = tools;
    this.shared = shared;
    this.library = prebuilt ? Promise.resolve(prebuilt) : null;
  }

  // Runs clang or an LLVM tool; resolves to { files, diagnostics, ok }.
  async #run(run, args, files) {
    let diagnostics = "";
    const decoder = new TextDecoder();
    const collect = (bytes) => {
      if (bytes) diagnostics += decoder.decode(bytes, { stream: true });
    };
    const options = { decodeASCII: false, stdout: collect, stderr: collect, fetchProgress: () => {} };
    try {
      return { files: await run(args, tree(files), options), diagnostics, ok: true };
    } catch (e) {
      if (!("code" in e) || !e.files) throw e;
      return { files: e.files, diagnostics, ok: false };
    }
  }

  async #compile(source, files) {
    const object = objectName(source);
    const result = await this.#run(this.tools.runClang, ["clang++", ...compileFlags, "-c", source, "-o", object], files);
    return { ...result, object: result.ok ? result.files[object] : null };
  }

  // The shared routines as one library, and the host object; compiled once.
  sharedObjects(progress = () => {}) {
    this.library ??= (async () => {
      const units = Object.keys(this.shared).filter((name) => name.endsWith(".cc") && name !== HOST);
      const objects = {};
      for (const [index, unit] of units.entries()) {
        progress(`Compilation des routines communes (${index + 1} sur ${units.length})…`);
        const result = await this.#compile(unit, this.shared);
        if (!result.ok) throw new Error(`${unit} :\n${result.diagnostics}`);
        objects[objectName(unit)] = result.object;
      }
      const archive = await this.#run(this.tools.runLLVM, ["ar", "rcs", "libcommon.a", ...Object.keys(objects)], objects);
      if (!archive.ok) throw new Error(archive.diagnostics);
      const host = await this.#compile(HOST, this.shared);
      if (!host.ok) throw new Error(`${HOST} :\n${host.diagnostics}`);
      return { "libcommon.a": archive.files["libcommon.a"], "wasi_host.o": host.object };
    })();
    this.library.catch(() => (this.library = null));
    return this.library;
  }

  // Builds a program from its own files (path → bytes, the .cc files among
  // them its units). Resolves to { ok, wasm, diagnostics }: diagnostics is
  // the compiler's text, warnings included; wasm is null when a unit does
  // not compile or the link fails.
  async build(files, progress = () => {}) {
    const all = { ...this.shared, ...files };
    const units = Object.keys(files).filter((name) => name.endsWith(".cc"));
    let diagnostics = "";
    const objects = {};
    let ok = true;
    for (const unit of units) {
      progress(`Compilation de ${unit}…`);
      const result = await this.#compile(unit, all);
      diagnostics += result.diagnostics;
      if (result.ok) objects[objectName(unit)] = result.object;
      else ok = false;
    }
    if (!ok) return { ok, wasm: null, diagnostics };
    const library = await this.sharedObjects(progress);
    progress("Édition des liens…");
    const linked = await this.#run(
      this.tools.runClang,
      ["clang++", ...linkFlags, ...Object.keys(objects), "wasi_host.o", "libcommon.a", "-o", "program.wasm"],
      { ...objects, ...library },
    );
    diagnostics += linked.diagnostics;
    if (!linked.ok) return { ok: false, wasm: null, diagnostics };
    progress("Préparation de l'exécution…");
    return { ok: true, wasm: this.resumable(linked.files["program.wasm"]), diagnostics };
  }

  // The module with the read request made resumable, optimized for size
  // once more (the pass adds code around every call that may reach the read)
  // and without its debugging sections.
  resumable(wasm) {
    const { binaryen } = this.tools;
    const module = binaryen.readBinary(wasm);
    try {
      binaryen.setPassArgument("asyncify-imports", "wasi_snapshot_preview1.fd_read");
      binaryen.setOptimizeLevel(2);
      binaryen.setShrinkLevel(2);
      binaryen.setDebugInfo(false);
      module.runPasses(["asyncify"]);
      module.optimize();
      module.runPasses(["strip-debug"]);
      return module.emitBinary();
    } finally {
      module.dispose();
    }
  }
}
