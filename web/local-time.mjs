// The import of the WebAssembly programs beyond WASI that gives local time:
// exercices.utc_offset, the offset of local time east of UTC, in seconds, at
// a given instant (seconds since 1970 as a BigInt). The programs' localtime_r
// asks it, since the C library of WASI knows no time zone
// (web/support/wasi_host.cc). It is read from Date's local fields, which
// follow the browser's time zone in the page and TZ under Node, to the
// second: getTimezoneOffset() would round the offsets of old local mean times
// to whole minutes.
export function utcOffset(seconds) {
    const milliseconds = Number(seconds) * 1000;
    const local = new Date(milliseconds);
    if (Number.isNaN(local.getTime())) return 0;
    const fields = new Date(0);
    fields.setUTCFullYear(local.getFullYear(), local.getMonth(), local.getDate());
    fields.setUTCHours(local.getHours(), local.getMinutes(), local.getSeconds(), local.getMilliseconds());
    return Math.round((fields.getTime() - milliseconds) / 1000);
}
