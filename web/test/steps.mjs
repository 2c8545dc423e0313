// The step mode's checks, each [title, test(browser, url)].
export const stepChecks = [];
